#pragma once

#include <QAbstractListModel>

namespace vorn {

class QueryLog;
struct QueryLogEntry;

// The entries of a query log as rows, newest first, following the log's
// additions at the top, drops at the end and clearing one change at a time.
class QueryLogListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { TimestampRole = Qt::UserRole + 1,
                ExecutionTimeRole,
                ErrorRole };

    explicit QueryLogListModel(QueryLog& log, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The entry of a row, or null outside the rows.
    const QueryLogEntry* entry(int row) const;

private:
    void entryAdded();
    void entriesDropped(qsizetype count);
    void cleared();

    QueryLog& m_log;
    int m_rowCount = 0;
    // While a new entry is being announced it already stands at the top of
    // the log but is not a row yet: rows then read one entry further down.
    int m_unannouncedAtTop = 0;
};

}  // namespace vorn
