/*
 * Checks what debugLog() writes and, above all, where it refuses to write: through symbolic links,
 * into another user's file, into a FIFO or below a missing folder. Each test runs with the
 * process-wide log path pointed into its own temporary folder, puts an obstacle at that path if it
 * needs one, logs a line and then inspects the file system. The log path is global state, so the
 * fixture saves it first and puts it back afterwards.
 */
#include "support/TestEnvironment.h"
#include "utilities/DebugLog.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace vorn;

namespace {

// Points the diagnostic file into a private folder for one test.
class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // Read before the override, since TearDown() restores this value.
        m_savedPath = debugLogPath();
        setDebugLogPath(path());
    }
    void TearDown() override { setDebugLogPath(m_savedPath); }

    QString path() const { return m_folder.filePath(QStringLiteral("vorn-debug.log")); }
    QString folderFile(const char* name) const { return m_folder.filePath(QString::fromLatin1(name)); }

    // Returns an empty array both for an empty file and for one that cannot be opened, so a
    // missing log fails the content checks instead of stopping the test.
    static QByteArray contents(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_folder;
    QString m_savedPath;
};

// Requires a UTC offset of +0000 and captures the message as group 1. Without the Unicode option,
// \d matches ASCII digits only, so a stamp in Arabic-Indic digits would not match.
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
        // Restored before the assertions below, which may leave the test early and would carry the
        // locale into later tests.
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
    // The mask drops the file type bits, leaving the permissions: read and write for the owner,
    // nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(S_ISREG(info.st_mode));
}

TEST_F(DebugLogTest, RefusesASymbolicLinkAtThePath)
{
    // The target starts with known text, so both appending to it and truncating it would show.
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
    // Removes the link itself and not its target, freeing the path for the second link.
    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_TRUE(QFile::link(missing, path()));
    debugLog(QStringLiteral("nowhere"));
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(DebugLogTest, AFileOfAnotherUserIsLeftAlone)
{
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("theirs\n");
    }
    ::chmod(QFile::encodeName(path()).constData(), 0666);
    // Root hands the file to the unprivileged id 65534; anyone else tries id 0, which normally
    // fails and skips the test. Mode 0666 lets everyone write, so the permissions alone would not
    // keep the line out.
    const uid_t otherUser = ::geteuid() == 0 ? 65534 : 0;
    if (::chown(QFile::encodeName(path()).constData(), otherUser, gid_t(-1)) != 0)
        GTEST_SKIP() << "giving a file to another user needs root";

    debugLog(QStringLiteral("not in their file"));
    EXPECT_EQ(contents(path()), QByteArray("theirs\n"));
}

// A FIFO at the path must neither stall the program (no reader) nor receive
// the lines (a reader waiting).
TEST_F(DebugLogTest, AFifoAtThePathNeitherBlocksNorReceivesTheLines)
{
    const QByteArray fifo = QFile::encodeName(path());
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);

    // Opening a FIFO for writing can block until a reader appears, so the call runs on its own
    // thread, where the wait can be timed.
    std::future<void> logging = std::async(std::launch::async, [] { debugLog(QStringLiteral("no reader")); });
    if (logging.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Free the writer before failing, so the test can end.
        const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
        // The reader stays open until the writer has returned. The future of std::async also waits
        // in its destructor, so failing without a reader would hang the test.
        logging.wait();
        ::close(reader);
        FAIL() << "writing the log blocked on a FIFO";
    }

    // O_NONBLOCK lets the reader open with no writer present, and keeps the read below from
    // waiting.
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    debugLog(QStringLiteral("reader waiting"));
    char byte = 0;
    // read gives 0 when no writer has the FIFO open and -1 when one does but sent nothing; only a
    // positive count means a byte arrived.
    EXPECT_LE(::read(reader, &byte, 1), 0) << "the line went into the FIFO";
    ::close(reader);
}

TEST_F(DebugLogTest, AnUnwritablePathIsIgnored)
{
    // The parent folder does not exist, and logging must not create it.
    setDebugLogPath(folderFile("no-such-folder/vorn-debug.log"));
    debugLog(QStringLiteral("lost"));
    EXPECT_FALSE(QFile::exists(folderFile("no-such-folder")));
}
