/*
 * Helps session tests observe two things: what DatabaseSession logs, and the text of an expected
 * failure. While a capture lives, a Qt message handler keeps the lines of that category, each with
 * a level prefix, and passes the rest to the previous handler. One static pointer leads the
 * handler to the capture, so the lives of two captures must not overlap.
 */
#pragma once

#include "database/VornError.h"
#include "services/DatabaseSession.h"
#include "support/AwaitTask.h"

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <gtest/gtest.h>

namespace vorn::test {

// Collects what the session logs under its category while it lives.
class SessionLogCapture {
public:
    SessionLogCapture()
    {
        // Set before the handler goes in, since a message may arrive as soon as it is installed.
        s_current = this;
        m_previous = qInstallMessageHandler(&SessionLogCapture::handle);
    }
    ~SessionLogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    SessionLogCapture(const SessionLogCapture&) = delete;
    SessionLogCapture& operator=(const SessionLogCapture&) = delete;

    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    qsizetype count(const QString& line) const { return lines().count(line); }
    qsizetype countStartingWith(const QString& start) const
    {
        // A named copy, so that begin and end belong to the same list.
        const QStringList all = lines();
        return std::count_if(all.begin(), all.end(), [&start](const QString& line) { return line.startsWith(start); });
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_lines.clear();
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        SessionLogCapture* capture = s_current;
        if (capture && context.category && qstrcmp(context.category, "DatabaseSession") == 0) {
            // Whatever is not a warning gets the info prefix, a critical message included.
            const QString level = type == QtWarningMsg ? QStringLiteral("warning: ") : QStringLiteral("info: ");
            QMutexLocker lock(&capture->m_mutex);
            capture->m_lines << level + message;
            // Captured lines stop here and do not reach the previous handler.
            return;
        }
        if (capture && capture->m_previous)
            capture->m_previous(type, context, message);
    }

    static inline SessionLogCapture* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

inline const QString attemptingLine = QStringLiteral("info: Attempting to reconnect to database...");
inline const QString successLine = QStringLiteral("info: Reconnection successful");
inline const QString lostLineStart = QStringLiteral("warning: Connection lost, attempting reconnect: ");

// The description of the error the task ends with; fails the test when it
// ends without one.
template <typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (const VornError& error) {
        // Catches VornError alone; another exception passes on to the test.
        return error.description();
    }
    ADD_FAILURE() << "the operation did not fail";
    return {};
}

}  // namespace vorn::test
