#include "database/QueryLog.h"

namespace vorn {

QueryLog& QueryLog::shared()
{
    static QueryLog* instance = new QueryLog;
    return *instance;
}

void QueryLog::log(const QString& query, std::optional<double> executionTime, std::optional<QString> error)
{
    m_entries.prepend(QueryLogEntry{QUuid::createUuid(), QDateTime::currentDateTime(), query, executionTime, std::move(error)});
    Q_EMIT entriesChanged();
}

void QueryLog::clear()
{
    m_entries.clear();
    Q_EMIT entriesChanged();
}

}  // namespace vorn
