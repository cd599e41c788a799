#pragma once

#include "database/ColumnInfo.h"
#include "database/DatabaseError.h"
#include "database/IndexInfo.h"
#include "database/QueryResult.h"
#include "database/SortDirection.h"

#include <QHash>
#include <QList>
#include <QString>
#include <atomic>
#include <mutex>
#include <optional>

struct sqlite3;

namespace vorn {

// One open SQLite file. Its library calls run on the driver's worker thread,
// one at a time; any thread may read the state it keeps after each call, and
// the GUI thread may ask it to stop (beginClose), which interrupts the
// statement that runs.
//
// The statements it runs are not put into the query log here, off the GUI
// thread: they are collected, and the driver records them once a call is back.
class SQLiteConnection {
public:
    // One statement for the query log.
    struct LogRecord {
        QString query;
        std::optional<double> executionTime;
        std::optional<QString> error;
    };

    // How much of the SQL text a statement may use: all of it, or only the
    // first statement with anything after it ignored.
    enum class StatementText { firstStatementOnly,
                               wholeText };

    SQLiteConnection() = default;
    ~SQLiteConnection();

    SQLiteConnection(const SQLiteConnection&) = delete;
    SQLiteConnection& operator=(const SQLiteConnection&) = delete;

    // Worker thread. Opens the file (a leading "~" is the home folder; a
    // missing file is created) and applies the settings every file gets.
    // Throws DatabaseError::connectionFailed when the file cannot be opened,
    // and the settings statement's error when one fails (the file stays open).
    void open(const QString& path);
    // Worker thread.
    void close();
    // Worker thread: throws DatabaseError::notConnected once closing or closed.
    void requireOpen() const;
    // Worker thread: reads the transaction state after a call.
    void updateState();
    // Worker thread: the statements run since the last call, oldest first.
    QList<LogRecord> takeLog();

    // Worker thread: one statement, logged.
    QueryResult runStatement(const QString& sql, StatementText textUse);
    QStringList readTableNames();
    QueryResult readPage(const QString& table, int limit, int offset, const std::optional<QString>& sortColumn,
                         const std::optional<SortDirection>& sortDirection, const std::optional<QString>& whereClause);
    QList<ColumnInfo> readTableColumns(const QString& table);
    QList<IndexInfo> readTableIndexes(const QString& table);
    // Not logged.
    std::optional<qint64> readRowEstimate(const QString& table);

    // Any thread.
    bool isOpen() const { return m_open; }
    bool isInTransaction() const { return m_inTransaction; }
    // Any thread: refuses the calls that have not started yet and interrupts
    // the statement that runs, which fails with the library's "interrupted".
    void beginClose();

private:
    void executeSimpleStatement(const QString& sql);
    QHash<QString, QString> readForeignKeys(const QString& table);
    QStringList readIndexColumns(const QString& indexName);
    // The library's error of the last failed call, with `prefix` before its message.
    DatabaseError libraryError(const QString& prefix = {}) const;

    sqlite3* m_db = nullptr;
    // Guards m_db against an interrupt from another thread while it closes.
    std::mutex m_handleMutex;
    std::atomic<bool> m_open = false;
    std::atomic<bool> m_closing = false;
    std::atomic<bool> m_inTransaction = false;
    QList<LogRecord> m_log;
};

}  // namespace vorn
