/*
 * Runs the shared icon store against real files: images are made in a temporary folder, handed to
 * the store, and the result is read back from the icon folder. The fixture works out that folder
 * and the file names by itself, so the tests also pin down where icons are kept. The store
 * outlives each test, and what separates the tests is a fresh pair of ids whose files are removed
 * afterwards. File names reach the store as plain text, so several tests feed it names that lead
 * elsewhere.
 */
#include "models/Connection.h"
#include "services/IconStorageService.h"
#include "support/TestEnvironment.h"
#include "utilities/UuidText.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

using vorn::IconStorageService;

namespace {

class IconStorageServiceTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Removing a file that is not there merely returns false, so tests need not create both
        // icons.
        for (const QUuid& used : {id, otherId})
            QFile::remove(iconFolder() + u'/' + fileName(used));
    }

    static QString iconFolder()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Vorn/ConnectionIcons");
    }
    static QString fileName(const QUuid& of) { return vorn::uuidText(of) + QStringLiteral(".png"); }

    // An image file in the given format, of one colour.
    QString imageFile(const QString& name, QSize size, QColor color, const char* format)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        const QString path = sources.filePath(name);
        // EXPECT and not ASSERT, since GoogleTest's ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    QTemporaryDir sources;
    IconStorageService& icons = IconStorageService::shared();
    const QUuid id = QUuid::createUuid();
    const QUuid otherId = QUuid::createUuid();
};

TEST_F(IconStorageServiceTest, CopiesAnImageAsPngNamedByTheUpperCaseId)
{
    // In test mode Qt redirects the standard locations, which keeps the tests away from the user's
    // own icons.
    ASSERT_TRUE(QStandardPaths::isTestModeEnabled());
    const QString source = imageFile(QStringLiteral("logo.jpg"), QSize(40, 30), Qt::red, "JPG");
    const std::optional<QString> name = icons.copyIcon(source, id);
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, fileName(id));
    // Upper-casing the whole name and restoring the extension changes nothing only if the id part
    // had no lower-case letters.
    EXPECT_EQ(*name, name->toUpper().replace(QStringLiteral(".PNG"), QStringLiteral(".png")));

    const std::optional<QString> path = icons.getIconURL(*name);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, iconFolder() + u'/' + *name);
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The source was a JPEG, so the PNG signature shows that the image was converted and not just
    // copied under a new name.
    EXPECT_TRUE(file.read(8).startsWith("\x89PNG")) << "stored as PNG";
    EXPECT_EQ(QImage(*path).size(), QSize(40, 30)) << "kept its own pixel size";
}

TEST_F(IconStorageServiceTest, ANewImageReplacesTheIconAndAnUnreadableOneKeepsIt)
{
    ASSERT_TRUE(icons.copyIcon(imageFile(QStringLiteral("a.png"), QSize(8, 8), Qt::red, "PNG"), id));
    ASSERT_TRUE(icons.copyIcon(imageFile(QStringLiteral("b.png"), QSize(16, 16), Qt::blue, "PNG"), id));
    const QString path = *icons.getIconURL(fileName(id));
    EXPECT_EQ(QImage(path).pixelColor(0, 0), QColor(Qt::blue));

    // The extension promises a PNG but the content is text, so the refusal has to come from
    // decoding the file.
    QFile text(sources.filePath(QStringLiteral("notes.png")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("this is not an image");
    text.close();
    EXPECT_FALSE(icons.copyIcon(text.fileName(), id));
    EXPECT_FALSE(icons.copyIcon(sources.filePath(QStringLiteral("missing.png")), id));
    EXPECT_EQ(QImage(path).pixelColor(0, 0), QColor(Qt::blue)) << "the old icon is untouched";
}

TEST_F(IconStorageServiceTest, DuplicatesOnlyAnExistingIconToAFreeName)
{
    const QString name = *icons.copyIcon(imageFile(QStringLiteral("a.png"), QSize(8, 8), Qt::green, "PNG"), id);
    EXPECT_EQ(icons.duplicateIcon(name, otherId), fileName(otherId));
    EXPECT_TRUE(icons.getIconURL(fileName(otherId)));
    // The same call succeeded just before; only the file it created makes it fail now.
    EXPECT_FALSE(icons.duplicateIcon(name, otherId)) << "the new connection has an icon already";

    icons.deleteIcon(name);
    EXPECT_FALSE(icons.getIconURL(name));
    // A new id has no icon yet, so the missing source is the only reason left to refuse.
    EXPECT_FALSE(icons.duplicateIcon(name, QUuid::createUuid())) << "the file is gone";
    icons.deleteIcon(name);  // a missing file is ignored
}

TEST_F(IconStorageServiceTest, OnlyBareFileNamesAreUsed)
{
    // A file beside the icon folder that a crafted record might point at.
    QDir().mkpath(iconFolder());
    const QString outside = QFileInfo(iconFolder()).path() + QStringLiteral("/outside.png");
    imageFile(QStringLiteral("x.png"), QSize(4, 4), Qt::red, "PNG");
    // QFile::copy does not overwrite, so a file left by an earlier run counts as well.
    ASSERT_TRUE(QFile::copy(sources.filePath(QStringLiteral("x.png")), outside) || QFile::exists(outside));

    for (const char* name : {"../outside.png", "..", "/etc/passwd", "sub/x.png", ""}) {
        EXPECT_FALSE(IconStorageService::isBareFileName(QString::fromLatin1(name))) << name;
        EXPECT_FALSE(icons.getIconURL(QString::fromLatin1(name))) << name;
        // ../outside.png does exist and the target is free, so for that name the refusal must come
        // from the name itself.
        EXPECT_FALSE(icons.duplicateIcon(QString::fromLatin1(name), otherId)) << name;
    }
    icons.deleteIcon(QStringLiteral("../outside.png"));
    EXPECT_TRUE(QFile::exists(outside)) << "nothing outside the icon folder is deleted";
    QFile::remove(outside);
    EXPECT_TRUE(IconStorageService::isBareFileName(fileName(id)));
}

TEST_F(IconStorageServiceTest, ShowsTheCustomIconElseThePictureOfTheType)
{
    vorn::Connection connection;
    connection.id = id;
    connection.type = vorn::DatabaseType::mariadb;
    // If the picture is not built into the test program, nullopt is expected instead, and the
    // comparison holds either way.
    const QImage picture(QStringLiteral(":/icons/MariaDB.png"));
    const std::optional<QImage> builtIn = picture.isNull() ? std::nullopt : std::optional<QImage>(picture);
    EXPECT_EQ(icons.loadImage(connection), builtIn);

    const QString name = *icons.copyIcon(imageFile(QStringLiteral("a.png"), QSize(8, 8), Qt::green, "PNG"), id);
    connection.customIconFilename = name;
    const std::optional<QImage> custom = icons.loadImage(connection);
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->pixelColor(0, 0), QColor(Qt::green));

    // The second name leads back to the icon that was just stored. Falling back to the type's
    // picture there shows that the path is refused, not that the file is missing.
    for (const QString& unusable : {QStringLiteral("missing.png"), QStringLiteral("../ConnectionIcons/") + name}) {
        connection.customIconFilename = unusable;
        EXPECT_EQ(icons.loadImage(connection), builtIn) << unusable.toStdString();
    }
}

}  // namespace
