/*
 * Runs PostgreSQL statements by handing them as jobs to one worker and resuming the waiting
 * coroutine with the result. Queries take the current connection from requireConnection() and go
 * through run(); page, catalogue and user statements also leave an entry in the shared query log.
 * Opening finishes on a local connection before m_connection is replaced, while closing empties
 * m_connection before it waits. A single-shot timer drives the keepalive, and a generation counter
 * shared by start, stop and ping decides whether it is armed again.
 */
#include "PostgreSQL.h"

#include "ElapsedSeconds.h"

#include "PostgresCatalogue.h"
#include "PostgresConnection.h"
#include "database/CatalogueSort.h"
#include "database/DatabaseError.h"
#include "database/StatementBuilder.h"
#include "database/TlsSettings.h"
#include "database/QueryLog.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

namespace vorn {

namespace {

Q_LOGGING_CATEGORY(postgresLog, "postgres")

QString pageQuery(const QString& table, const std::optional<QString>& schema, int limit, int offset,
                  const std::optional<QString>& sortColumn, const std::optional<SortDirection>& sortDirection,
                  const std::optional<QString>& whereClause)
{
    const StatementBuilder builder(SqlDialect::postgres);
    QString sql = QStringLiteral("SELECT * FROM ") + builder.tableReference(table, schema);
    // The condition goes in as the caller wrote it and must come without the WHERE keyword; an
    // empty one adds no clause.
    if (whereClause && !whereClause->isEmpty())
        sql += QStringLiteral("\nWHERE ") + *whereClause;
    // Sorting needs both values; a column without a direction gives no ORDER BY, and the server
    // may then return rows in whatever order it likes.
    if (sortColumn && sortDirection)
        sql += QStringLiteral("\nORDER BY ") + builder.quoteIdentifier(*sortColumn)
            + (*sortDirection == SortDirection::ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    // A limit of 50 with an offset of 100 asks for rows 101 to 150.
    sql += QStringLiteral("\nLIMIT ") + QString::number(limit) + QStringLiteral(" OFFSET ") + QString::number(offset);
    return sql;
}

// The table's column descriptions replace a page's bare result columns only
// where they describe the same columns; a table changed between the two
// reads keeps the page's own columns, so no cell is shown under another name.
bool describesPage(const QList<ColumnInfo>& tableColumns, const QueryResult& page)
{
    if (tableColumns.isEmpty())
        return false;
    // A page without result columns has no names to compare. With no rows either, the table's
    // descriptions are accepted, so an empty table still gets its headings.
    if (page.columns.isEmpty())
        return page.rowCount() == 0;
    if (tableColumns.size() != page.columns.size())
        return false;
    // Names must match position by position: (id, name) against (name, id) already fails at index
    // 0.
    for (qsizetype index = 0; index < tableColumns.size(); ++index) {
        if (tableColumns[index].name != page.columns[index].name)
            return false;
    }
    return true;
}

QList<QByteArray> tableParameters(const QString& table, const std::optional<QString>& schema)
{
    // The table comes first and the schema, if given, second. Callers pass schema.has_value() to
    // the query builder so that the text and this list agree.
    QList<QByteArray> parameters{table.toUtf8()};
    if (schema)
        parameters << schema->toUtf8();
    return parameters;
}

}  // namespace

PostgreSQL::PostgreSQL()
{
    // The timer fires once per start and keepalivePing() arms it again after its ping, so a slow
    // ping is not overtaken by the next.
    m_keepaliveTimer.setSingleShot(true);
    QObject::connect(&m_keepaliveTimer, &QTimer::timeout, [this] { keepalivePing(); });
}

PostgreSQL::~PostgreSQL()
{
    stopKeepalive();
    if (!m_connection)
        return;
    // Nothing of this driver runs a statement any more: every operation
    // holds the driver until it ends.
    m_connection->beginClose();
    // A destructor cannot await, so the job owns the connection through its capture, and the
    // worker's own destructor waits for the job.
    m_worker.run([connection = std::exchange(m_connection, nullptr)] { connection->close(); });
}

QCoro::Task<void> PostgreSQL::connect(QString host, int port, QString database, QString username, QString password,
                                      std::optional<double> keepaliveInterval, SSLMode sslMode)
{
    // Holds the driver across the co_await. Without it, a caller dropping the last pointer would
    // let the coroutine resume on a destroyed object; the other coroutines do this for the same
    // reason.
    const auto self = shared_from_this();
    // Stored before the attempt, so reconnect() has parameters even when this connect fails.
    // disconnect() leaves them in place too.
    m_connectionParams = ConnectionParams{host, port, database, username, password, keepaliveInterval, sslMode};
    co_await openConnection(*m_connectionParams);
}

QCoro::Task<void> PostgreSQL::disconnect()
{
    const auto self = shared_from_this();
    stopKeepalive();
    co_await closeConnection();
}

bool PostgreSQL::isConnected() const
{
    return m_connection && m_connection->isOpen();
}

QCoro::Task<void> PostgreSQL::reconnect()
{
    const auto self = shared_from_this();
    if (!m_connectionParams)
        throw DatabaseError::connectionFailed(QStringLiteral("No connection parameters available for reconnection"));
    stopKeepalive();
    co_await closeConnection();
    // The parameters are copied into the coroutine, so a connect() that stores others meanwhile
    // does not alter this attempt. If opening fails here, the old connection is already gone.
    co_await openConnection(*m_connectionParams);
}

QCoro::Task<void> PostgreSQL::openConnection(ConnectionParams params)
{
    const auto self = shared_from_this();
    PostgresConnectionSettings settings;
    settings.host = params.host;
    settings.port = params.port;
    settings.database = params.database;
    settings.user = params.username;
    settings.password = params.password;
    settings.sslMode = params.sslMode;
    settings.trustedRootsFile = TlsSettings::trustedRootsFile();

    // Opened as a local: if open() throws, m_connection, the database name and the keepalive stay
    // as they were.
    auto connection = std::make_shared<PostgresConnection>();
    auto opening = m_worker.run([connection, settings] { connection->open(settings); });
    co_await opening;
    // Checked after the wait, because connect() does not close an earlier connection and another
    // opening may have finished in the meantime.
    if (m_connection)
        retire(std::exchange(m_connection, nullptr));
    m_connection = std::move(connection);
    m_connectedDatabase = params.database;
    // The interval only switches the keepalive on; the pause is m_keepalivePeriod. An interval of
    // 5.0 with the default period still pings every 30 seconds.
    if (params.keepaliveInterval && *params.keepaliveInterval > 0)
        startKeepalive();
}

QCoro::Task<void> PostgreSQL::closeConnection()
{
    const auto self = shared_from_this();
    if (!m_connection)
        co_return;
    // Taken out before the wait, so new statements are refused with notConnected at once and a
    // second closeConnection() finds nothing to do.
    auto connection = std::exchange(m_connection, nullptr);
    m_connectedDatabase.clear();
    // A statement that still runs is cancelled rather than waited for.
    connection->beginClose();
    auto closing = m_worker.close([connection] { connection->close(); }, [connection] { connection->cutOff(); });
    co_await closing;
}

void PostgreSQL::retire(std::shared_ptr<PostgresConnection> connection)
{
    connection->beginClose();
    // Not awaited: the job keeps the connection until it has closed it, and
    // the worker runs its queue to the end before it is destroyed.
    m_worker.close([connection] { connection->close(); }, [connection] { connection->cutOff(); });
}

bool PostgreSQL::isInTransaction() const
{
    return m_connection && m_connection->isInTransaction();
}

LiteralBackslashes PostgreSQL::literalBackslashes() const
{
    // The && binds tighter than the ?:, so a driver without a connection answers plain.
    return m_connection && m_connection->backslashesEscape() ? LiteralBackslashes::escape : LiteralBackslashes::plain;
}

QString PostgreSQL::connectedDatabase() const
{
    return m_connectedDatabase;
}

std::shared_ptr<PostgresConnection> PostgreSQL::requireConnection() const
{
    // Refuses only a missing connection; one whose isOpen() is false is still handed out. The
    // caller's shared pointer keeps it alive if closeConnection() empties the member meanwhile.
    if (!m_connection)
        throw DatabaseError::notConnected();
    return m_connection;
}

QCoro::Task<QueryResult> PostgreSQL::run(std::shared_ptr<PostgresConnection> connection, QByteArray sql,
                                         QList<QByteArray> parameters)
{
    // This is no coroutine: it returns the worker's task, and its arguments die on return. They
    // must therefore move into the job, which may run later.
    return m_worker.run([connection = std::move(connection), sql = std::move(sql), parameters = std::move(parameters)] {
        return connection->execute(sql, parameters);
    });
}

QCoro::Task<QueryResult> PostgreSQL::executeQueryInternal(QString sql)
{
    const auto self = shared_from_this();
    co_return co_await run(requireConnection(), sql.toUtf8(), {});
}

QCoro::Task<QueryResult> PostgreSQL::executeQuery(QString sql)
{
    const auto self = shared_from_this();
    try {
        QueryResult result = co_await executeQueryInternal(sql);
        // The time is the one measured with the result; a failed statement has no result and is
        // logged without a time.
        QueryLog::shared().log(sql, result.executionTime, std::nullopt);
        co_return result;
    } catch (const VornError& error) {
        QueryLog::shared().log(sql, std::nullopt, error.description());
        throw;
    }
}

QCoro::Task<QueryResult> PostgreSQL::readCatalogue(QString sql, QList<QByteArray> parameters, QString recordedText)
{
    const auto self = shared_from_this();
    // Stands before the try, so a missing connection reaches the caller as notConnected, neither
    // logged nor wrapped as queryFailed.
    auto connection = requireConnection();
    QElapsedTimer timer;
    // Started before the job is queued, so the logged time includes any wait behind earlier jobs
    // on the worker.
    timer.start();
    try {
        QueryResult result = co_await run(std::move(connection), sql.toUtf8(), std::move(parameters));
        QueryLog::shared().log(recordedText, secondsSince(timer), std::nullopt);
        co_return result;
    } catch (const VornError& error) {
        QueryLog::shared().log(recordedText, secondsSince(timer), error.description());
        // Kind and code are carried over, so callers can still tell a lost connection from a
        // refused query.
        throw DatabaseError::queryFailed(error.description(), error.kind(), error.code());
    }
}

QCoro::Task<QStringList> PostgreSQL::listTables(std::optional<QString> schema)
{
    const auto self = shared_from_this();
    const QString sql = PostgresCatalogue::tablesQuery(schema.has_value());
    QList<QByteArray> parameters;
    if (schema)
        parameters << schema->toUtf8();
    co_return PostgresCatalogue::firstColumn(co_await readCatalogue(sql, parameters, sql));
}

QCoro::Task<QStringList> PostgreSQL::listSchemas()
{
    const auto self = shared_from_this();
    const QString sql = PostgresCatalogue::schemasQuery();
    co_return PostgresCatalogue::firstColumn(co_await readCatalogue(sql, {}, sql));
}

QCoro::Task<QStringList> PostgreSQL::listDatabases()
{
    const auto self = shared_from_this();
    const QString sql = PostgresCatalogue::databasesQuery();
    co_return PostgresCatalogue::firstColumn(co_await readCatalogue(sql, {}, sql));
}

QCoro::Task<QueryResult> PostgreSQL::fetchTableData(QString table, std::optional<QString> schema, int limit,
                                                    int offset, std::optional<QString> sortColumn,
                                                    std::optional<SortDirection> sortDirection,
                                                    std::optional<QString> whereClause)
{
    const auto self = shared_from_this();
    // Read outside the try because readCatalogue() logs its own failure; the page is then not
    // fetched. No sort column is passed, as describesPage() compares by position.
    const QList<ColumnInfo> columns = co_await getTableSchema(table, schema, std::nullopt, true);
    const QString sql = pageQuery(table, schema, limit, offset, sortColumn, sortDirection, whereClause);
    try {
        // Uses the internal call because this method writes the log entry itself; executeQuery()
        // would add a second one.
        QueryResult page = co_await executeQueryInternal(sql);
        if (describesPage(columns, page))
            page.columns = columns;
        QueryLog::shared().log(sql, page.executionTime, std::nullopt);
        co_return page;
    } catch (const VornError& error) {
        QueryLog::shared().log(sql, std::nullopt, error.description());
        throw;
    }
}

QCoro::Task<QList<ColumnInfo>> PostgreSQL::getTableSchema(QString table, std::optional<QString> schema,
                                                          std::optional<QString> sortColumn, bool sortAscending)
{
    const auto self = shared_from_this();
    // Only for the log: schema "sales" and table "orders" are recorded as sales.orders, while the
    // query gets them as separate parameters.
    const QString name = schema ? *schema + QLatin1Char('.') + table : table;
    const QueryResult rows = co_await readCatalogue(PostgresCatalogue::columnsQuery(schema.has_value()),
                                                    tableParameters(table, schema),
                                                    QStringLiteral("SELECT column schema for table '") + name
                                                        + QLatin1Char('\''));
    co_return CatalogueSort::sortColumns(PostgresCatalogue::columns(rows), sortColumn, sortAscending);
}

QCoro::Task<QList<IndexInfo>> PostgreSQL::getTableIndexes(QString table, std::optional<QString> schema,
                                                          std::optional<QString> sortColumn, bool sortAscending)
{
    const auto self = shared_from_this();
    const QueryResult rows = co_await readCatalogue(PostgresCatalogue::indexesQuery(schema.has_value()),
                                                    tableParameters(table, schema),
                                                    QStringLiteral("SELECT indexes for table '") + table
                                                        + QLatin1Char('\''));
    co_return CatalogueSort::sortIndexes(PostgresCatalogue::indexes(rows), sortColumn, sortAscending);
}

QCoro::Task<std::optional<qint64>> PostgreSQL::estimatedRowCount(QString table, std::optional<QString> schema)
{
    const auto self = shared_from_this();
    auto connection = requireConnection();
    const QString sql = PostgresCatalogue::rowEstimateQuery();
    // The schema comes first here, the reverse of tableParameters(), and is sent even when absent,
    // as "public".
    QList<QByteArray> parameters{schema.value_or(QStringLiteral("public")).toUtf8(), table.toUtf8()};
    QElapsedTimer timer;
    timer.start();
    try {
        const QueryResult result = co_await run(std::move(connection), sql.toUtf8(), std::move(parameters));
        QueryLog::shared().log(sql, secondsSince(timer), std::nullopt);
        co_return PostgresCatalogue::rowEstimate(result);
    } catch (const VornError& error) {
        QueryLog::shared().log(sql, secondsSince(timer), error.description());
        // A failed estimate is logged and answered as absent, so callers can go on without it. A
        // missing connection still throws, since it is checked before the try.
        co_return std::nullopt;
    }
}

void PostgreSQL::startKeepalive()
{
    ++m_keepaliveGeneration;
    m_keepaliveTimer.start(m_keepalivePeriod);
}

void PostgreSQL::stopKeepalive()
{
    // Stopping the timer alone is not enough: while a ping is awaited the timer is idle, and the
    // ping would arm it again on return.
    ++m_keepaliveGeneration;
    m_keepaliveTimer.stop();
}

// One ping; the pause before the next starts when it has ended.
QCoro::Task<void> PostgreSQL::keepalivePing()
{
    const auto self = shared_from_this();
    const quint64 generation = m_keepaliveGeneration;
    co_await sendKeepalivePing();
    // A ping begun at generation 1 finds 2 here if the keepalive was stopped meanwhile, and
    // schedules nothing.
    if (generation == m_keepaliveGeneration)
        m_keepaliveTimer.start(m_keepalivePeriod);
}

QCoro::Task<void> PostgreSQL::sendKeepalivePing()
{
    auto connection = m_connection;
    // Returning normally lets keepalivePing() arm the timer again, so pinging goes on after a
    // skipped ping, as it does after a failed one.
    if (!connection || !connection->isOpen())
        co_return;
    try {
        co_await run(std::move(connection), QByteArrayLiteral("SELECT 1"), {});
        qCDebug(postgresLog) << "Keepalive ping sent successfully";
    } catch (const VornError& error) {
        qCWarning(postgresLog).noquote() << QStringLiteral("Keepalive ping failed: ") + error.description();
    }
}

}  // namespace vorn
