#include "DebugLog.h"

#include "StandardOutput.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QTimeZone>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn {

namespace {
Q_LOGGING_CATEGORY(debugLogCategory, "debugLog")

QString& logPath()
{
    static QString path = QStringLiteral("/tmp/vorn-debug.log");
    return path;
}

// Appends to the file, creating it private to the user. Only a regular file
// of this user is written: a symbolic link at the path is not followed, so
// the log cannot be redirected onto another file, and a FIFO or device there
// neither blocks the program nor receives the lines.
void appendToFile(const QByteArray& bytes)
{
    const QByteArray path = logPath().toLocal8Bit();
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                          0600);
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        return;
    }
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n <= 0)
            break;
        written += n;
    }
    ::close(fd);
}
}  // namespace

void debugLog(const QString& message)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
    const QString line = QLatin1Char('[') + stamp + QStringLiteral("] ") + message + QLatin1Char('\n');
    const QByteArray bytes = line.toUtf8();
    printLine(line);
    qCInfo(debugLogCategory, "%s", bytes.constData());
    appendToFile(bytes);
}

QString debugLogPath()
{
    return logPath();
}

void setDebugLogPath(const QString& path)
{
    logPath() = path;
}

}  // namespace vorn
