#pragma once

#include "DriverWorker.h"
#include "database/DatabaseDriver.h"
#include "database/DatabaseError.h"

#include <memory>
#include <optional>

namespace vorn {

class SQLiteConnection;

// The driver for SQLite files. Every library call runs on the driver's own
// worker thread, one at a time in submission order; the coroutines resume on
// the GUI thread, which a long statement never blocks. A disconnect, a
// reconnect or the driver's end interrupts the statement that runs.
//
// Every statement except the open-time settings and the row estimate is
// recorded in QueryLog::shared(). When the driver is held by a
// std::shared_ptr, connecting and disconnecting keep it alive until they
// end; the statements and reads do not need it once they are sent.
class SQLite : public DatabaseDriver, public std::enable_shared_from_this<SQLite> {
public:
    SQLite();
    ~SQLite() override;

    SQLite(const SQLite&) = delete;
    SQLite& operator=(const SQLite&) = delete;

    // Only `database` is used: it is the file path (a leading "~" is the home
    // folder). A missing file is created.
    QCoro::Task<void> connect(QString host, int port, QString database, QString username, QString password,
                              std::optional<double> keepaliveInterval, SSLMode sslMode) override;
    QCoro::Task<void> disconnect() override;
    bool isConnected() const override;
    QCoro::Task<void> reconnect() override;

    QCoro::Task<QStringList> listTables(std::optional<QString> schema) override;
    QCoro::Task<QStringList> listSchemas() override;
    QCoro::Task<QStringList> listDatabases() override;
    QCoro::Task<QueryResult> executeQuery(QString sql) override;
    QCoro::Task<QueryResult> fetchTableData(QString table, std::optional<QString> schema, int limit, int offset,
                                            std::optional<QString> sortColumn,
                                            std::optional<SortDirection> sortDirection,
                                            std::optional<QString> whereClause) override;
    QCoro::Task<QList<ColumnInfo>> getTableSchema(QString table, std::optional<QString> schema,
                                                  std::optional<QString> sortColumn, bool sortAscending) override;
    QCoro::Task<QList<IndexInfo>> getTableIndexes(QString table, std::optional<QString> schema,
                                                  std::optional<QString> sortColumn, bool sortAscending) override;
    QCoro::Task<std::optional<qint64>> estimatedRowCount(QString table, std::optional<QString> schema) override;

    bool isInTransaction() const override;
    // The file path given to the last connect.
    QString connectedDatabase() const override;
    SqlDialect dialect() const override { return SqlDialect::sqlite; }

private:
    QCoro::Task<void> open(QString path);
    QCoro::Task<void> closeConnection();
    // Runs `job` on the connection on the worker thread, then records the
    // statements it ran; without a connection it throws notConnected.
    template <typename Job>
    auto onWorker(Job job) -> QCoro::Task<std::invoke_result_t<Job, SQLiteConnection&>>;

    std::shared_ptr<SQLiteConnection> m_connection;
    std::optional<QString> m_filePath;
    bool m_inTransactionWhenClosed = false;
    // Last, so it is destroyed first: its destructor waits for the jobs that
    // are still queued, which use only what they captured.
    DriverWorker m_worker;
};

}  // namespace vorn
