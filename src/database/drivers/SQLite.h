#pragma once

#include "database/DatabaseDriver.h"
#include "database/DatabaseError.h"

#include <QHash>
#include <optional>

struct sqlite3;

namespace vorn {

// The driver for SQLite files. The library is called synchronously on the
// GUI thread: nothing here suspends, the coroutines only hand back results.
// Every statement except the open-time settings and the row estimate is
// recorded in QueryLog::shared().
class SQLite : public DatabaseDriver {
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
    // How much of the SQL text a statement may use: all of it, or only the
    // first statement with anything after it ignored.
    enum class StatementText { firstStatementOnly, wholeText };

    void open(const QString& path);
    void closeHandle();
    void requireHandle() const;
    void executeSimpleStatement(const QString& sql);
    // Runs one statement, recording it in the query log.
    QueryResult runStatement(const QString& sql, StatementText textUse);
    QList<ColumnInfo> readTableColumns(const QString& table);
    QHash<QString, QString> readForeignKeys(const QString& table);
    QList<IndexInfo> readTableIndexes(const QString& table);
    QStringList readIndexColumns(const QString& indexName);
    std::optional<qint64> readRowEstimate(const QString& table);
    // The library's error of the last failed call, with `prefix` before its message.
    DatabaseError libraryError(const QString& prefix = {}) const;

    sqlite3* m_db = nullptr;
    std::optional<QString> m_filePath;
    bool m_inTransactionWhenClosed = false;
};

}  // namespace vorn
