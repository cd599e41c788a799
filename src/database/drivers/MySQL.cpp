/*
 * Turns the driver's calls into SQL and worker jobs for one server connection, and the answers
 * into names, columns, indexes and pages. A public query method takes its own reference to the
 * connection, builds its statement and hands it to runStatement(), which times, logs and converts
 * failures. The row estimate goes its own way because its failed query is not thrown. Queries
 * about tables are tied to m_currentDatabase, which openConnection() sets from the parameters
 * connect() stored, so connect() has to come first; without a connection, requireConnection()
 * throws.
 */
#include "MySQL.h"

#include "ElapsedSeconds.h"

#include "MySQLColumnDefault.h"
#include "MySQLConnection.h"
#include "MySQLFailure.h"
#include "database/CatalogueSort.h"
#include "database/DatabaseError.h"
#include "database/DatabaseType.h"
#include "database/StatementBuilder.h"
#include "database/TlsSettings.h"
#include "database/QueryLog.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMap>
#include <QThreadPool>
#include <algorithm>
#include <thread>

namespace vorn {

Q_LOGGING_CATEGORY(mysqlLog, "mysql")

namespace {

// The first column of that name, or -1.
int columnIndex(const QueryResult& result, QLatin1String name)
{
    // An answer without rows carries no columns either, so a lookup in it gives -1. The callers'
    // row loops then have nothing to run over.
    for (int i = 0; i < result.columnCount(); ++i) {
        if (result.columns[i].name == name)
            return i;
    }
    return -1;
}

std::optional<QString> cellText(const QueryResult& result, qint64 row, int column)
{
    // Taking -1 as an absent cell lets callers pass on what columnIndex() found without checking
    // it.
    return column < 0 ? std::nullopt : result.cellText(row, column);
}

std::optional<qint64> cellInteger(const QueryResult& result, qint64 row, int column)
{
    const auto text = column < 0 ? std::nullopt : result.cell(row, column);
    if (!text)
        return std::nullopt;
    // toLongLong() returns 0 for text it cannot read or that does not fit. The flag keeps that
    // apart from a real 0.
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QStringList columnTexts(const QueryResult& result, QLatin1String name)
{
    const int column = columnIndex(result, name);
    QStringList texts;
    // Rows whose cell is NULL are left out, so the list can be shorter than the result.
    for (qint64 row = 0; row < result.rowCount(); ++row) {
        if (auto text = cellText(result, row, column))
            texts << *text;
    }
    return texts;
}

// Marks the page's columns that form the table's primary key, so its rows
// are found by their key rather than by every cell (a FLOAT or binary cell
// cannot find its row again). The page keeps its own column types. A key
// column the page lacks (the table changed between the two reads) marks
// none: part of a key could find several rows.
void markKeyColumns(QList<ColumnInfo>& pageColumns, const QList<ColumnInfo>& tableColumns)
{
    QStringList keyNames;
    for (const ColumnInfo& column : tableColumns) {
        if (column.isPrimaryKey)
            keyNames << column.name;
    }
    const auto inPage = [&](const QString& name) {
        return std::any_of(pageColumns.cbegin(), pageColumns.cend(),
                           [&](const ColumnInfo& column) { return column.name == name; });
    };
    // With the key columns id and lang, a page holding id, lang and note gets the first two
    // marked, while a page holding only id and note gets none. An empty page has no columns and
    // returns here as well.
    if (keyNames.isEmpty() || !std::all_of(keyNames.cbegin(), keyNames.cend(), inPage))
        return;
    for (ColumnInfo& column : pageColumns)
        column.isPrimaryKey = keyNames.contains(column.name);
}

}  // namespace

MySQL::MySQL() = default;

MySQL::~MySQL()
{
    // After disconnect() the pointer is empty and there is nothing left to close.
    if (!m_connection)
        return;
    // Closing says goodbye to the server, which is network work: never on
    // the GUI thread. Nothing else uses the connection any more.
    m_connection->beginClosing();
    // The job takes over the pointer, so the connection outlives the driver until close() has
    // returned.
    QThreadPool::globalInstance()->start([connection = std::move(m_connection)] { connection->close(); });
}

QCoro::Task<void> MySQL::connect(QString host, int port, QString database, QString username, QString password,
                                 std::optional<double> keepaliveInterval, SSLMode sslMode)
{
    // Members are used again after the await, when the caller may have dropped its last reference.
    // The coroutines here all begin this way, so the driver must be owned by a shared_ptr:
    // shared_from_this() throws without one.
    auto self = shared_from_this();
    // Stored before the attempt, so reconnect() can try again even when this connect fails.
    m_connectionParams = ConnectionParams{host, port, database, username, password, keepaliveInterval, sslMode};
    co_await openConnection();
}

QCoro::Task<void> MySQL::openConnection()
{
    auto self = shared_from_this();
    // A reconnect returns to the database of the last connect(), whatever USE statements ran in
    // between.
    m_currentDatabase = m_connectionParams->database;
    // The job gets a copy, since it runs on the worker thread while the driver's members belong to
    // the GUI thread.
    const MySQLConnectionParams params = clientParams();
    // Jobs are named before they are awaited: g++ 12 destroys a lambda
    // written inside a co_await expression twice.
    auto open = [params] { return MySQLConnection::open(params); };
    std::shared_ptr<MySQLConnection> opened;
    try {
        opened = co_await m_worker.run(std::move(open));
    } catch (const MySQLFailure& failure) {
        throw DatabaseError::connectionFailed(failure.connectFailureMessage(), ErrorKind::connection,
                                              QString::number(failure.code()));
    }
    // Reached only once the new connection is open, so a failed attempt leaves m_connection as it
    // was. The swap comes before the await, so statements started while the old connection closes
    // already go to the new one.
    std::shared_ptr<MySQLConnection> previous = std::exchange(m_connection, std::move(opened));
    if (previous)
        co_await releaseConnection(std::move(previous));
}

QCoro::Task<void> MySQL::disconnect()
{
    auto self = shared_from_this();
    // Emptied before the await, so a statement asked for during the close is refused by
    // requireConnection() and a second disconnect() finds nothing to release.
    if (std::shared_ptr<MySQLConnection> connection = std::exchange(m_connection, nullptr))
        co_await releaseConnection(std::move(connection));
}

QCoro::Task<void> MySQL::reconnect()
{
    auto self = shared_from_this();
    if (!m_connectionParams)
        throw DatabaseError::connectionFailed(QStringLiteral("No connection parameters available for reconnection"));
    // Here the old connection goes first, unlike in a repeated connect(). If opening then fails,
    // the driver stays disconnected.
    if (std::shared_ptr<MySQLConnection> previous = std::exchange(m_connection, nullptr))
        co_await releaseConnection(std::move(previous));
    co_await openConnection();
}

bool MySQL::isConnected() const
{
    // isAlive() neither waits for a running statement nor asks the server, so this does not hold
    // up the GUI thread.
    return m_connection && m_connection->isAlive();
}

bool MySQL::isInTransaction() const
{
    // Answers from the server status kept when the connection opened or a statement last
    // succeeded, without a round trip.
    return m_connection && m_connection->isInTransaction();
}

LiteralBackslashes MySQL::literalBackslashes() const
{
    // Without a connection this falls back to escape, which is how a server reads literals unless
    // NO_BACKSLASH_ESCAPES is set.
    return !m_connection || m_connection->backslashesEscape() ? LiteralBackslashes::escape : LiteralBackslashes::plain;
}

QCoro::Task<void> MySQL::releaseConnection(std::shared_ptr<MySQLConnection> connection)
{
    auto self = shared_from_this();
    // Must precede the kill: otherwise a queued statement could start as soon as the running one
    // ends, and the close would have to wait for that one too.
    connection->beginClosing();
    // The close waits its turn behind a running statement; end that first.
    if (connection->isBusy())
        killRunningStatement(connection->threadId());
    // close() needs the mutex a running statement holds, while cutOff() takes only the socket's.
    // That is why the second callback can break a statement that the first is still waiting for.
    auto closing = m_worker.close([connection] { connection->close(); }, [connection] { connection->cutOff(); });
    co_await closing;
}

void MySQL::killRunningStatement(unsigned long threadId) const
{
    // Built before the thread starts. The thread captures no `this`, because it may outlive the
    // driver.
    const MySQLConnectionParams params = clientParams();
    // Not on the worker: it is busy with the very statement to end. Not
    // awaited, and on a thread of its own: a server that stopped answering
    // holds neither the close nor a thread pool that is waited for at exit.
    std::thread([params, threadId] {
        // A MySQLFailure leaving the thread's function would terminate the program, and no caller
        // is waiting for it, so it ends in the log.
        try {
            MySQLConnection::killQuery(params, threadId);
        } catch (const MySQLFailure& failure) {
            qCWarning(mysqlLog) << "Could not end the running statement:" << failure.message();
        }
    }).detach();
}

std::shared_ptr<MySQLConnection> MySQL::requireConnection() const
{
    if (!m_connection)
        throw DatabaseError::notConnected();
    // Callers get shared ownership, so a statement keeps its connection even if m_connection is
    // replaced or emptied while it waits.
    return m_connection;
}

MySQLConnectionParams MySQL::clientParams() const
{
    // Requires stored parameters, as the optional is read unchecked. connect() fills it before
    // opening, reconnect() tests it, and a kill needs a connection that was opened with it.
    const ConnectionParams& kept = *m_connectionParams;
    MySQLConnectionParams params;
    params.host = kept.host.toUtf8();
    // Always a port: the client library fills a missing one from MYSQL_TCP_PORT.
    params.port = unsigned(kept.port > 0 ? kept.port : defaultPort(DatabaseType::mariadb));
    // An empty name reaches the client library as a null pointer, so the session starts without a
    // default database.
    params.database = kept.database.toUtf8();
    params.username = kept.username.toUtf8();
    params.password = kept.password.toUtf8();
    params.sslMode = kept.sslMode;
    params.trustedRootsFile = TlsSettings::trustedRootsFile().toUtf8();
    return params;
}

QCoro::Task<QueryResult> MySQL::runStatement(std::shared_ptr<MySQLConnection> connection, QString sql, QString logText)
{
    auto self = shared_from_this();
    QElapsedTimer timer;
    // Started before the job is queued, so the logged time includes any wait for the worker as
    // well as the statement itself.
    timer.start();
    // The job owns the UTF-8 text and a reference to the connection, so neither depends on this
    // coroutine's variables.
    auto query = [connection, text = sql.toUtf8()] { return connection->query(text); };
    QueryResult result;
    std::optional<MySQLError> error;
    try {
        result = co_await m_worker.run(std::move(query));
    } catch (const MySQLFailure& failure) {
        // Carried out of the handler so that success and failure share one time measurement and
        // are both logged before the caller hears of them.
        error = failure.statementError();
    }
    const double seconds = secondsSince(timer);
    if (error) {
        QueryLog::shared().log(logText, seconds, error->description());
        throw DatabaseError::queryFailed(error->description(), error->kind(), error->code());
    }
    result.executionTime = seconds;
    QueryLog::shared().log(logText, seconds, std::nullopt);
    co_return result;
}

QCoro::Task<QueryResult> MySQL::executeQuery(QString sql)
{
    auto self = shared_from_this();
    std::shared_ptr<MySQLConnection> connection = requireConnection();
    // The statement is its own log text here. The column and index reads pass a short label
    // instead of their long catalogue query.
    co_return co_await runStatement(std::move(connection), sql, sql);
}

QCoro::Task<QStringList> MySQL::listSchemas()
{
    auto self = shared_from_this();
    std::shared_ptr<MySQLConnection> connection = requireConnection();
    // The server's own four schemas are left out, so only the remaining ones are offered.
    const QString sql = QStringLiteral(
        "SELECT SCHEMA_NAME\nFROM information_schema.SCHEMATA\n"
        "WHERE SCHEMA_NAME NOT IN ('information_schema', 'mysql', 'performance_schema', 'sys')\n"
        "ORDER BY SCHEMA_NAME");
    const QueryResult result = co_await runStatement(std::move(connection), sql, sql);
    co_return columnTexts(result, QLatin1String("SCHEMA_NAME"));
}

QCoro::Task<QStringList> MySQL::listDatabases()
{
    auto self = shared_from_this();
    co_return co_await listSchemas();
}

// The schema parameter is unnamed because it is ignored, here and in the later methods that take
// one. The connected database is used instead.
QCoro::Task<QStringList> MySQL::listTables(std::optional<QString>)
{
    auto self = shared_from_this();
    std::shared_ptr<MySQLConnection> connection = requireConnection();
    // The type condition keeps views out of the list. With no connected database the schema is
    // compared with an empty string and no table matches.
    const QString sql = QStringLiteral("SELECT TABLE_NAME\nFROM information_schema.TABLES\nWHERE TABLE_SCHEMA = ")
        + builder().quoteLiteral(m_currentDatabase)
        + QStringLiteral(" AND TABLE_TYPE = 'BASE TABLE'\nORDER BY TABLE_NAME");
    const QueryResult result = co_await runStatement(std::move(connection), sql, sql);
    co_return columnTexts(result, QLatin1String("TABLE_NAME"));
}

QString MySQL::pageQuery(const QString& table, int limit, int offset, const std::optional<QString>& sortColumn,
                         const std::optional<SortDirection>& sortDirection,
                         const std::optional<QString>& whereClause) const
{
    // Named in the connected database: a USE typed in a query tab moves the
    // connection's default database, never a table tab's page.
    QString source = builder().quoteIdentifier(table);
    // Database and table are quoted separately, since quoting the joined text would make one
    // identifier with a dot in it. Leaving quotes aside, table orders in shop with limit 100 and
    // offset 200 gives SELECT * FROM shop.orders LIMIT 100 OFFSET 200.
    if (!m_currentDatabase.isEmpty())
        source = builder().quoteIdentifier(m_currentDatabase) + QLatin1Char('.') + source;
    QString sql = QStringLiteral("SELECT * FROM ") + source;
    // The clause is SQL rather than a value and goes in as it stands, so the caller must have
    // quoted its names and literals already.
    if (whereClause && !whereClause->isEmpty())
        sql += QStringLiteral("\nWHERE ") + *whereClause;
    // Both parts are needed: a column without a direction adds no ORDER BY.
    if (sortColumn && sortDirection) {
        sql += QStringLiteral("\nORDER BY ") + builder().quoteIdentifier(*sortColumn)
            + (*sortDirection == SortDirection::ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    }
    sql += QStringLiteral("\nLIMIT ") + QString::number(limit) + QStringLiteral(" OFFSET ") + QString::number(offset);
    return sql;
}

QCoro::Task<QueryResult> MySQL::fetchTableData(QString table, std::optional<QString>, int limit, int offset,
                                               std::optional<QString> sortColumn,
                                               std::optional<SortDirection> sortDirection,
                                               std::optional<QString> whereClause)
{
    auto self = shared_from_this();
    // The page's columns are described from the result itself, which does not set the key flag, so
    // the catalogue is read too. If that read throws, no page is fetched.
    const QList<ColumnInfo> tableColumns = co_await getTableSchema(table, std::nullopt, std::nullopt, true);
    QueryResult page = co_await executeQuery(pageQuery(table, limit, offset, sortColumn, sortDirection, whereClause));
    markKeyColumns(page.columns, tableColumns);
    co_return page;
}

// The catalogue condition for one table of the connected database.
QString MySQL::catalogueFilter(const QString& table) const
{
    return QStringLiteral("WHERE TABLE_SCHEMA = ") + builder().quoteLiteral(m_currentDatabase)
        + QStringLiteral(" AND TABLE_NAME = ") + builder().quoteLiteral(table);
}

bool MySQL::defaultsWrittenAsSql() const
{
    return m_connection
        && MySQLColumnDefault::writesDefaultsAsSql(m_connection->isMariaDB(), m_connection->serverVersion());
}

QCoro::Task<QList<ColumnInfo>> MySQL::getTableSchema(QString table, std::optional<QString>,
                                                     std::optional<QString> sortColumn, bool sortAscending)
{
    auto self = shared_from_this();
    std::shared_ptr<MySQLConnection> connection = requireConnection();
    const QString sql = QStringLiteral(
                            "SELECT\n    COLUMN_NAME,\n    DATA_TYPE,\n    IS_NULLABLE,\n    COLUMN_KEY,\n"
                            "    COLUMN_DEFAULT,\n    COLUMN_COMMENT,\n    ORDINAL_POSITION\n"
                            "FROM information_schema.COLUMNS\n")
        + catalogueFilter(table) + QStringLiteral("\nORDER BY ORDINAL_POSITION");
    // Taken before the await, because m_connection may be another connection, or none, by the time
    // the rows arrive.
    const bool writtenAsSql = defaultsWrittenAsSql();
    const QString label = QStringLiteral("SELECT column schema for table '") + table + QLatin1Char('\'');
    const QueryResult result = co_await runStatement(std::move(connection), sql, label);

    const int nameColumn = columnIndex(result, QLatin1String("COLUMN_NAME"));
    const int typeColumn = columnIndex(result, QLatin1String("DATA_TYPE"));
    const int nullableColumn = columnIndex(result, QLatin1String("IS_NULLABLE"));
    const int keyColumn = columnIndex(result, QLatin1String("COLUMN_KEY"));
    const int defaultColumn = columnIndex(result, QLatin1String("COLUMN_DEFAULT"));
    const int commentColumn = columnIndex(result, QLatin1String("COLUMN_COMMENT"));
    const int positionColumn = columnIndex(result, QLatin1String("ORDINAL_POSITION"));
    QList<ColumnInfo> columns;
    for (qint64 row = 0; row < result.rowCount(); ++row) {
        const auto name = cellText(result, row, nameColumn);
        const auto type = cellText(result, row, typeColumn);
        const auto nullable = cellText(result, row, nullableColumn);
        const auto key = cellText(result, row, keyColumn);
        // These four cells are required, and a row lacking one is skipped. The default, comment
        // and position may be missing.
        if (!name || !type || !nullable || !key)
            continue;
        ColumnInfo column;
        column.name = *name;
        column.type = *type;
        column.nullable = *nullable == QLatin1String("YES");
        // PRI appears on each column of a composite primary key, so several columns can be marked.
        column.isPrimaryKey = *key == QLatin1String("PRI");
        column.fieldType = ColumnInfo::detectFieldType(*type, std::nullopt);
        column.defaultValue = MySQLColumnDefault::fromCatalogue(cellText(result, row, defaultColumn), writtenAsSql);
        column.comment = cellText(result, row, commentColumn);
        // The catalogue counts from 1 and ColumnInfo from 0: position 3 becomes 2, and an
        // unreadable position becomes -1.
        column.ordinalPosition = cellInteger(result, row, positionColumn).value_or(0) - 1;
        columns.append(std::move(column));
    }
    co_return CatalogueSort::sortColumns(std::move(columns), sortColumn, sortAscending);
}

QCoro::Task<QList<IndexInfo>> MySQL::getTableIndexes(QString table, std::optional<QString>,
                                                     std::optional<QString> sortColumn, bool sortAscending)
{
    auto self = shared_from_this();
    std::shared_ptr<MySQLConnection> connection = requireConnection();
    // The catalogue has one row for each column of an index. Sorting by SEQ_IN_INDEX matters
    // because the loop below appends columns in the order they arrive.
    const QString sql = QStringLiteral(
                            "SELECT\n    INDEX_NAME,\n    COLUMN_NAME,\n    NON_UNIQUE,\n    INDEX_TYPE,\n"
                            "    INDEX_COMMENT\nFROM information_schema.STATISTICS\n")
        + catalogueFilter(table) + QStringLiteral("\nORDER BY INDEX_NAME, SEQ_IN_INDEX");
    const QString label = QStringLiteral("SELECT indexes for table '") + table + QLatin1Char('\'');
    const QueryResult result = co_await runStatement(std::move(connection), sql, label);

    const int nameColumn = columnIndex(result, QLatin1String("INDEX_NAME"));
    const int columnColumn = columnIndex(result, QLatin1String("COLUMN_NAME"));
    const int nonUniqueColumn = columnIndex(result, QLatin1String("NON_UNIQUE"));
    const int typeColumn = columnIndex(result, QLatin1String("INDEX_TYPE"));
    const int commentColumn = columnIndex(result, QLatin1String("INDEX_COMMENT"));
    QList<IndexInfo> indexes;
    // Holds positions in `indexes` rather than pointers, which could dangle when the list grows.
    QMap<QString, qsizetype> positionByName;
    for (qint64 row = 0; row < result.rowCount(); ++row) {
        const auto name = cellText(result, row, nameColumn);
        const auto column = cellText(result, row, columnColumn);
        const auto type = cellText(result, row, typeColumn);
        const auto nonUnique = cellInteger(result, row, nonUniqueColumn);
        // An index part built on an expression has no column name, so its row is skipped here.
        if (!name || !column || !type || !nonUnique)
            continue;
        // An index on (last, first) arrives as two rows: the first creates the entry with last,
        // the second finds it here and adds first. Uniqueness, type and comment come from the
        // first row.
        if (const auto known = positionByName.constFind(*name); known != positionByName.cend()) {
            indexes[*known].columns << *column;
            continue;
        }
        IndexInfo index;
        index.name = *name;
        index.columns = QStringList{*column};
        index.isUnique = *nonUnique == 0;
        // The server reserves the name PRIMARY for the primary key, so the name is enough to tell.
        index.isPrimary = *name == QLatin1String("PRIMARY");
        index.indexType = *type;
        index.comment = cellText(result, row, commentColumn);
        index.ordinalPosition = indexes.size();
        // Must come before the append, while the size still equals the position the new entry will
        // take.
        positionByName.insert(*name, indexes.size());
        indexes.append(std::move(index));
    }
    co_return CatalogueSort::sortIndexes(std::move(indexes), sortColumn, sortAscending);
}

QCoro::Task<std::optional<qint64>> MySQL::estimatedRowCount(QString table, std::optional<QString>)
{
    auto self = shared_from_this();
    // A missing connection still throws; only a failure of the query itself is held back below.
    std::shared_ptr<MySQLConnection> connection = requireConnection();
    const QString sql =
        QStringLiteral("SELECT TABLE_ROWS\nFROM information_schema.TABLES\nWHERE TABLE_SCHEMA = ? AND TABLE_NAME = ?");
    // Values are bound in the order of the question marks, database first, and need no quoting.
    const QByteArrayList parameters{m_currentDatabase.toUtf8(), table.toUtf8()};
    QElapsedTimer timer;
    timer.start();
    auto query = [connection, text = sql.toUtf8(), parameters] { return connection->queryInteger(text, parameters); };
    // Stays empty when the query fails, finds no row or reads NULL, so an empty answer means
    // unknown, not zero rows.
    std::optional<qint64> estimate;
    std::optional<QString> error;
    try {
        estimate = co_await m_worker.run(std::move(query));
    } catch (const MySQLFailure& failure) {
        error = failure.statementError().description();
    }
    // A failed estimate is only recorded: the browser counts rows instead.
    QueryLog::shared().log(sql, secondsSince(timer), error);
    co_return estimate;
}

}  // namespace vorn
