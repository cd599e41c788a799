#pragma once

#include "database/QueryLogEntry.h"

#include <QList>
#include <QObject>

namespace vorn {

// The in-memory record of the statements the drivers send, newest first.
// One instance for the process; it lives on the GUI thread.
class QueryLog : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<vorn::QueryLogEntry> entries READ entries NOTIFY entriesChanged)

public:
    static QueryLog& shared();

    const QList<QueryLogEntry>& entries() const { return m_entries; }
    void log(const QString& query, std::optional<double> executionTime, std::optional<QString> error);
    void clear();

Q_SIGNALS:
    void entriesChanged();

private:
    QueryLog() = default;

    QList<QueryLogEntry> m_entries;
};

}  // namespace vorn
