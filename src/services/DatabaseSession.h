#pragma once

#include "database/DatabaseDriver.h"
#include "database/StatementRunner.h"
#include "models/Connection.h"

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace vorn {

Q_DECLARE_LOGGING_CATEGORY(databaseSessionLog)

// The owner of one database window's driver: it connects with the keychain
// password, keeps the catalogue lists the sidebar shows, switches schema and
// database, and runs the window's database operations, reconnecting and
// retrying once when the connection turns out to be lost.
//
// Operations that change the session's own state never throw; their failure
// becomes errorMessage. Operations that return data throw to the caller.
// Lives on the GUI thread.
class DatabaseSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(vorn::Connection connection READ connection WRITE setConnection NOTIFY connectionChanged)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(QStringList tables READ tables NOTIFY tablesChanged)
    Q_PROPERTY(QStringList schemas READ schemas NOTIFY schemasChanged)
    Q_PROPERTY(QStringList databases READ databases NOTIFY databasesChanged)
    Q_PROPERTY(QString currentSchema READ currentSchema NOTIFY currentSchemaChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isCommitting READ isCommitting NOTIFY isCommittingChanged)
    Q_PROPERTY(bool isRunningUserStatement READ isRunningUserStatement NOTIFY isRunningUserStatementChanged)

public:
    explicit DatabaseSession(Connection connection, QObject* parent = nullptr);
    ~DatabaseSession() override;

    // The session's own copy of the saved connection; it is never saved here.
    const Connection& connection() const { return m_connection; }
    void setConnection(Connection connection);
    bool isConnected() const { return m_isConnected; }
    const QStringList& tables() const { return m_tables; }
    const QStringList& schemas() const { return m_schemas; }
    const QStringList& databases() const { return m_databases; }
    // On MySQL and MariaDB always the connected database: a database there
    // has no schemas of its own.
    const QString& currentSchema() const { return m_currentSchema; }
    // The schema pending edits made now name: the current one, none when
    // it is empty.
    std::optional<QString> editSchema() const
    {
        return m_currentSchema.isEmpty() ? std::nullopt : std::optional(m_currentSchema);
    }
    // The last failure; cleared only when connect() starts.
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    bool isLoading() const { return m_isLoading; }

    // One commit of pending edits at a time on the session's connection, so
    // that two commits never interleave their statements in one transaction.
    // A commit holds the lock from before it reads the edits until it has
    // shown what it did; the lock ends with its holder, however the commit
    // ends. isCommitting() is true while a lock is held.
    class CommitLock {
    public:
        CommitLock(CommitLock&& other) noexcept
            : m_session(std::exchange(other.m_session, nullptr)) {}
        CommitLock& operator=(CommitLock&&) = delete;
        CommitLock(const CommitLock&) = delete;
        ~CommitLock();

    private:
        friend class DatabaseSession;
        explicit CommitLock(DatabaseSession* session)
            : m_session(session) {}
        QPointer<DatabaseSession> m_session;
    };
    // None while another commit holds the lock.
    std::optional<CommitLock> tryLockCommit();
    bool isCommitting() const { return m_isCommitting; }

    // Why a commit of pending edits must not start now, or none: a
    // transaction is open on the connection (the commit would join it or end
    // it), or a query tab's statement is still running. A commit refused
    // sends nothing and keeps its edits.
    std::optional<QString> commitRefusal() const;
    static const QString openTransactionMessage;
    static const QString queryRunningMessage;

    // The query tab's road for the user's own SQL: runs one statement, as
    // typed, and records it in the query log. Unlike executeQuery() it never
    // sends a statement twice and never sends one silently on a new
    // connection:
    // - a statement whose connection is lost while it runs is not sent
    //   again; the session reconnects and it fails with lostWhileRunningMessage;
    // - when the connection was replaced (any reconnect of the window) since
    //   the last statement of this road, the statement is not sent and fails
    //   with connectionReplacedMessage; the next one is sent;
    // - inside a transaction whose connection was lost, statements fail until
    //   a ROLLBACK;
    // - while a commit of pending edits runs, it is not sent.
    // Without a driver it throws DatabaseError::notConnected. Server errors
    // (a statement cancelled on the server among them) come back unchanged
    // and the connection stays as it is.
    QCoro::Task<QueryResult> executeUserQuery(QString sql);
    // True while a statement of executeUserQuery() has not ended.
    bool isRunningUserStatement() const { return m_runningUserStatements > 0; }
    static const QString lostWhileRunningMessage;
    static const QString connectionReplacedMessage;
    static const QString commitRunningMessage;

    // The driver of the last connect(); none before the first.
    std::shared_ptr<DatabaseDriver> databaseDriver() const { return m_driver; }
    // Called when the schema or the database is switched, before any
    // database work of the switch.
    void setOnDatabaseSwitch(std::function<void()> callback) { m_onDatabaseSwitch = std::move(callback); }

    // Makes a new driver, connects it and loads the catalogue.
    QCoro::Task<void> connect();
    // Closes the driver's connection and empties the table list, and the
    // schema and database lists unless preserveMetadata.
    QCoro::Task<void> disconnect(bool preserveMetadata);
    QCoro::Task<void> setActiveSchema(QString name);
    QCoro::Task<void> reloadTableList();
    // Reconnects to the database of that name.
    QCoro::Task<void> setActiveDatabase(QString name);

    // Database operations with the current schema; each reconnects and runs
    // once more when the connection was lost. Without a driver they throw
    // DatabaseError::notConnected.
    QCoro::Task<QueryResult> executeQuery(QString sql);
    QCoro::Task<QueryResult> fetchTableData(QString table, int limit, int offset, std::optional<QString> sortColumn,
                                            std::optional<SortDirection> sortDirection,
                                            std::optional<QString> whereClause);
    QCoro::Task<QList<ColumnInfo>> getTableSchema(QString table, std::optional<QString> sortColumn, bool sortAscending);
    QCoro::Task<QList<IndexInfo>> getTableIndexes(QString table, std::optional<QString> sortColumn,
                                                  bool sortAscending);
    QCoro::Task<std::optional<qint64>> estimatedRowCount(QString table);

    // The driver's answers, or fixed ones without a driver.
    DatabaseFeatures supportedFeatures() const;
    bool supportsSchemaView() const;
    QStringList getDataTypes() const;
    QStringList getIndexAlgorithms() const;
    QString formatValue(std::optional<QStringView> value, const QString& columnType) const;
    QString buildCountQuery(const QString& table, const std::optional<QString>& whereClause) const;
    std::optional<QString> buildInsertStatement(const QString& table, const QList<ColumnValue>& columns) const;
    std::optional<QString> buildUpdateStatement(const QString& table, const QList<ColumnValue>& updates,
                                                const QList<WhereCondition>& whereConditions) const;
    std::optional<QString> buildDeleteStatement(const QString& table,
                                                const QList<WhereCondition>& whereConditions) const;

Q_SIGNALS:
    void connectionChanged();
    void isConnectedChanged();
    void tablesChanged();
    void schemasChanged();
    void databasesChanged();
    void currentSchemaChanged();
    void errorMessageChanged();
    void isLoadingChanged();
    void isCommittingChanged();
    void isRunningUserStatementChanged();

private:
    void setIsConnected(bool value);
    void setTables(QStringList value);
    void setSchemas(QStringList value);
    void setDatabases(QStringList value);
    void setCurrentSchema(QString value);
    void setErrorMessage(std::optional<QString> value);
    void setFailure(const std::exception_ptr& failure);
    static QString errorDescription(const std::exception_ptr& failure);

    // Every connect, disconnect and switch starts a new generation; a
    // catalogue result of an older one is dropped.
    quint64 beginGeneration() { return ++m_generation; }
    bool isCurrent(quint64 generation) const { return generation == m_generation; }
    // The busy flag belongs to the latest operation that raised it.
    void beginLoading(quint64 generation);
    void endLoading(quint64 generation);

    QCoro::Task<void> loadMetadata(quint64 generation);
    QCoro::Task<void> loadTables(quint64 generation, std::shared_ptr<DatabaseDriver> driver, QString schema);
    QCoro::Task<void> closeDriver(bool preserveMetadata);
    void notifyDatabaseSwitch();
    std::optional<QString> schemaArgument() const { return m_currentSchema; }

    // What an operation does to a transaction the connection lost: a read
    // may run on a new connection, a statement must not, and a ROLLBACK
    // ends the lost transaction.
    enum class OperationKind { read,
                               statement,
                               rollback };

    void endCommit();
    bool isConnectionLostError(const std::exception_ptr& error, const DatabaseDriver* driver) const;
    // Raises and lowers the count of running user statements.
    class UserStatementScope;
    QCoro::Task<QueryResult> sendUserStatement(std::shared_ptr<DatabaseDriver> driver, QString sql);
    QCoro::Task<void> reconnectAfterLoss(std::shared_ptr<DatabaseDriver> driver, std::exception_ptr loss);
    QCoro::Task<void> attemptReconnect(std::shared_ptr<DatabaseDriver> driver);
    template <typename T, typename Operation>
    QCoro::Task<T> withAutoReconnect(Operation operation, OperationKind kind);

    Connection m_connection;
    bool m_isConnected = false;
    QStringList m_tables;
    QStringList m_schemas;
    QStringList m_databases;
    QString m_currentSchema = QStringLiteral("public");
    std::optional<QString> m_errorMessage;
    bool m_isLoading = false;
    bool m_isCommitting = false;
    std::shared_ptr<DatabaseDriver> m_driver;
    std::function<void()> m_onDatabaseSwitch;

    quint64 m_generation = 0;
    quint64 m_loadingGeneration = 0;
    // The driver's connection was lost inside a transaction, and no
    // ROLLBACK has been sent since: statements are refused, so none of a
    // transaction's statements runs on a new connection on its own.
    bool m_transactionLost = false;
    // Counts the connections the session's driver has made; each connect
    // and reconnect is a new one, without what was set on the old one.
    quint64 m_connectionNumber = 0;
    // The connection the last user statement was sent on; none before the first.
    std::optional<quint64> m_userStatementConnection;
    int m_runningUserStatements = 0;
};

// Runs statements through the session, reconnecting as its operations do;
// the runner keeps the session alive.
StatementRunner sessionStatementRunner(std::shared_ptr<DatabaseSession> session);
// Runs the user's statements through executeUserQuery(); keeps the session alive.
StatementRunner userStatementRunner(std::shared_ptr<DatabaseSession> session);

}  // namespace vorn
