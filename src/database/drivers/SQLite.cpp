/*
 * Sends each database operation as a job to the worker, then resumes to log the statements and
 * return the value or rethrow the error. A job holds its own shared pointer, so a connection that
 * is closed or replaced lives until the last job using it is done. Closing detaches the connection
 * first, then interrupts the running statement and queues the close behind the jobs already sent.
 * The path is kept apart from the connection so that reconnect() can open it again.
 */
#include "SQLite.h"

#include "SQLiteConnection.h"
#include "database/CatalogueSort.h"
#include "database/QueryLog.h"

#include <utility>

namespace vorn {

namespace {

// The statements a job ran, with what it gave back.
template <typename Result>
struct JobOutcome {
    // Empty exactly when the job failed, in which case `error` is set; an optional also spares
    // Result a default constructor.
    std::optional<Result> value;
    std::exception_ptr error;
    QList<SQLiteConnection::LogRecord> log;
};

using StatementText = SQLiteConnection::StatementText;

}  // namespace

SQLite::SQLite() = default;

SQLite::~SQLite()
{
    if (!m_connection)
        return;
    // Nothing waits for a statement that still runs: it is interrupted.
    m_connection->beginClose();
    // The job takes over the driver's pointer, because it may still be queued when the
    // destructor's body ends.
    m_worker.run([connection = std::exchange(m_connection, nullptr)] { connection->close(); });
}

template <typename Job>
auto SQLite::onWorker(Job job) -> QCoro::Task<std::invoke_result_t<Job, SQLiteConnection&>>
{
    using Result = std::invoke_result_t<Job, SQLiteConnection&>;
    // Nothing of the driver is used once the job is back, so the driver may
    // end meanwhile, which interrupts the job.
    const std::shared_ptr<SQLiteConnection> connection = m_connection;
    // Thrown inside the coroutine, so the caller meets it when awaiting the task and not at the
    // call.
    if (!connection)
        throw DatabaseError::notConnected();
    auto running = m_worker.run([connection, job = std::move(job)]() mutable {
        JobOutcome<Result> outcome;
        try {
            // Checked on the worker, since a close queued earlier may have run by then; a failure
            // here is reported like one of the job itself.
            connection->requireOpen();
            outcome.value.emplace(job(*connection));
        } catch (...) {
            outcome.error = std::current_exception();
        }
        // Runs after a failure too, so the connection's state is refreshed and the log still
        // includes the statement that failed.
        connection->updateState();
        outcome.log = connection->takeLog();
        return outcome;
    });
    JobOutcome<Result> outcome = co_await running;
    // Logged before the rethrow, or failed statements would be missing from the log.
    for (const SQLiteConnection::LogRecord& record : std::as_const(outcome.log))
        QueryLog::shared().log(record.query, record.executionTime, record.error);
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(*outcome.value);
}

QCoro::Task<void> SQLite::connect(QString, int, QString database, QString, QString, std::optional<double>, SSLMode)
{
    // Keeps the driver alive across the suspensions. It is null when no std::shared_ptr holds the
    // driver, and then the owner has to keep it until the task ends.
    const std::shared_ptr<SQLite> self = weak_from_this().lock();
    co_await closeConnection();
    co_await open(database);
}

QCoro::Task<void> SQLite::disconnect()
{
    const std::shared_ptr<SQLite> self = weak_from_this().lock();
    if (!m_connection)
        co_return;
    // Forgetting the path makes a later reconnect() fail until connect() is called again.
    // closeConnection() leaves the path alone, because reconnect() relies on it too.
    m_filePath.reset();
    co_await closeConnection();
}

bool SQLite::isConnected() const
{
    return m_connection && m_connection->isOpen();
}

QCoro::Task<void> SQLite::reconnect()
{
    const std::shared_ptr<SQLite> self = weak_from_this().lock();
    if (!m_filePath)
        throw DatabaseError::connectionFailed(QStringLiteral("No file path available for reconnection"));
    // Copied before the first suspension, so a change to m_filePath during the close does not
    // affect which file is opened.
    const QString path = *m_filePath;
    co_await closeConnection();
    co_await open(path);
}

// A file that opens is connected even when a settings statement then fails.
QCoro::Task<void> SQLite::open(QString path)
{
    // Set before the attempt, so a failed open can be repeated with reconnect().
    m_filePath = path;
    auto connection = std::make_shared<SQLiteConnection>();
    std::exception_ptr failure;
    try {
        auto opening = m_worker.run([connection, path] { connection->open(path); });
        co_await opening;
    } catch (...) {
        // Held back until the connection is stored below; rethrowing here would lose a file that
        // did open.
        failure = std::current_exception();
    }
    if (connection->isOpen())
        m_connection = connection;
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> SQLite::closeConnection()
{
    if (!m_connection)
        co_return;
    // Detached before the first suspension, so calls made during the close find no connection and
    // a second close returns at once.
    const std::shared_ptr<SQLiteConnection> connection = std::exchange(m_connection, nullptr);
    // Read before the close, because closing ends the transaction; isInTransaction() reports this
    // value while there is no connection.
    m_inTransactionWhenClosed = connection->isInTransaction();
    // A statement that still runs is interrupted rather than waited for.
    connection->beginClose();
    auto closing = m_worker.run([connection] { connection->close(); });
    co_await closing;
}

QCoro::Task<QStringList> SQLite::listTables(std::optional<QString>)
{
    return onWorker([](SQLiteConnection& connection) { return connection.readTableNames(); });
}

QCoro::Task<QStringList> SQLite::listSchemas()
{
    // SQLite names the primary database of a connection "main"; the answer is fixed and needs no
    // connection.
    co_return QStringList{QStringLiteral("main")};
}

QCoro::Task<QStringList> SQLite::listDatabases()
{
    co_return QStringList();
}

QCoro::Task<QueryResult> SQLite::executeQuery(QString sql)
{
    // `sql` is captured by value because this function returns before the job has run. Capturing
    // `this` would break the rule that a job may outlive the driver.
    return onWorker([sql](SQLiteConnection& connection) {
        return connection.runStatement(sql, StatementText::firstStatementOnly);
    });
}

QCoro::Task<QueryResult> SQLite::fetchTableData(QString table, std::optional<QString>, int limit, int offset,
                                                std::optional<QString> sortColumn,
                                                std::optional<SortDirection> sortDirection,
                                                std::optional<QString> whereClause)
{
    // [=] copies the arguments and not the driver, as long as no member is named inside; naming
    // one would capture `this`.
    return onWorker([=](SQLiteConnection& connection) {
        return connection.readPage(table, limit, offset, sortColumn, sortDirection, whereClause);
    });
}

QCoro::Task<QList<ColumnInfo>> SQLite::getTableSchema(QString table, std::optional<QString>,
                                                      std::optional<QString> sortColumn, bool sortAscending)
{
    // Sorting is part of the job, so it runs on the worker as well and does not hold up the GUI
    // thread.
    return onWorker([=](SQLiteConnection& connection) {
        return CatalogueSort::sortColumns(connection.readTableColumns(table), sortColumn, sortAscending);
    });
}

QCoro::Task<QList<IndexInfo>> SQLite::getTableIndexes(QString table, std::optional<QString>,
                                                      std::optional<QString> sortColumn, bool sortAscending)
{
    return onWorker([=](SQLiteConnection& connection) {
        return CatalogueSort::sortIndexes(connection.readTableIndexes(table), sortColumn, sortAscending);
    });
}

QCoro::Task<std::optional<qint64>> SQLite::estimatedRowCount(QString table, std::optional<QString>)
{
    return onWorker([table](SQLiteConnection& connection) { return connection.readRowEstimate(table); });
}

bool SQLite::isInTransaction() const
{
    return m_connection ? m_connection->isInTransaction() : m_inTransactionWhenClosed;
}

QString SQLite::connectedDatabase() const
{
    // Empty before the first connect and after a disconnect that closed a connection, but still
    // set after a failed open.
    return m_filePath.value_or(QString());
}

}  // namespace vorn
