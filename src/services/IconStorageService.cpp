/*
 * Keeps one PNG per connection in the icon folder and hands out file names, which the other
 * methods turn back into paths. Names passed in go through isBareFileName() before they become
 * part of a path, while names made here come from iconFileName(). loadImage() ends the chain: it
 * tries the custom file through getIconURL() and falls back to a built-in resource.
 */
#include "IconStorageService.h"

#include "models/Connection.h"
#include "utilities/UuidText.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>

namespace vorn {

namespace {
// The image is decoded and encoded wholly in memory, so a source that cannot be converted fails
// before the icon file is touched.
std::optional<QByteArray> readAsPng(const QString& sourcePath)
{
    const QImage image = QImageReader(sourcePath).read();
    if (image.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    return png;
}

// Replaces the file in one step, so a failed write keeps the old file.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // A short write fails the size comparison and skips commit(); QSaveFile then discards its
    // temporary file and the target stays as it was.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}
}  // namespace

IconStorageService& IconStorageService::shared()
{
    static IconStorageService service;
    return service;
}

QString IconStorageService::iconsDirectory() const
{
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataFolder.isEmpty())
        return {};
    return dataFolder + QStringLiteral("/Vorn/ConnectionIcons");
}

QString IconStorageService::iconFileName(const QUuid& id)
{
    return uuidText(id) + QStringLiteral(".png");
}

bool IconStorageService::isBareFileName(const QString& filename)
{
    // Two dots are refused anywhere in the name, so "a..b.png" is turned down as well as
    // "../b.png".
    return !filename.isEmpty() && !filename.contains(u'/') && !filename.contains(QStringLiteral(".."));
}

std::optional<QString> IconStorageService::copyIcon(const QString& sourcePath, const QUuid& id) const
{
    const QString folder = iconsDirectory();
    // mkpath() also succeeds when the folder exists already, so this serves the first icon and all
    // later ones.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return std::nullopt;
    const std::optional<QByteArray> png = readAsPng(sourcePath);
    if (!png)
        return std::nullopt;
    const QString filename = iconFileName(id);
    if (!writeFile(folder + u'/' + filename, *png))
        return std::nullopt;
    return filename;
}

std::optional<QString> IconStorageService::getIconURL(const QString& filename) const
{
    const QString folder = iconsDirectory();
    if (folder.isEmpty() || !isBareFileName(filename))
        return std::nullopt;
    const QString path = folder + u'/' + filename;
    // A directory of that name does not count as an icon.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

std::optional<QString> IconStorageService::duplicateIcon(const QString& filename, const QUuid& newId) const
{
    const std::optional<QString> source = getIconURL(filename);
    if (!source)
        return std::nullopt;
    const QString newFilename = iconFileName(newId);
    // QFile::copy() does not overwrite an existing file. The folder needs no creating here,
    // because the source was just found in it.
    if (!QFile::copy(*source, iconsDirectory() + u'/' + newFilename))
        return std::nullopt;
    return newFilename;
}

void IconStorageService::deleteIcon(const QString& filename) const
{
    const QString folder = iconsDirectory();
    if (folder.isEmpty() || !isBareFileName(filename))
        return;
    // The result is ignored, so deleting an icon that is already gone passes silently.
    QFile::remove(folder + u'/' + filename);
}

std::optional<QImage> IconStorageService::loadImage(const Connection& connection) const
{
    // A missing file, a refused name and a file that does not decode all fall through to the
    // built-in picture, so a broken custom icon does not leave the connection without one.
    if (connection.customIconFilename) {
        if (const std::optional<QString> path = getIconURL(*connection.customIconFilename)) {
            const QImage custom(*path);
            if (!custom.isNull())
                return custom;
        }
    }
    const QImage builtIn(QStringLiteral(":/icons/") + toString(connection.type) + QStringLiteral(".png"));
    if (builtIn.isNull())
        return std::nullopt;
    return builtIn;
}

}  // namespace vorn
