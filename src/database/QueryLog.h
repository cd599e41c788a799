#pragma once

#include "database/QueryLogEntry.h"

#include <QList>
#include <QObject>

namespace vorn {

// The in-memory record of the statements the drivers send, newest first.
// One instance for the process; it lives on the GUI thread, and an entry
// logged from another thread is handed over to it.
//
// It keeps the newest maximumEntries entries and at most
// maximumQueryCharacters of statement text, dropping the oldest as new ones
// arrive; a statement longer than maximumStatementLength is kept shortened,
// with a note of how much was left out. The counts and the summed time are
// kept as entries come and go, so readers never walk the list.
class QueryLog : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<vorn::QueryLogEntry> entries READ entries NOTIFY entriesChanged)

public:
    static constexpr qsizetype maximumEntries = 100'000;
    static constexpr qsizetype maximumQueryCharacters = 50'000'000;
    static constexpr qsizetype maximumStatementLength = 1'000'000;

    static QueryLog& shared();

    const QList<QueryLogEntry>& entries() const { return m_entries; }
    qsizetype failedCount() const { return m_failedCount; }
    // Seconds, summed over the entries that carry a duration.
    double totalExecutionTime() const { return double(m_totalNanoseconds) / 1e9; }
    qsizetype queryCharacters() const { return m_queryCharacters; }

    void log(const QString& query, std::optional<double> executionTime, std::optional<QString> error);
    void clear();

    // The text kept for a statement: itself, or its first
    // maximumStatementLength characters and " … (N more characters)".
    static QString keptStatement(const QString& query);

Q_SIGNALS:
    // After every change below.
    void entriesChanged();
    // A new entry is at index 0.
    void entryAdded();
    // The count oldest entries were removed from the end.
    void entriesDropped(qsizetype count);
    // The log was emptied by clear().
    void cleared();

private:
    QueryLog() = default;

    void add(QueryLogEntry entry);
    void dropOldest(qsizetype count);
    void count(const QueryLogEntry& entry, int sign);

    QList<QueryLogEntry> m_entries;
    qsizetype m_failedCount = 0;
    // Whole nanoseconds, so entries dropped subtract exactly what they added.
    qint64 m_totalNanoseconds = 0;
    qsizetype m_queryCharacters = 0;
};

}  // namespace vorn
