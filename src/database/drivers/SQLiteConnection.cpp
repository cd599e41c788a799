#include "SQLiteConnection.h"

#include "DoubleText.h"
#include "ElapsedSeconds.h"
#include "database/CatalogueSort.h"

#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <sqlite3.h>

namespace vorn {

namespace {

// Sent on every open, in this order.
constexpr const char* openSettings[] = {
    "PRAGMA foreign_keys = ON",
    "PRAGMA cache_size = -65536",
    "PRAGMA mmap_size = 268435456",
    "PRAGMA synchronous = NORMAL",
    "PRAGMA temp_store = MEMORY",
    "PRAGMA journal_size_limit = 67108864",
};

// "_" is a LIKE wildcard: escaped, so a table such as sqlite3_data stays listed.
const QString tableListQuery = QStringLiteral(
    "SELECT name FROM sqlite_master\n"
    "WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'\n"
    "ORDER BY name");

// ANALYZE creates sqlite_stat1 and may store several rows for one table, one per index; LIMIT 1
// takes a single one.
const QString rowEstimateQuery = QStringLiteral("SELECT stat FROM sqlite_stat1\nWHERE tbl = ?\nLIMIT 1");

// Ties a compiled statement to a scope, so it is finalized on a throw as well as on a return. A
// null statement never reaches the deleter.
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Makes a name usable as an SQL identifier, whatever characters it holds. Inner quotes are doubled
// before the outer ones are added, or the outer ones would be doubled too: a"b becomes "a""b".
QString quoted(const QString& name)
{
    QString text = name;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString expandTilde(const QString& path)
{
    if (path == QLatin1String("~"))
        return QDir::homePath();
    // mid(1) drops only the tilde and keeps the slash: with the home folder /home/me, "~/a.db"
    // becomes "/home/me/a.db". A form such as "~other/a.db" matches neither test and stays as it
    // is.
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

// This SQLite build reads names beginning with "file:" as URIs, whose
// parameters change how the file is opened; the path is always a plain file.
QByteArray libraryPath(const QString& path)
{
    const QString expanded = expandTilde(path);
    // The prefix makes it a relative path: "file:a.db?mode=ro" is passed as "./file:a.db?mode=ro"
    // and names a file with exactly that name in the working directory.
    if (expanded.startsWith(QLatin1String("file:")))
        return QByteArrayLiteral("./") + expanded.toUtf8();
    return expanded.toUtf8();
}

// The handle is used by one thread at a time, so reading a cell through its
// value (without the library's per-call checks) is safe.
void appendCell(QueryResult& result, sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: {
        // The longest value, -9223372036854775808, takes 20 characters, so to_chars always has
        // room and its error code need not be read. No terminator is written; the length comes
        // from the end pointer.
        char buffer[24];
        const char* end = std::to_chars(buffer, buffer + sizeof buffer, sqlite3_value_int64(value)).ptr;
        result.appendUtf8Cell(buffer, end - buffer);
        return;
    }
    case SQLITE_FLOAT: {
        char buffer[32];
        result.appendUtf8Cell(buffer, writeShortestDouble(sqlite3_value_double(value), buffer, 0x1.0p53));
        return;
    }
    case SQLITE_TEXT: {
        // The text is fetched before its byte count: sqlite3_value_text may convert the value to
        // UTF-8, and sqlite3_value_bytes then gives the length of that form. Passing the length
        // also keeps text with embedded zero bytes whole.
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        // The library returns null here when it runs out of memory during a conversion; the cell
        // is then recorded as NULL.
        if (!text) {
            result.appendNullCell();
            return;
        }
        result.appendUtf8Cell(text, sqlite3_value_bytes(value));
        return;
    }
    // Binary content is not copied into the result; a fixed placeholder marks that the cell holds
    // something.
    case SQLITE_BLOB:
        result.appendCell(u"<data>");
        return;
    default:
        result.appendNullCell();
    }
}

// Takes the column names while the statement still exists. A statement that returns no rows, such
// as a plain INSERT, has a count of 0 and gives an empty list. Types stay "unknown" here; readPage
// later puts the table's own descriptions in their place.
QList<ColumnInfo> resultColumns(sqlite3_stmt* statement)
{
    QList<ColumnInfo> columns;
    const int count = sqlite3_column_count(statement);
    columns.reserve(count);
    for (int i = 0; i < count; ++i) {
        ColumnInfo column;
        column.name = QString::fromUtf8(sqlite3_column_name(statement, i));
        column.type = QStringLiteral("unknown");
        column.fieldType = ColumnInfo::detectFieldType(column.type, std::nullopt);
        columns.append(column);
    }
    return columns;
}

// What compiling a statement showed about it, from the authorizer.
struct StatementActions {
    bool changesRows = false;
    bool changesSchema = false;

    // Only a statement that changes table rows reports how many it changed. DDL
    // also touches rows (the schema table, DROP TABLE its own rows), but is not one.
    bool reportsChangedRows() const { return changesRows && !changesSchema; }
};

bool isSchemaAction(int action)
{
    switch (action) {
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
        return true;
    default:
        return false;
    }
}

// Installed while a statement is compiled. Only the statement's own actions
// count, not those of the triggers and views it reaches.
int noteActions(void* actions, int action, const char*, const char*, const char*, const char* innerMost)
{
    // The last argument names the trigger or view that caused the access and is null for the
    // statement's own text. An INSERT whose trigger updates another table therefore counts through
    // its own insert alone.
    if (innerMost)
        return SQLITE_OK;
    auto* seen = static_cast<StatementActions*>(actions);
    // CREATE TABLE also reports an insert into the schema table, so both flags can end up set;
    // reportsChangedRows then answers false.
    if (action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE)
        seen->changesRows = true;
    else if (isSchemaAction(action))
        seen->changesSchema = true;
    // SQLITE_OK lets every action pass: the callback observes and never denies, so it cannot make
    // a statement fail to compile.
    return SQLITE_OK;
}

// True when nothing but blanks and comments follows the first statement.
bool onlyBlanksFollow(sqlite3* db, const char* tail)
{
    // Compiles the rest without running it. Blanks and comments compile successfully to a null
    // statement; a second statement gives a non-null one, and text that is not valid SQL gives an
    // error, so both of these answer false.
    sqlite3_stmt* next = nullptr;
    const int status = sqlite3_prepare_v2(db, tail, -1, &next, nullptr);
    Statement guard(next);
    return status == SQLITE_OK && !next;
}

// Turns a cell's text back into a number; text that is no integer or does not fit 64 bits gives
// nothing, which callers replace with their own fallback.
std::optional<qint64> decimalInteger(QStringView text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The table's columns in the order SELECT * returns them: columns the table
// describes where the names match, the statement's own otherwise.
QList<ColumnInfo> pageColumns(const QList<ColumnInfo>& statementColumns, const QList<ColumnInfo>& tableColumns)
{
    // No description was found for the table, so the columns reported by the statement are used
    // alone.
    if (tableColumns.isEmpty())
        return statementColumns;
    QList<ColumnInfo> columns;
    columns.reserve(statementColumns.size());
    for (const ColumnInfo& statementColumn : statementColumns) {
        // Matching goes by exact name, not by position, because the description can lack columns
        // that were skipped while it was read. The result keeps one entry per statement column, so
        // it stays in line with the cells of each row.
        const auto match = std::find_if(tableColumns.begin(), tableColumns.end(), [&](const ColumnInfo& column) {
            return column.name == statementColumn.name;
        });
        columns.append(match != tableColumns.end() ? *match : statementColumn);
    }
    return columns;
}

}  // namespace

// Covers an object destroyed without close(), including one whose settings failed during open().
SQLiteConnection::~SQLiteConnection()
{
    if (m_db)
        sqlite3_close(m_db);
}

void SQLiteConnection::open(const QString& path)
{
    sqlite3* handle = nullptr;
    // The handle is used by one thread at a time: no per-call locking.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int status = sqlite3_open_v2(libraryPath(path).constData(), &handle, flags, nullptr);
    if (status != SQLITE_OK) {
        // A failed open usually still yields a handle that holds the error and has to be closed;
        // it is null only when the library could not allocate one, and then the status code itself
        // supplies the text. Message and code are copied before the close, which frees them.
        const QString message = QString::fromUtf8(handle ? sqlite3_errmsg(handle) : sqlite3_errstr(status));
        const int code = handle ? sqlite3_extended_errcode(handle) : status;
        sqlite3_close(handle);
        throw DatabaseError::connectionFailed(QStringLiteral("Failed to open SQLite database: ") + message,
                                              ErrorKind::connection, QString::number(code));
    }
    {
        // beginClose may read m_db from another thread at this moment. The settings below run
        // after the lock is released, so they can be interrupted too.
        std::lock_guard lock(m_handleMutex);
        m_db = handle;
    }
    m_open = true;
    for (const char* setting : openSettings)
        executeSimpleStatement(QString::fromLatin1(setting));
}

void SQLiteConnection::close()
{
    if (!m_db)
        return;
    // The transaction state can only be asked of a live handle, so it is read before the close;
    // afterwards updateState leaves the last value as it is.
    updateState();
    // Held until m_db is null, so beginClose either interrupts a handle that still exists or finds
    // none.
    std::lock_guard lock(m_handleMutex);
    sqlite3_close(m_db);
    m_db = nullptr;
    m_open = false;
}

void SQLiteConnection::beginClose()
{
    // The flag is set before the interrupt: a call starting in between is refused by requireOpen,
    // where the reverse order would let it run on uninterrupted. Nothing clears the flag, so this
    // object takes no further checked calls. The lock is not held by running statements, so this
    // does not wait for them.
    m_closing = true;
    std::lock_guard lock(m_handleMutex);
    if (m_db)
        sqlite3_interrupt(m_db);
}

void SQLiteConnection::requireOpen() const
{
    if (m_closing || !m_db)
        throw DatabaseError::notConnected();
}

void SQLiteConnection::updateState()
{
    // SQLite leaves autocommit mode at BEGIN and returns to it at COMMIT or ROLLBACK, so 0 means a
    // transaction is open. This also catches a transaction the library rolled back itself after an
    // error.
    if (m_db)
        m_inTransaction = sqlite3_get_autocommit(m_db) == 0;
}

QList<SQLiteConnection::LogRecord> SQLiteConnection::takeLog()
{
    // Leaves an empty list behind, so a record is handed out once. Failed statements are in it
    // too, since runStatement logs them before it throws.
    return std::exchange(m_log, {});
}

QStringList SQLiteConnection::readTableNames()
{
    const QueryResult result = runStatement(tableListQuery, StatementText::firstStatementOnly);
    QStringList names;
    for (qint64 row = 0; row < result.rowCount(); ++row) {
        if (const auto name = result.cell(row, 0))
            names.append(name->toString());
    }
    return names;
}

QueryResult SQLiteConnection::readPage(const QString& table, int limit, int offset,
                                       const std::optional<QString>& sortColumn,
                                       const std::optional<SortDirection>& sortDirection,
                                       const std::optional<QString>& whereClause)
{
    const QList<ColumnInfo> tableColumns = readTableColumns(table);

    // One clause per line: a "--" comment at the end of the WHERE text stops at the line break and
    // cannot swallow the ORDER BY or LIMIT. The WHERE text is an SQL expression and goes in as
    // given; table and column names are quoted.
    QStringList lines{QStringLiteral("SELECT * FROM ") + quoted(table)};
    if (whereClause && !whereClause->isEmpty())
        lines.append(QStringLiteral("WHERE ") + *whereClause);
    // Sorting needs both the column and the direction; with only one of them the rows come in the
    // database's own order.
    if (sortColumn && sortDirection) {
        const QString direction = *sortDirection == SortDirection::ascending ? QStringLiteral("ASC") : QStringLiteral("DESC");
        lines.append(QStringLiteral("ORDER BY ") + quoted(*sortColumn) + QLatin1Char(' ') + direction);
    }
    lines.append(QStringLiteral("LIMIT ") + QString::number(limit) + QStringLiteral(" OFFSET ") + QString::number(offset));

    // A ";" in the WHERE text would end the statement before its ORDER BY and
    // LIMIT, and the page would silently become the whole table.
    QueryResult page = runStatement(lines.join(QLatin1Char('\n')), StatementText::wholeText);
    page.columns = pageColumns(page.columns, tableColumns);
    return page;
}

void SQLiteConnection::executeSimpleStatement(const QString& sql)
{
    requireOpen();
    // On failure the library allocates this text, which has to go back through sqlite3_free; it is
    // copied to a QString first. Rows are dropped, as no callback is given, and nothing is logged.
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return;
    const QString text = message ? QString::fromUtf8(message) : QStringLiteral("Unknown error");
    sqlite3_free(message);
    throw DatabaseError::queryFailed(text, ErrorKind::server, QString::number(sqlite3_extended_errcode(m_db)));
}

// Compiles and runs one statement to its end and returns all its rows in memory. Failures after
// requireOpen are logged with the time spent so far and then thrown, so the log matches what was
// tried.
QueryResult SQLiteConnection::runStatement(const QString& sql, StatementText textUse)
{
    requireOpen();
    QElapsedTimer timer;
    timer.start();
    const QByteArray text = sql.toUtf8();

    StatementActions actions;
    sqlite3_set_authorizer(m_db, noteActions, &actions);
    sqlite3_stmt* compiled = nullptr;
    const char* tail = nullptr;
    const int status = sqlite3_prepare_v2(m_db, text.constData(), -1, &compiled, &tail);
    // Removed right after compiling: the callback writes to a local of this call, and the check of
    // the remaining text below would otherwise add its actions.
    sqlite3_set_authorizer(m_db, nullptr, nullptr);
    const Statement statement(compiled);

    if (status != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        const DatabaseError error = libraryError(QStringLiteral("Failed to prepare statement: "));
        m_log.append({sql, secondsSince(timer), message});
        throw error;
    }
    // Empty text, or text with only comments, compiles without an error but yields no statement.
    if (!statement) {
        const QString message = QStringLiteral("Failed to create statement");
        m_log.append({sql, secondsSince(timer), message});
        throw DatabaseError::queryFailed(message);
    }
    // Checked before the first step, so rejected text has not run in part.
    if (textUse == StatementText::wholeText && !onlyBlanksFollow(m_db, tail)) {
        const QString message = QStringLiteral("the WHERE text ends the statement early; remove the \";\"");
        m_log.append({sql, secondsSince(timer), message});
        throw DatabaseError::queryFailed(QStringLiteral("Failed to prepare statement: ") + message);
    }

    QueryResult result;
    result.columns = resultColumns(statement.get());
    const int columnCount = int(result.columns.size());
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        for (int column = 0; column < columnCount; ++column)
            appendCell(result, sqlite3_column_value(statement.get(), column));
        result.endRow();
    }
    // Anything but SQLITE_DONE is a failure, including an interrupt from beginClose. Rows read up
    // to then are discarded with the result.
    if (step != SQLITE_DONE) {
        const DatabaseError error = libraryError();
        m_log.append({sql, secondsSince(timer), error.message()});
        throw error;
    }
    // The library keeps the count of the last completed row change, so after a SELECT it would
    // still return an older number. EXPLAIN INSERT compiles like an insert but changes nothing,
    // hence the second test.
    if (actions.reportsChangedRows() && !sqlite3_stmt_isexplain(statement.get()))
        result.affectedRows = sqlite3_changes64(m_db);
    result.squeeze();
    result.executionTime = secondsSince(timer);
    m_log.append({sql, result.executionTime, std::nullopt});
    return result;
}

QList<ColumnInfo> SQLiteConnection::readTableColumns(const QString& table)
{
    // table_xinfo also lists generated columns, which SELECT * returns; the
    // hidden columns of virtual tables (hidden = 1) it leaves out.
    const QueryResult rows =
        runStatement(QStringLiteral("PRAGMA table_xinfo(") + quoted(table) + QLatin1Char(')'), StatementText::firstStatementOnly);
    const QHash<QString, QString> foreignKeys = readForeignKeys(table);

    QList<ColumnInfo> columns;
    // The cells below are read by position, so a result with fewer columns than expected is not
    // read at all.
    if (rows.columnCount() < 6)
        return columns;
    for (qint64 row = 0; row < rows.rowCount(); ++row) {
        const auto cid = rows.cell(row, 0), name = rows.cell(row, 1), type = rows.cell(row, 2),
                   notNull = rows.cell(row, 3), defaultValue = rows.cell(row, 4), primaryKey = rows.cell(row, 5),
                   hidden = rows.cell(row, 6);
        if (!cid || !name || !type || !notNull || !primaryKey)
            continue;
        if (hidden && *hidden == u"1")
            continue;
        ColumnInfo column;
        column.name = name->toString();
        column.type = type->toString();
        // Cells are text, since appendCell writes integers as digits, so flags are compared with
        // "0". The primary key value is a position: in PRIMARY KEY (a, b), a has 1 and b has 2, so
        // anything but 0 belongs to the key.
        column.nullable = *notNull == u"0";
        column.isPrimaryKey = *primaryKey != u"0";
        column.fieldType = ColumnInfo::detectFieldType(column.type, std::nullopt);
        if (defaultValue)
            column.defaultValue = defaultValue->toString();
        if (const auto reference = foreignKeys.constFind(column.name); reference != foreignKeys.cend())
            column.foreignKey = *reference;
        // SQLite numbers columns from 0; if the number cannot be read, the count of columns
        // collected so far stands in.
        column.ordinalPosition = decimalInteger(*cid).value_or(columns.size());
        columns.append(column);
    }
    return columns;
}

QHash<QString, QString> SQLiteConnection::readForeignKeys(const QString& table)
{
    const QueryResult rows = runStatement(QStringLiteral("PRAGMA foreign_key_list(") + quoted(table) + QLatin1Char(')'),
                                          StatementText::firstStatementOnly);
    QHash<QString, QString> references;
    if (rows.columnCount() < 5)
        return references;
    for (qint64 row = 0; row < rows.rowCount(); ++row) {
        const auto parent = rows.cell(row, 2), from = rows.cell(row, 3), to = rows.cell(row, 4);
        // Maps the referencing column to its target, for example user_id to "users(id)". A
        // reference declared without a parent column has NULL as its target and gets no entry; a
        // later reference of the same column replaces an earlier one.
        if (parent && from && to)
            references.insert(from->toString(), parent->toString() + QLatin1Char('(') + to->toString() + QLatin1Char(')'));
    }
    return references;
}

QList<IndexInfo> SQLiteConnection::readTableIndexes(const QString& table)
{
    const QueryResult rows =
        runStatement(QStringLiteral("PRAGMA index_list(") + quoted(table) + QLatin1Char(')'), StatementText::firstStatementOnly);
    QList<IndexInfo> indexes;
    if (rows.columnCount() < 3)
        return indexes;
    for (qint64 row = 0; row < rows.rowCount(); ++row) {
        const auto seq = rows.cell(row, 0), name = rows.cell(row, 1), unique = rows.cell(row, 2),
                   origin = rows.cell(row, 3);
        if (!seq || !name || !unique)
            continue;
        IndexInfo index;
        index.name = name->toString();
        // Runs another statement per index. The list being walked is already complete in memory,
        // so the two do not interfere.
        index.columns = readIndexColumns(index.name);
        index.isUnique = *unique != u"0";
        // Only the index behind a PRIMARY KEY; UNIQUE constraints' automatic
        // indexes have origin "u".
        index.isPrimary = origin && *origin == u"pk";
        index.indexType = QStringLiteral("btree");
        index.ordinalPosition = decimalInteger(*seq).value_or(indexes.size());
        indexes.append(index);
    }
    return indexes;
}

QStringList SQLiteConnection::readIndexColumns(const QString& indexName)
{
    const QueryResult rows = runStatement(QStringLiteral("PRAGMA index_info(") + quoted(indexName) + QLatin1Char(')'),
                                          StatementText::firstStatementOnly);
    QStringList names;
    if (rows.columnCount() < 3)
        return names;
    for (qint64 row = 0; row < rows.rowCount(); ++row) {
        // An indexed expression has no column name and is left out: an index on (a, lower(b))
        // gives only "a".
        if (const auto name = rows.cell(row, 2))
            names.append(name->toString());
    }
    return names;
}

std::optional<qint64> SQLiteConnection::readRowEstimate(const QString& table)
{
    sqlite3_stmt* compiled = nullptr;
    // Fails when the database has never been analyzed, because the statistics table does not exist
    // then. That is a normal case and means no estimate rather than an error.
    if (sqlite3_prepare_v2(m_db, rowEstimateQuery.toUtf8().constData(), -1, &compiled, nullptr) != SQLITE_OK)
        return std::nullopt;
    const Statement statement(compiled);
    if (!statement)
        return std::nullopt;
    // The table name is bound as a value, so it is not quoted. SQLITE_TRANSIENT makes the library
    // copy the bytes, which belong to a temporary that is gone after this line.
    sqlite3_bind_text(statement.get(), 1, table.toUtf8().constData(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(statement.get()) != SQLITE_ROW || sqlite3_column_type(statement.get(), 0) != SQLITE_TEXT)
        return std::nullopt;
    const QString stat = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)));
    // The first number is the row count and the rest describe the index: "10000 50 1" gives 10000.
    const QStringList pieces = stat.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    return decimalInteger(pieces.first());
}

// Reads message and code from the handle, so it has to be called before another library call
// replaces them. The extended code is the more precise one: a violated UNIQUE constraint gives
// 2067 rather than the general 19.
DatabaseError SQLiteConnection::libraryError(const QString& prefix) const
{
    return DatabaseError::queryFailed(prefix + QString::fromUtf8(sqlite3_errmsg(m_db)), ErrorKind::server,
                                      QString::number(sqlite3_extended_errcode(m_db)));
}

}  // namespace vorn
