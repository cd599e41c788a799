/*
 * Records executed statements, newest first, within limits on entries and total characters. log()
 * builds an entry and passes it to add() on the object's own thread, where old entries make room.
 * count() keeps the running totals in step with the list.
 */
#include "database/QueryLog.h"

#include <QThread>
#include <cmath>

namespace vorn {

namespace {
// Missing, non-finite and non-positive times count as 0. Whole nanoseconds let a removed entry
// subtract exactly what it added: 0.0015 s is 1500000.
qint64 nanoseconds(const std::optional<double>& seconds)
{
    return seconds && std::isfinite(*seconds) && *seconds > 0 ? std::llround(*seconds * 1e9) : 0;
}
}  // namespace

QueryLog& QueryLog::shared()
{
    // Never deleted, so it stays usable during shutdown. The thread of the first call becomes its
    // thread.
    static QueryLog* instance = new QueryLog;
    return *instance;
}

QString QueryLog::keptStatement(const QString& query)
{
    if (query.size() <= maximumStatementLength)
        return query;
    qsizetype kept = maximumStatementLength;
    // Avoids cutting a surrogate pair in half.
    if (query.at(kept - 1).isHighSurrogate())
        --kept;
    return query.left(kept) + QStringLiteral(" … (%1 more characters)").arg(query.size() - kept);
}

void QueryLog::log(const QString& query, std::optional<double> executionTime, std::optional<QString> error)
{
    // Created before the thread switch, so the time is that of the call.
    QueryLogEntry entry{QUuid::createUuid(), QDateTime::currentDateTime(), keptStatement(query), executionTime,
                        std::move(error)};
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, entry = std::move(entry)]() mutable { add(std::move(entry)); }, Qt::QueuedConnection);
        return;
    }
    add(std::move(entry));
}

void QueryLog::add(QueryLogEntry entry)
{
    // Only counts here, so that all surplus entries go in one removal.
    qsizetype dropped = 0;
    qsizetype characters = m_queryCharacters;
    while (dropped < m_entries.size()
           && (m_entries.size() - dropped + 1 > maximumEntries
               || characters + entry.query.size() > maximumQueryCharacters)) {
        characters -= m_entries.at(m_entries.size() - 1 - dropped).query.size();
        ++dropped;
    }
    dropOldest(dropped);

    // Must precede the move, which empties the entry.
    count(entry, 1);
    m_entries.prepend(std::move(entry));
    Q_EMIT entryAdded();
    Q_EMIT entriesChanged();
}

void QueryLog::dropOldest(qsizetype dropped)
{
    if (dropped == 0)
        return;
    // The oldest entries are at the end; subtract them while they still exist.
    for (qsizetype index = m_entries.size() - dropped; index < m_entries.size(); ++index)
        count(m_entries.at(index), -1);
    m_entries.remove(m_entries.size() - dropped, dropped);
    Q_EMIT entriesDropped(dropped);
}

void QueryLog::count(const QueryLogEntry& entry, int sign)
{
    if (entry.error)
        m_failedCount += sign;
    m_totalNanoseconds += sign * nanoseconds(entry.executionTime);
    m_queryCharacters += sign * entry.query.size();
}

void QueryLog::clear()
{
    if (m_entries.isEmpty())
        return;
    m_entries.clear();
    m_failedCount = 0;
    m_totalNanoseconds = 0;
    m_queryCharacters = 0;
    Q_EMIT cleared();
    Q_EMIT entriesChanged();
}

}  // namespace vorn
