#pragma once

#include "DriverWorker.h"
#include "database/DatabaseDriver.h"

#include <QByteArray>
#include <QTimer>
#include <chrono>
#include <memory>

namespace vorn {

class PostgresConnection;

// The driver for PostgreSQL servers, on libpq. Every libpq call runs on the
// driver's one worker thread, in order; the coroutines resume on the GUI
// thread, which never waits on the network. Hold it in a std::shared_ptr:
// every operation keeps its driver alive until it ends.
class PostgreSQL : public DatabaseDriver, public std::enable_shared_from_this<PostgreSQL> {
public:
    PostgreSQL();
    ~PostgreSQL() override;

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
    QString connectedDatabase() const override;
    SqlDialect dialect() const override { return SqlDialect::postgres; }
    LiteralBackslashes literalBackslashes() const override;

    // The pause before each keepalive ping: 30 seconds, shorter in tests.
    void setKeepalivePeriod(std::chrono::milliseconds period) { m_keepalivePeriod = period; }

private:
    struct ConnectionParams {
        QString host;
        int port = 0;
        QString database;
        QString username;
        QString password;
        std::optional<double> keepaliveInterval;
        SSLMode sslMode = SSLMode::prefer;
    };

    QCoro::Task<void> openConnection(ConnectionParams params);
    QCoro::Task<void> closeConnection();
    // Closes a connection no operation of this driver uses any more, without awaiting it.
    void retire(std::shared_ptr<PostgresConnection> connection);

    QCoro::Task<QueryResult> executeQueryInternal(QString sql);
    QCoro::Task<QueryResult> run(std::shared_ptr<PostgresConnection> connection, QByteArray sql,
                                 QList<QByteArray> parameters);
    // Runs a catalogue query and records it under `recordedText`; failures
    // become DatabaseError::queryFailed.
    QCoro::Task<QueryResult> readCatalogue(QString sql, QList<QByteArray> parameters, QString recordedText);
    std::shared_ptr<PostgresConnection> requireConnection() const;

    void startKeepalive();
    void stopKeepalive();
    QCoro::Task<void> keepalivePing();
    QCoro::Task<void> sendKeepalivePing();

    std::shared_ptr<PostgresConnection> m_connection;
    std::optional<ConnectionParams> m_connectionParams;
    QString m_connectedDatabase;
    // Each start and stop of the keepalive is a generation; a ping of an
    // older one does not schedule the next.
    quint64 m_keepaliveGeneration = 0;
    std::chrono::milliseconds m_keepalivePeriod = std::chrono::seconds(30);
    // The pause before the next ping; it holds nothing, so a stopped or
    // destroyed driver leaves nothing waiting behind.
    QTimer m_keepaliveTimer;
    // Last, so it is destroyed first: its destructor waits for the jobs that
    // are still queued, which use only what they captured.
    DriverWorker m_worker;
};

}  // namespace vorn
