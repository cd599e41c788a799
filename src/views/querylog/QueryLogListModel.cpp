/*
 * Presents the log as a list with the newest entry in row 0, reading entries straight from the log
 * and keeping only its own row count. The log changes before the model has announced it to the
 * views, so the count is updated between the begin and end calls, and entry() bridges the
 * difference.
 */
#include "views/querylog/QueryLogListModel.h"

#include "database/QueryLog.h"

namespace vorn {

QueryLogListModel::QueryLogListModel(QueryLog& log, QObject* parent)
    : QAbstractListModel(parent), m_log(log), m_rowCount(int(log.entries().size()))
{
    connect(&log, &QueryLog::entryAdded, this, &QueryLogListModel::entryAdded);
    connect(&log, &QueryLog::entriesDropped, this, &QueryLogListModel::entriesDropped);
    connect(&log, &QueryLog::cleared, this, &QueryLogListModel::cleared);
}

int QueryLogListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

const QueryLogEntry* QueryLogListModel::entry(int row) const
{
    if (row < 0 || row >= m_rowCount)
        return nullptr;
    const qsizetype index = qsizetype(row) + m_unannouncedAtTop;
    // The log may already be shorter than the announced rows, so the index is checked against it
    // as well.
    return index < m_log.entries().size() ? &m_log.entries().at(index) : nullptr;
}

QVariant QueryLogListModel::data(const QModelIndex& index, int role) const
{
    const QueryLogEntry* shown = checkIndex(index, CheckIndexOption::IndexIsValid) ? entry(index.row()) : nullptr;
    if (!shown)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return shown->query;
    case TimestampRole:
        return shown->timestamp;
    case ExecutionTimeRole:
        // An invalid variant tells the reader that there is no duration, as opposed to one of 0.
        return shown->executionTime ? QVariant(*shown->executionTime) : QVariant();
    case ErrorRole:
        return shown->error ? QVariant(*shown->error) : QVariant();
    default:
        return {};
    }
}

QHash<int, QByteArray> QueryLogListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(TimestampRole, "timestamp");
    names.insert(ExecutionTimeRole, "executionTime");
    names.insert(ErrorRole, "error");
    return names;
}

void QueryLogListModel::entryAdded()
{
    // The log already holds the new entry at index 0, but while beginInsertRows() runs the views
    // still know the old rows. The offset of 1 lets old row 0 read log index 1 until the count is
    // raised.
    m_unannouncedAtTop = 1;
    beginInsertRows({}, 0, 0);
    ++m_rowCount;
    m_unannouncedAtTop = 0;
    endInsertRows();
}

void QueryLogListModel::entriesDropped(qsizetype count)
{
    const int dropped = int(std::min<qsizetype>(count, m_rowCount));
    if (dropped == 0)
        return;
    // The oldest entries are the last rows: with 100 rows and 5 dropped, rows 95 to 99 go.
    beginRemoveRows({}, m_rowCount - dropped, m_rowCount - 1);
    m_rowCount -= dropped;
    endRemoveRows();
}

void QueryLogListModel::cleared()
{
    beginResetModel();
    m_rowCount = 0;
    endResetModel();
}

}  // namespace vorn
