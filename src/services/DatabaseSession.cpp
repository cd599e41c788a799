/*
 * Runs one database connection for a window: it opens, closes and switches the driver, loads the
 * lists of schemas, databases and tables, and sends statements, reconnecting when the connection
 * is lost. connect() creates the driver, loadMetadata() fills the lists and ends in loadTables().
 * Starting a connect, a disconnect or a switch begins a new generation, and work that wakes from a
 * wait with an older one drops its result. Reads and internal statements go through
 * withAutoReconnect(), which may send them again after a loss, while user statements go through
 * sendUserStatement(), which sends them once. Both paths share m_transactionLost, which blocks
 * further statements until a ROLLBACK or a new connect(), and m_connectionNumber, which tells one
 * connection from the next.
 */
#include "DatabaseSession.h"

#include "KeychainService.h"
#include "database/DatabaseError.h"
#include "database/DatabaseDriverFactory.h"
#include "models/AppSettings.h"

#include <QPointer>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <utility>

namespace vorn {

Q_LOGGING_CATEGORY(databaseSessionLog, "DatabaseSession")

namespace {

// Handed to the driver only while the keepalive setting is on; otherwise connect() passes nothing
// in its place.
constexpr double keepaliveSeconds = 30.0;

// Texts by which an error of unknown kind reads as a lost connection.
const std::array<QLatin1String, 12> lostConnectionPhrases = {
    QLatin1String("connection reset"),
    QLatin1String("connection closed"),
    QLatin1String("connection lost"),
    QLatin1String("broken pipe"),
    QLatin1String("not connected"),
    QLatin1String("server has gone away"),
    QLatin1String("lost connection"),
    QLatin1String("connection refused"),
    QLatin1String("network is unreachable"),
    QLatin1String("connection timed out"),
    QLatin1String("eof"),
    QLatin1String("socket is not connected"),
};

// The underscore counts as part of a word, so "eof_count" does not contain the word "eof".
bool isWordCharacter(QChar character)
{
    return character.isLetterOrNumber() || character == QLatin1Char('_');
}

// The phrase as whole words: "eof" is in "unexpected eof", not in "geofence".
bool containsWords(const QString& text, QLatin1String phrase)
{
    // The search goes on one character after a rejected hit, so a phrase buried in a word does not
    // hide a later one. In "geofence eof" the hit at 1 fails because of the "g" before it, and the
    // hit at 9 ends the text and counts.
    for (qsizetype at = text.indexOf(phrase); at >= 0; at = text.indexOf(phrase, at + 1)) {
        const qsizetype end = at + phrase.size();
        const bool startsWord = at == 0 || !isWordCharacter(text.at(at - 1));
        const bool endsWord = end == text.size() || !isWordCharacter(text.at(end));
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

bool mentionsLostConnection(const QString& description)
{
    // The phrases are in lower case and the search is case-sensitive, so the text has to be
    // lowered first.
    const QString text = description.toLower();
    return std::any_of(lostConnectionPhrases.begin(), lostConnectionPhrases.end(),
                       [&text](QLatin1String phrase) { return containsWords(text, phrase); });
}

// A ROLLBACK of the whole transaction, which is harmless on any connection.
bool isRollback(const QString& sql)
{
    // The anchors make the whole text count: "rollback work;" matches, but "ROLLBACK TO SAVEPOINT
    // a" and "ROLLBACK; SELECT 1" do not. Those leave the transaction open or do more than end it,
    // so they are handled as ordinary statements.
    static const QRegularExpression rollback(QStringLiteral("^\\s*ROLLBACK(\\s+(WORK|TRANSACTION))?\\s*;?\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption);
    return rollback.match(sql).hasMatch();
}

DatabaseError lostTransactionError()
{
    return DatabaseError::queryFailed(
        QStringLiteral("The connection was lost during a transaction, which did not complete; "
                       "send ROLLBACK before further statements"),
        ErrorKind::connection);
}

// A missing or unreadable password is no failure: the server decides.
QCoro::Task<QString> loadPasswordOrEmpty(QUuid id)
{
    QString password;
    try {
        password = co_await KeychainService::loadPassword(id);
    } catch (...) {
        password.clear();
    }
    co_return password;
}

}  // namespace

const QString DatabaseSession::openTransactionMessage = QStringLiteral(
    "A transaction is open on this connection. Commit or roll it back first; the changes were not sent.");
const QString DatabaseSession::queryRunningMessage =
    QStringLiteral("A query is running on this connection. Wait for it to finish; the changes were not sent.");
// reconnectAfterLoss() cuts the last sentence off this text by its length when the reconnect
// fails, so the text must go on ending with exactly that sentence, including the space before it.
const QString DatabaseSession::lostWhileRunningMessage = QStringLiteral(
    "The connection was lost while the statement ran; it may or may not have taken effect and was not sent "
    "again. The connection has been re-established.");
const QString DatabaseSession::connectionReplacedMessage = QStringLiteral(
    "The connection was re-established; settings made on the old connection (SET, USE, temporary tables) are "
    "gone. The statement was not sent: run it again.");
const QString DatabaseSession::commitRunningMessage =
    QStringLiteral("Changes are being committed on this connection. Wait for the commit to finish; the "
                   "statement was not sent.");

// Counts the user statements under way for as long as each scope lives, including when the
// statement throws. Only the first and the last of overlapping ones signal: two at once take the
// count through 1, 2, 1, 0, with signals at the first 1 and at 0.
class DatabaseSession::UserStatementScope {
public:
    explicit UserStatementScope(DatabaseSession* session)
        : m_session(session)
    {
        if (++m_session->m_runningUserStatements == 1)
            Q_EMIT m_session->isRunningUserStatementChanged();
    }
    ~UserStatementScope()
    {
        if (m_session && --m_session->m_runningUserStatements == 0)
            Q_EMIT m_session->isRunningUserStatementChanged();
    }
    // A copy would count down a second time for one count up.
    UserStatementScope(const UserStatementScope&) = delete;
    UserStatementScope& operator=(const UserStatementScope&) = delete;

private:
    // The session can be destroyed while the statement is awaited; the pointer is then null and
    // the destructor leaves the count alone.
    QPointer<DatabaseSession> m_session;
};

DatabaseSession::DatabaseSession(Connection connection, QObject* parent)
    : QObject(parent), m_connection(std::move(connection))
{
}

DatabaseSession::~DatabaseSession() = default;

// Only stores the record; an open connection stays as it is until connect() reads m_connection. As
// in the setters below, an equal value signals nothing, and the field is set before the signal so
// that listeners read the new value.
void DatabaseSession::setConnection(Connection connection)
{
    if (connection == m_connection)
        return;
    m_connection = std::move(connection);
    Q_EMIT connectionChanged();
}

void DatabaseSession::setIsConnected(bool value)
{
    if (value == m_isConnected)
        return;
    m_isConnected = value;
    Q_EMIT isConnectedChanged();
}

void DatabaseSession::setTables(QStringList value)
{
    if (value == m_tables)
        return;
    m_tables = std::move(value);
    Q_EMIT tablesChanged();
}

void DatabaseSession::setSchemas(QStringList value)
{
    if (value == m_schemas)
        return;
    m_schemas = std::move(value);
    Q_EMIT schemasChanged();
}

void DatabaseSession::setDatabases(QStringList value)
{
    if (value == m_databases)
        return;
    m_databases = std::move(value);
    Q_EMIT databasesChanged();
}

void DatabaseSession::setCurrentSchema(QString value)
{
    if (value == m_currentSchema)
        return;
    m_currentSchema = std::move(value);
    Q_EMIT currentSchemaChanged();
}

void DatabaseSession::setErrorMessage(std::optional<QString> value)
{
    if (value == m_errorMessage)
        return;
    m_errorMessage = std::move(value);
    Q_EMIT errorMessageChanged();
}

void DatabaseSession::setFailure(const std::exception_ptr& failure)
{
    setErrorMessage(errorDescription(failure));
}

// Rethrows the failure to find out its type, so it must not be null: rethrowing a null exception
// pointer is undefined. Callers test the pointer first or pass one just caught.
QString DatabaseSession::errorDescription(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const VornError& error) {
        return error.description();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void DatabaseSession::beginLoading(quint64 generation)
{
    // The newest caller takes over the flag even when it is already set. If generation 5 is
    // loading and 6 begins, endLoading(5) does nothing and only endLoading(6) clears the flag, so
    // the indicator does not go out between the two.
    m_loadingGeneration = generation;
    if (m_isLoading)
        return;
    m_isLoading = true;
    Q_EMIT isLoadingChanged();
}

void DatabaseSession::endLoading(quint64 generation)
{
    if (generation != m_loadingGeneration || !m_isLoading)
        return;
    m_isLoading = false;
    Q_EMIT isLoadingChanged();
}

// Gives nothing when a commit is already under way. The caller has to keep the returned lock for
// the whole commit, because its destruction ends it. Meanwhile executeUserQuery() refuses
// statements, but executeQuery() does not look at the flag.
std::optional<DatabaseSession::CommitLock> DatabaseSession::tryLockCommit()
{
    if (m_isCommitting)
        return std::nullopt;
    m_isCommitting = true;
    Q_EMIT isCommittingChanged();
    return CommitLock(this);
}

DatabaseSession::CommitLock::~CommitLock()
{
    if (m_session)
        m_session->endCommit();
}

void DatabaseSession::endCommit()
{
    // Clearing and testing in one step means that a second call signals nothing.
    if (!std::exchange(m_isCommitting, false))
        return;
    Q_EMIT isCommittingChanged();
}

void DatabaseSession::notifyDatabaseSwitch()
{
    // Calls a copy, so the function stays alive even if the callback replaces m_onDatabaseSwitch
    // or destroys the session. Callers must check that the session still exists before they go on.
    if (const std::function<void()> callback = m_onDatabaseSwitch)
        callback();
}

QCoro::Task<void> DatabaseSession::connect()
{
    // The session may be destroyed during any wait below, so this pointer is checked after each
    // one before a member is touched.
    const QPointer<DatabaseSession> self(this);
    const quint64 generation = beginGeneration();
    beginLoading(generation);
    setErrorMessage(std::nullopt);
    // A new connection has no earlier transaction to wait for, so statements are allowed again
    // without a ROLLBACK.
    m_transactionLost = false;

    // Works on a copy, because setConnection() may change the member while the password or the
    // driver is awaited.
    const Connection connection = m_connection;
    const std::shared_ptr<DatabaseDriver> driver = DatabaseDriverFactory::createDriver(connection.type);
    // Set before the first wait, so that a closeDriver() still waiting on the former driver sees
    // the change and leaves the new state alone.
    m_driver = driver;
    const QString database = connection.type == DatabaseType::sqlite ? connection.sqliteFilePath() : connection.database;
    const std::optional<double> keepalive =
        AppSettings::shared().enableKeepalive() ? std::optional<double>(keepaliveSeconds) : std::nullopt;

    const QString password = co_await loadPasswordOrEmpty(connection.id);
    if (!self)
        co_return;
    // Something newer has begun, so the driver is not connected any more. The flag still has to be
    // released here: disconnect() begins a generation without taking over the loading flag, and
    // nobody else would clear it. A newer loader is not disturbed, since endLoading() ignores
    // older generations.
    if (!isCurrent(generation)) {
        endLoading(generation);
        co_return;
    }

    std::exception_ptr failure;
    try {
        co_await driver->connect(connection.host, int(connection.port), database, connection.username, password,
                                 keepalive, connection.sslMode);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (isCurrent(generation)) {
        if (failure) {
            setFailure(failure);
            setIsConnected(false);
        } else {
            // Counts up for each connection made, here and in attemptReconnect().
            // sendUserStatement() compares it with the number its last statement used to notice a
            // replaced connection.
            ++m_connectionNumber;
            setIsConnected(true);
            co_await loadMetadata(generation);
            if (!self)
                co_return;
        }
    }
    endLoading(generation);
}

QCoro::Task<void> DatabaseSession::loadMetadata(quint64 generation)
{
    // Loads schemas, databases and then tables, one after the other on the same driver. The first
    // failure ends the sequence and sets the error message; lists already stored stay, and the
    // session still counts as connected.
    const std::shared_ptr<DatabaseDriver> driver = m_driver;
    if (!driver || !m_isConnected)
        co_return;
    const QPointer<DatabaseSession> self(this);
    const bool databaseIsSchema = driver->dialect() == SqlDialect::mysql;
    if (databaseIsSchema) {
        // MySQL's schemas are its databases: the only one the session
        // offers is the one it is connected to, from the start.
        const QString connectedDatabase = driver->connectedDatabase();
        setSchemas(connectedDatabase.isEmpty() ? QStringList() : QStringList{connectedDatabase});
        setCurrentSchema(connectedDatabase);
    }
    try {
        if (!databaseIsSchema) {
            const QStringList schemas = co_await driver->listSchemas();
            if (!self || !isCurrent(generation))
                co_return;
            setSchemas(schemas);
        }
        const QStringList databases = co_await driver->listDatabases();
        if (!self || !isCurrent(generation))
            co_return;
        setDatabases(databases);
        // Prefers "public": from "app, public" it picks "public", from "app, audit" it picks
        // "app". An empty schema list leaves the current schema as it was. This has to come before
        // loadTables(), which is given the current schema.
        if (!databaseIsSchema && !m_schemas.isEmpty())
            setCurrentSchema(m_schemas.contains(QStringLiteral("public")) ? QStringLiteral("public") : m_schemas.first());
    } catch (...) {
        if (self && isCurrent(generation))
            setFailure(std::current_exception());
        co_return;
    }
    co_await loadTables(generation, driver, m_currentSchema);
}

// The arguments are taken by value because they must outlive the wait. If generation 7 asks for
// one schema and 8 for another, a late answer to 7 is dropped instead of overwriting the tables of
// 8. A failure keeps the earlier table list.
QCoro::Task<void> DatabaseSession::loadTables(quint64 generation, std::shared_ptr<DatabaseDriver> driver, QString schema)
{
    const QPointer<DatabaseSession> self(this);
    std::optional<QStringList> tables;
    std::exception_ptr failure;
    try {
        tables = co_await driver->listTables(schema);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !isCurrent(generation))
        co_return;
    if (failure)
        setFailure(failure);
    else
        setTables(*tables);
}

QCoro::Task<void> DatabaseSession::disconnect(bool preserveMetadata)
{
    if (!m_driver)
        co_return;
    // Makes loads under way stale and keeps withAutoReconnect() from reopening the connection for
    // an operation that fails because of this disconnect.
    beginGeneration();
    co_await closeDriver(preserveMetadata);
}

QCoro::Task<void> DatabaseSession::closeDriver(bool preserveMetadata)
{
    // Closes the connection but leaves the driver in m_driver, so helpers such as getDataTypes()
    // still answer from it. If closing fails, the message is set and the connected state and the
    // lists stay unchanged.
    const std::shared_ptr<DatabaseDriver> driver = m_driver;
    if (!driver)
        co_return;
    const QPointer<DatabaseSession> self(this);
    std::exception_ptr failure;
    try {
        co_await driver->disconnect();
    } catch (...) {
        failure = std::current_exception();
    }
    // A connect made meanwhile has a driver of its own, and its own state.
    if (!self || driver != m_driver)
        co_return;
    if (failure) {
        setFailure(failure);
        co_return;
    }
    setIsConnected(false);
    setTables({});
    if (!preserveMetadata) {
        setSchemas({});
        setDatabases({});
    }
}

QCoro::Task<void> DatabaseSession::setActiveSchema(QString name)
{
    const std::shared_ptr<DatabaseDriver> driver = m_driver;
    if (!driver || !m_isConnected || name == m_currentSchema)
        co_return;
    // MySQL's current schema is the connected database; another one is
    // reached by switching the database.
    if (driver->dialect() == SqlDialect::mysql)
        co_return;
    const QPointer<DatabaseSession> self(this);
    const quint64 generation = beginGeneration();
    beginLoading(generation);
    // Set before the callback runs, so that the callback already finds the new schema. The old
    // table list stays until the new one has arrived.
    setCurrentSchema(name);
    notifyDatabaseSwitch();
    if (!self)
        co_return;
    co_await loadTables(generation, driver, name);
    if (self)
        endLoading(generation);
}

QCoro::Task<void> DatabaseSession::reloadTableList()
{
    const std::shared_ptr<DatabaseDriver> driver = m_driver;
    if (!driver || !m_isConnected)
        co_return;
    // Uses the current generation instead of beginning one, so a refresh cancels no other work,
    // while a switch made during it discards its result.
    co_await loadTables(m_generation, driver, m_currentSchema);
}

QCoro::Task<void> DatabaseSession::setActiveDatabase(QString name)
{
    if (name == m_connection.database)
        co_return;
    const QPointer<DatabaseSession> self(this);
    const quint64 generation = beginGeneration();
    beginLoading(generation);
    Connection connection = m_connection;
    connection.database = name;
    // The new name must be stored before connect() runs, as connect() takes the database from
    // m_connection.
    setConnection(std::move(connection));
    notifyDatabaseSwitch();
    if (!self)
        co_return;
    // The pickers keep their lists while the switch runs.
    co_await closeDriver(true);
    if (!self)
        co_return;
    // A newer switch or disconnect has taken over during the close. Without this check, connect()
    // would begin a generation of its own and override it.
    if (!isCurrent(generation)) {
        endLoading(generation);
        co_return;
    }
    // connect() begins the next generation and takes over the loading flag, so it stays set
    // through the whole switch. A message left by a failed close is cleared there.
    co_await connect();
}

// Goes from the surest sign to the weakest: the error's kind, a server answer on a live driver,
// the wording, and last the driver's own state. "unexpected eof" is no loss as a server error
// while the driver is connected, but is one when the kind is unspecified. Without a driver only
// kind and wording count.
bool DatabaseSession::isConnectionLostError(const std::exception_ptr& error, const DatabaseDriver* driver) const
{
    ErrorKind kind = ErrorKind::unspecified;
    try {
        std::rethrow_exception(error);
    } catch (const VornError& vornError) {
        kind = vornError.kind();
    } catch (...) {
    }
    if (kind == ErrorKind::connection)
        return true;
    const bool driverConnected = driver && driver->isConnected();
    // A server that answers is still there, whatever its message quotes.
    if (kind == ErrorKind::server && driverConnected)
        return false;
    if (mentionsLostConnection(errorDescription(error)))
        return true;
    return driver && !driverConnected;
}

QCoro::Task<void> DatabaseSession::attemptReconnect(std::shared_ptr<DatabaseDriver> driver)
{
    const QPointer<DatabaseSession> self(this);
    qCInfo(databaseSessionLog) << "Attempting to reconnect to database...";
    // A failed reconnect throws through to the caller, which decides what becomes of the connected
    // state; the connection number then stays the same.
    co_await driver->reconnect();
    if (!self)
        co_return;
    if (driver == m_driver) {
        ++m_connectionNumber;
        setIsConnected(driver->isConnected());
    }
    qCInfo(databaseSessionLog) << "Reconnection successful";
}

// The operation gets the driver to run on; it runs at most twice.
template <typename T, typename Operation>
QCoro::Task<T> DatabaseSession::withAutoReconnect(Operation operation, OperationKind kind)
{
    // The local pointer keeps the driver alive if the session moves to another one during a wait.
    // The kind decides what a lost transaction means: a statement is refused, a read may still
    // run, and a rollback clears the mark first.
    const std::shared_ptr<DatabaseDriver> driver = m_driver;
    if (!driver)
        throw DatabaseError::notConnected();
    const QPointer<DatabaseSession> self(this);
    const quint64 generation = m_generation;
    const bool endsTransaction = kind == OperationKind::rollback;
    if (endsTransaction)
        m_transactionLost = false;
    // The driver keeps its last known transaction state after a loss.
    if (!driver->isConnected() && !endsTransaction && driver->isInTransaction())
        m_transactionLost = true;
    if (kind == OperationKind::statement && m_transactionLost)
        throw lostTransactionError();

    if (!driver->isConnected()) {
        co_await attemptReconnect(driver);
        if (!self)
            throw DatabaseError::notConnected();
    }

    // Noted beforehand because the driver's state may have changed by the time the operation
    // fails. It is asked again afterwards, since the operation itself may have opened a
    // transaction.
    const bool startedInTransaction = driver->isInTransaction();
    std::exception_ptr firstFailure;
    try {
        co_return co_await operation(driver);
    } catch (...) {
        // C++ allows no co_await inside a catch block, so the failure is kept and the reconnect
        // happens after it.
        firstFailure = std::current_exception();
    }
    // A session that is gone, that moved to another driver or was
    // disconnected or switched meanwhile, never runs the operation again: it
    // was meant for this connection.
    if (!self || driver != m_driver || generation != m_generation
        || !isConnectionLostError(firstFailure, driver.get()))
        std::rethrow_exception(firstFailure);
    // Sent again on a new connection, the operation would run outside its transaction, whose
    // earlier changes are gone. So it fails here, and later statements are refused until a
    // ROLLBACK.
    if (!endsTransaction && (startedInTransaction || driver->isInTransaction())) {
        m_transactionLost = true;
        std::rethrow_exception(firstFailure);
    }
    // The mark was clear when this statement started, so another operation set it during the wait;
    // sending the statement again would slip past that block.
    if (kind == OperationKind::statement && m_transactionLost)
        std::rethrow_exception(firstFailure);

    qCWarning(databaseSessionLog).noquote()
        << QStringLiteral("Connection lost, attempting reconnect: ") + errorDescription(firstFailure);
    try {
        co_await attemptReconnect(driver);
    } catch (...) {
        if (self && driver == m_driver)
            setIsConnected(false);
        throw;
    }
    // The reconnect was another wait, so the session may have been switched or disconnected again.
    // The caller then gets the first failure.
    if (!self || driver != m_driver || generation != m_generation)
        std::rethrow_exception(firstFailure);

    try {
        co_return co_await operation(driver);
    } catch (...) {
        if (self && driver == m_driver)
            setIsConnected(false);
        throw;
    }
}

// Outside a transaction, a statement that meets a lost connection is sent again, so it can take
// effect twice if the first sending had reached the server. executeUserQuery() is the path that
// does not repeat.
QCoro::Task<QueryResult> DatabaseSession::executeQuery(QString sql)
{
    const OperationKind kind = isRollback(sql) ? OperationKind::rollback : OperationKind::statement;
    auto operation = [sql](std::shared_ptr<DatabaseDriver> driver) { return driver->executeQuery(sql); };
    return withAutoReconnect<QueryResult>(std::move(operation), kind);
}

QCoro::Task<QueryResult> DatabaseSession::fetchTableData(QString table, int limit, int offset,
                                                         std::optional<QString> sortColumn,
                                                         std::optional<SortDirection> sortDirection,
                                                         std::optional<QString> whereClause)
{
    // The schema is read at the call and captured by value, as in the readers below, so a run
    // after a reconnect asks for the schema that was current when the caller asked.
    auto operation = [table, schema = schemaArgument(), limit, offset, sortColumn, sortDirection,
                      whereClause](std::shared_ptr<DatabaseDriver> driver) {
        return driver->fetchTableData(table, schema, limit, offset, sortColumn, sortDirection, whereClause);
    };
    return withAutoReconnect<QueryResult>(std::move(operation), OperationKind::read);
}

QCoro::Task<QList<ColumnInfo>> DatabaseSession::getTableSchema(QString table, std::optional<QString> sortColumn,
                                                               bool sortAscending)
{
    auto operation = [table, schema = schemaArgument(), sortColumn,
                      sortAscending](std::shared_ptr<DatabaseDriver> driver) {
        return driver->getTableSchema(table, schema, sortColumn, sortAscending);
    };
    return withAutoReconnect<QList<ColumnInfo>>(std::move(operation), OperationKind::read);
}

QCoro::Task<QList<IndexInfo>> DatabaseSession::getTableIndexes(QString table, std::optional<QString> sortColumn,
                                                               bool sortAscending)
{
    auto operation = [table, schema = schemaArgument(), sortColumn,
                      sortAscending](std::shared_ptr<DatabaseDriver> driver) {
        return driver->getTableIndexes(table, schema, sortColumn, sortAscending);
    };
    return withAutoReconnect<QList<IndexInfo>>(std::move(operation), OperationKind::read);
}

QCoro::Task<std::optional<qint64>> DatabaseSession::estimatedRowCount(QString table)
{
    auto operation = [table, schema = schemaArgument()](std::shared_ptr<DatabaseDriver> driver) {
        return driver->estimatedRowCount(table, schema);
    };
    return withAutoReconnect<std::optional<qint64>>(std::move(operation), OperationKind::read);
}

// Gives the reason a commit may not start now, or nothing if it may. The driver must be connected
// for its transaction to count, because it keeps its last known state after a loss. A commit
// already under way is not reported here; tryLockCommit() deals with that.
std::optional<QString> DatabaseSession::commitRefusal() const
{
    if (isRunningUserStatement())
        return queryRunningMessage;
    if (m_driver && m_driver->isConnected() && m_driver->isInTransaction())
        return openTransactionMessage;
    return std::nullopt;
}

QCoro::Task<QueryResult> DatabaseSession::executeUserQuery(QString sql)
{
    const std::shared_ptr<DatabaseDriver> driver = m_driver;
    if (!driver)
        throw DatabaseError::notConnected();
    if (m_isCommitting)
        throw DatabaseError::queryFailed(commitRunningMessage);
    // Made after the refusals, so a refused statement is never counted as running, and kept until
    // the result or the exception is passed on.
    const UserStatementScope running(this);
    QCoro::Task<QueryResult> statement = sendUserStatement(driver, std::move(sql));
    co_return co_await std::move(statement);
}

QCoro::Task<QueryResult> DatabaseSession::sendUserStatement(std::shared_ptr<DatabaseDriver> driver, QString sql)
{
    const QPointer<DatabaseSession> self(this);
    const bool endsTransaction = isRollback(sql);
    if (endsTransaction)
        m_transactionLost = false;
    if (!driver->isConnected() && !endsTransaction && driver->isInTransaction())
        m_transactionLost = true;
    if (!endsTransaction && m_transactionLost)
        throw lostTransactionError();

    if (!driver->isConnected()) {
        co_await attemptReconnect(driver);
        if (!self || driver != m_driver)
            throw DatabaseError::notConnected();
    }
    // What the user set on the connection their last statement used is gone
    // from this one; said once. A ROLLBACK is harmless anywhere.
    const bool replaced = m_userStatementConnection && *m_userStatementConnection != m_connectionNumber;
    // Stored before the refusal so that it comes only once. If the last statement used connection
    // 3 and this is 4, the statement is refused but 4 is noted, and the next attempt goes through.
    // The first statement has no number to compare and is not refused.
    m_userStatementConnection = m_connectionNumber;
    if (replaced && !endsTransaction)
        throw DatabaseError::queryFailed(connectionReplacedMessage);

    const quint64 generation = m_generation;
    const bool startedInTransaction = driver->isInTransaction();
    std::exception_ptr failure;
    try {
        co_return co_await driver->executeQuery(sql);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || driver != m_driver || generation != m_generation || !isConnectionLostError(failure, driver.get()))
        std::rethrow_exception(failure);
    // A transaction the connection took with it stays lost until ROLLBACK.
    if (!endsTransaction && (startedInTransaction || driver->isInTransaction())) {
        m_transactionLost = true;
        std::rethrow_exception(failure);
    }
    // Throws an error of its own when the reconnect fails, so the lines below run only with a
    // connection in place.
    co_await reconnectAfterLoss(driver, failure);
    // The error thrown next already tells the user about the new connection, so its number is
    // noted here to spare the next statement the replaced-connection refusal.
    if (self)
        m_userStatementConnection = m_connectionNumber;
    throw DatabaseError::queryFailed(lostWhileRunningMessage);
}

// The statement is not sent again, but the next one finds a connection.
QCoro::Task<void> DatabaseSession::reconnectAfterLoss(std::shared_ptr<DatabaseDriver> driver, std::exception_ptr loss)
{
    const QPointer<DatabaseSession> self(this);
    qCWarning(databaseSessionLog).noquote()
        << QStringLiteral("Connection lost, attempting reconnect: ") + errorDescription(loss);
    std::exception_ptr reconnectFailure;
    try {
        co_await attemptReconnect(driver);
    } catch (...) {
        reconnectFailure = std::current_exception();
    }
    if (!reconnectFailure)
        co_return;
    if (self && driver == m_driver)
        setIsConnected(false);
    QString text = lostWhileRunningMessage;
    // Drops the closing sentence, which would be untrue here, before the reason for the failed
    // reconnect is added.
    text.chop(QStringLiteral(" The connection has been re-established.").size());
    throw DatabaseError::queryFailed(text + QStringLiteral(" Reconnecting failed: ")
                                         + errorDescription(reconnectFailure),
                                     ErrorKind::connection);
}

DatabaseFeatures DatabaseSession::supportedFeatures() const
{
    return m_driver ? m_driver->supportedFeatures() : DatabaseFeatures();
}

bool DatabaseSession::supportsSchemaView() const
{
    return m_driver && m_driver->supportsSchemaView();
}

QStringList DatabaseSession::getDataTypes() const
{
    return m_driver ? m_driver->getDataTypes() : QStringList();
}

QStringList DatabaseSession::getIndexAlgorithms() const
{
    return m_driver ? m_driver->getIndexAlgorithms() : QStringList{QStringLiteral("btree")};
}

// An absent value stands for NULL and is not the same as an empty string, which without a driver
// is returned as it is.
QString DatabaseSession::formatValue(std::optional<QStringView> value, const QString& columnType) const
{
    if (m_driver)
        return m_driver->getValueRenderer(columnType).format(value);
    return value ? value->toString() : QStringLiteral("<NULL>");
}

QString DatabaseSession::buildCountQuery(const QString& table, const std::optional<QString>& whereClause) const
{
    if (m_driver)
        return m_driver->buildCountQuery(table, schemaArgument(), whereClause);
    // Without a driver the count covers the whole table: schema and condition are left out. Quotes
    // in the name are doubled to keep it one identifier, so my"table becomes "my""table".
    QString name = table;
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QStringLiteral("SELECT COUNT(*) FROM \"") + name + QLatin1Char('"');
}

std::optional<QString> DatabaseSession::buildInsertStatement(const QString& table,
                                                             const QList<ColumnValue>& columns) const
{
    // Without a driver there is no dialect to write the statement in, so the caller gets nothing
    // and must check for it. The update and delete builders do the same.
    if (!m_driver)
        return std::nullopt;
    return m_driver->buildInsertStatement(table, schemaArgument(), columns);
}

std::optional<QString> DatabaseSession::buildUpdateStatement(const QString& table, const QList<ColumnValue>& updates,
                                                             const QList<WhereCondition>& whereConditions) const
{
    if (!m_driver)
        return std::nullopt;
    return m_driver->buildUpdateStatement(table, schemaArgument(), updates, whereConditions);
}

std::optional<QString> DatabaseSession::buildDeleteStatement(const QString& table,
                                                             const QList<WhereCondition>& whereConditions) const
{
    if (!m_driver)
        return std::nullopt;
    return m_driver->buildDeleteStatement(table, schemaArgument(), whereConditions);
}

StatementRunner sessionStatementRunner(std::shared_ptr<DatabaseSession> session)
{
    // The runner shares ownership, so the session lives at least as long as the runner does.
    return [session](QString sql) { return session->executeQuery(std::move(sql)); };
}

StatementRunner userStatementRunner(std::shared_ptr<DatabaseSession> session)
{
    // Statements sent this way follow the rules for user statements: they are refused during a
    // commit, counted as running, and not sent again after a loss.
    return [session](QString sql) { return session->executeUserQuery(std::move(sql)); };
}

}  // namespace vorn
