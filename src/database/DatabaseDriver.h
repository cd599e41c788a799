#pragma once

#include "ColumnInfo.h"
#include "DatabaseFeatures.h"
#include "IndexInfo.h"
#include "QueryResult.h"
#include "SSLMode.h"
#include "SortDirection.h"
#include "sql/SqlDialect.h"
#include "StatementBuilder.h"
#include "ValueRenderer.h"

#include <QCoroTask>
#include <QStringList>
#include <optional>

namespace vorn {

// The one interface through which the rest of the program talks to a
// database. Asynchronous operations are coroutines awaited on the GUI
// thread; they fail with exceptions derived from VornError. Drivers are held
// by std::shared_ptr so an awaited call can keep its driver alive.
//
// Coroutine parameters are taken by value: a caller's temporaries may be gone
// by the time the coroutine resumes.
class DatabaseDriver {
public:
    virtual ~DatabaseDriver();

    virtual QCoro::Task<void> connect(QString host, int port, QString database, QString username, QString password,
                                      std::optional<double> keepaliveInterval, SSLMode sslMode) = 0;
    virtual QCoro::Task<void> disconnect() = 0;
    // Answers at once from state the driver keeps; never a round trip.
    virtual bool isConnected() const = 0;
    virtual QCoro::Task<void> reconnect() = 0;

    virtual QCoro::Task<QStringList> listTables(std::optional<QString> schema) = 0;
    virtual QCoro::Task<QStringList> listSchemas() = 0;
    virtual QCoro::Task<QStringList> listDatabases() = 0;
    virtual QCoro::Task<QueryResult> executeQuery(QString sql) = 0;
    virtual QCoro::Task<QueryResult> fetchTableData(QString table, std::optional<QString> schema, int limit, int offset,
                                                    std::optional<QString> sortColumn,
                                                    std::optional<SortDirection> sortDirection,
                                                    std::optional<QString> whereClause) = 0;
    virtual QCoro::Task<QList<ColumnInfo>> getTableSchema(QString table, std::optional<QString> schema,
                                                          std::optional<QString> sortColumn, bool sortAscending) = 0;
    virtual QCoro::Task<QList<IndexInfo>> getTableIndexes(QString table, std::optional<QString> schema,
                                                          std::optional<QString> sortColumn, bool sortAscending) = 0;
    virtual QCoro::Task<std::optional<qint64>> estimatedRowCount(QString table, std::optional<QString> schema) = 0;

    // True between BEGIN and COMMIT/ROLLBACK, from the client's own status;
    // after a lost connection it keeps the last known answer.
    virtual bool isInTransaction() const = 0;
    // The database the connection is on (MySQL uses it as its only schema).
    virtual QString connectedDatabase() const = 0;

    // The dialect the driver's statements are written in.
    virtual SqlDialect dialect() const = 0;
    // How the connection's server reads a backslash in a text literal now,
    // from the status it last reported. Every literal built here, and the
    // edit SQL made as DatabaseEditExecutor(dialect(), literalBackslashes()),
    // follows it.
    virtual LiteralBackslashes literalBackslashes() const { return defaultLiteralBackslashes(dialect()); }

    // Statement texts in the driver's dialect.
    QString buildInsertStatement(const QString& table, const std::optional<QString>& schema,
                                 const QList<ColumnValue>& columns) const;
    QString buildUpdateStatement(const QString& table, const std::optional<QString>& schema,
                                 const QList<ColumnValue>& updates, const QList<WhereCondition>& whereConditions) const;
    QString buildDeleteStatement(const QString& table, const std::optional<QString>& schema,
                                 const QList<WhereCondition>& whereConditions) const;
    QString buildCountQuery(const QString& table, const std::optional<QString>& schema,
                            const std::optional<QString>& whereClause) const;
    QString buildTruncateStatement(const QString& table, const std::optional<QString>& schema) const;
    QString buildDropTableStatement(const QString& table, const std::optional<QString>& schema) const;
    QString buildDropIndexStatement(const QString& indexName, const QString& table,
                                    const std::optional<QString>& schema) const;
    QString formatSQLValue(const QString& value, const QString& columnType) const;

    // Constant tables of the driver.
    DatabaseFeatures supportedFeatures() const;
    ValueRenderer getValueRenderer(const QString& typeName) const;
    bool supportsSchemaView() const { return true; }
    QStringList getSQLKeywords() const;
    QStringList getSQLFunctions() const;
    QStringList getDataTypes() const;
    QStringList getIndexAlgorithms() const;
    QStringList getWhereClauseKeywords() const;

protected:
    StatementBuilder builder() const { return StatementBuilder(dialect(), literalBackslashes()); }
};

}  // namespace vorn
