#pragma once

#include "DriverWorker.h"
#include "MySQLConnectionParams.h"
#include "database/DatabaseDriver.h"

#include <memory>
#include <optional>

namespace vorn {

class MySQLConnection;

// The driver for MySQL and MariaDB servers, on MariaDB Connector/C. Every
// client call runs on the driver's worker thread; the coroutines run on the
// GUI thread and keep the driver alive while they wait. In MySQL a schema is
// a database: the driver works in the database it connected to.
class MySQL : public DatabaseDriver, public std::enable_shared_from_this<MySQL> {
public:
    MySQL();
    ~MySQL() override;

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
    QString connectedDatabase() const override { return m_currentDatabase; }
    SqlDialect dialect() const override { return SqlDialect::mysql; }
    LiteralBackslashes literalBackslashes() const override;

private:
    // The arguments of the last connect, kept for reconnect().
    struct ConnectionParams {
        QString host;
        int port = 0;
        QString database;
        QString username;
        QString password;
        std::optional<double> keepaliveInterval;
        SSLMode sslMode = SSLMode::disable;
    };

    QCoro::Task<void> openConnection();
    // Ends what runs on the connection (a running statement is killed from a
    // second connection) and closes it on the worker, within a second
    // whatever the server does.
    QCoro::Task<void> releaseConnection(std::shared_ptr<MySQLConnection> connection);
    // Ends the statement running on that connection from a second one, in the background.
    void killRunningStatement(unsigned long threadId) const;
    // Runs one statement, records it in the query log under `logText` and
    // throws DatabaseError::queryFailed on failure.
    QCoro::Task<QueryResult> runStatement(std::shared_ptr<MySQLConnection> connection, QString sql, QString logText);

    std::shared_ptr<MySQLConnection> requireConnection() const;
    MySQLConnectionParams clientParams() const;
    QString pageQuery(const QString& table, int limit, int offset, const std::optional<QString>& sortColumn,
                      const std::optional<SortDirection>& sortDirection,
                      const std::optional<QString>& whereClause) const;
    QString catalogueFilter(const QString& table) const;
    bool defaultsWrittenAsSql() const;

    DriverWorker m_worker;
    std::shared_ptr<MySQLConnection> m_connection;
    QString m_currentDatabase;
    std::optional<ConnectionParams> m_connectionParams;
};

}  // namespace vorn
