#include "support/TestEnvironment.h"
#include "utilities/DebugLog.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace vorn;

namespace {

// Points the diagnostic file into a private folder for one test.
class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_savedPath = debugLogPath();
        setDebugLogPath(path());
    }
    void TearDown() override { setDebugLogPath(m_savedPath); }

    QString path() const { return m_folder.filePath(QStringLiteral("vorn-debug.log")); }
    QString folderFile(const char* name) const { return m_folder.filePath(QString::fromLatin1(name)); }

    static QByteArray contents(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_folder;
    QString m_savedPath;
};

const QRegularExpression linePattern(
    QStringLiteral("^\\[\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} \\+0000\\] (.*)$"));

}  // namespace

TEST_F(DebugLogTest, CreatesThenAppendsOneLinePerMessage)
{
    EXPECT_EQ(debugLogPath(), path());
    debugLog(QStringLiteral("hello"));
    const QByteArray first = contents(path());
    ASSERT_TRUE(first.endsWith("] hello\n")) << first.toStdString();
    EXPECT_TRUE(first.startsWith('['));
    EXPECT_EQ(first.count('\n'), 1);

    {
        // The stamp stays in the fixed form whatever the user's locale.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        debugLog(QStringLiteral("zweite Zeile: Grüße"));
        QLocale::setDefault(saved);
    }

    const QStringList lines = QString::fromUtf8(contents(path())).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);  // two lines and the empty text after the last line feed
    EXPECT_TRUE(lines[2].isEmpty());
    const QRegularExpressionMatch firstLine = linePattern.match(lines[0]);
    const QRegularExpressionMatch secondLine = linePattern.match(lines[1]);
    ASSERT_TRUE(firstLine.hasMatch()) << lines[0].toStdString();
    ASSERT_TRUE(secondLine.hasMatch()) << lines[1].toStdString();
    EXPECT_EQ(firstLine.captured(1), QStringLiteral("hello"));
    EXPECT_EQ(secondLine.captured(1), QStringLiteral("zweite Zeile: Grüße"));
}

TEST_F(DebugLogTest, CreatesTheFilePrivateToTheUser)
{
    debugLog(QStringLiteral("private"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(S_ISREG(info.st_mode));
}

TEST_F(DebugLogTest, RefusesASymbolicLinkAtThePath)
{
    const QString target = folderFile("target.txt");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me\n");
    }
    ASSERT_TRUE(QFile::link(target, path()));

    debugLog(QStringLiteral("must not land in the target"));  // never fails, writes nothing
    EXPECT_EQ(contents(target), QByteArray("keep me\n"));
    EXPECT_TRUE(QFileInfo(path()).isSymLink());

    // A dangling link must not create its target either.
    const QString missing = folderFile("missing.txt");
    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_TRUE(QFile::link(missing, path()));
    debugLog(QStringLiteral("nowhere"));
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(DebugLogTest, AnUnwritablePathIsIgnored)
{
    setDebugLogPath(folderFile("no-such-folder/vorn-debug.log"));
    debugLog(QStringLiteral("lost"));
    EXPECT_FALSE(QFile::exists(folderFile("no-such-folder")));
}
