#include "PostgresConnection.h"

#include "PostgresResultBuilder.h"
#include "PostgresTlsProbe.h"
#include "TcpKeepalive.h"
#include "database/DatabaseError.h"
#include "database/PostgresError.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringList>
#include <chrono>
#include <cstring>
#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace vorn {

namespace {

using Clock = std::chrono::steady_clock;

// The session settings the cell texts rely on: timestamps in UTC and ISO
// form, floating-point numbers in their exact shortest form, bytea in hex;
// and backslashes in text literals read as themselves, whatever the role or
// database sets.
constexpr char sessionOptions[] = "-c TimeZone=UTC -c DateStyle=ISO -c extra_float_digits=3 -c bytea_output=hex"
                                  " -c standard_conforming_strings=on";

// A file name below /dev/null, which is no directory: it can never exist.
// libpq skips empty values and then looks in ~/.pgpass and ~/.postgresql/.
constexpr char absentFile[] = "/dev/null/absent";

// Every keyword that decides where and how libpq connects, given explicitly
// so that no PG* environment variable, service file or file in the home
// folder can change it.
class ConnectionKeywords {
public:
    ConnectionKeywords(const PostgresConnectionSettings& settings, const char* sslMode)
    {
        add("host", settings.host.toUtf8());
        add("port", QByteArray::number(settings.port));
        add("dbname", settings.database.toUtf8());
        add("user", settings.user.toUtf8());
        // libpq skips empty values, so an empty password is simply not given.
        if (!settings.password.isEmpty())
            add("password", settings.password.toUtf8());
        add("sslmode", sslMode);
        add("sslrootcert", settings.trustedRootsFile.toUtf8());
        add("passfile", absentFile);
        add("sslcert", absentFile);
        add("sslkey", absentFile);
        add("sslcrl", absentFile);
        add("sslcrldir", absentFile);
        add("sslsni", "1");
        add("ssl_min_protocol_version", "TLSv1.2");
        add("gssencmode", "disable");
        add("channel_binding", "prefer");
        add("target_session_attrs", "any");
        add("connect_timeout", QByteArray::number(settings.connectTimeoutSeconds));
        add("keepalives", "1");
        add("keepalives_idle", QByteArray::number(TcpKeepalive::idleSeconds));
        add("keepalives_interval", QByteArray::number(TcpKeepalive::intervalSeconds));
        add("keepalives_count", QByteArray::number(TcpKeepalive::probeCount));
        add("client_encoding", "UTF8");
        add("application_name", "Vorn");
        add("options", sessionOptions);
        m_keys.push_back(nullptr);
        m_values.push_back(nullptr);
    }
    const char* const* keys() const { return m_keys.data(); }
    const char* const* values() const { return m_values.data(); }

private:
    void add(const char* key, QByteArray value)
    {
        m_storage.push_back(std::move(value));
        m_keys.push_back(key);
        m_values.push_back(m_storage.back().constData());
    }

    // The values point into these arrays' heap data, which stays put when the vector grows.
    std::vector<QByteArray> m_storage;
    std::vector<const char*> m_keys;
    std::vector<const char*> m_values;
};

struct ConnectAttempt {
    PGconn* connection = nullptr;
    // The network connection to the server was made (what failed came later).
    bool reachedServer = false;
    QString error;
};

bool hasReachedServer(ConnStatusType status)
{
    return status != CONNECTION_BAD && status != CONNECTION_STARTED && status != CONNECTION_NEEDED;
}

bool waitForSocket(int socket, PostgresPollingStatusType direction, Clock::time_point deadline)
{
    for (;;) {
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (remaining <= 0)
            return false;
        pollfd entry{socket, short(direction == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int ready = ::poll(&entry, 1, int(remaining));
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}

QString libpqMessage(const char* message)
{
    return QString::fromUtf8(message).trimmed();
}

// Connects step by step so a failure can be told apart by how far it got.
ConnectAttempt connectOnce(const PostgresConnectionSettings& settings, const char* sslMode)
{
    ConnectAttempt attempt;
    PGconn* connection = nullptr;
    {
        const ConnectionKeywords keywords(settings, sslMode);
        connection = PQconnectStartParams(keywords.keys(), keywords.values(), 0);
    }
    if (!connection) {
        attempt.error = QStringLiteral("out of memory");
        return attempt;
    }
    const auto deadline = Clock::now() + std::chrono::seconds(settings.connectTimeoutSeconds);
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    attempt.reachedServer = hasReachedServer(PQstatus(connection));
    while (PQstatus(connection) != CONNECTION_BAD && polling != PGRES_POLLING_FAILED) {
        if (polling == PGRES_POLLING_OK) {
            attempt.connection = connection;
            return attempt;
        }
        if (PQsocket(connection) < 0)
            break;
        if (!waitForSocket(PQsocket(connection), polling, deadline)) {
            attempt.error = QStringLiteral("timeout expired");
            break;
        }
        polling = PQconnectPoll(connection);
        attempt.reachedServer = attempt.reachedServer || hasReachedServer(PQstatus(connection));
    }
    if (attempt.error.isEmpty())
        attempt.error = libpqMessage(PQerrorMessage(connection));
    PQfinish(connection);
    return attempt;
}

// libpq writes a server's error while connecting as "<where>: <SEVERITY>:  <message>"
// on one line (the server's detail and hint follow on lines of their own).
std::optional<QString> serverMessage(const QString& libpqError)
{
    const QStringList lines = libpqError.split(QLatin1Char('\n'));
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const qsizetype fieldStart = line->indexOf(QLatin1String(":  "));
        if (fieldStart <= 0 || line->lastIndexOf(QLatin1String(": "), fieldStart - 1) < 0)
            continue;
        return line->mid(fieldStart + 3).trimmed();
    }
    return std::nullopt;
}

QString connectFailureMessage(const PostgresConnectionSettings& settings, const ConnectAttempt& attempt)
{
    if (!attempt.reachedServer)
        return QStringLiteral("Could not connect to server at ") + settings.host + QLatin1Char(':')
            + QString::number(settings.port) + QStringLiteral(". Make sure PostgreSQL is running.");
    return serverMessage(attempt.error).value_or(attempt.error);
}

// The server ends the session (class 08, or shut down or terminated: 57P01 to 57P03).
bool isConnectionState(const QByteArray& sqlState)
{
    return sqlState.startsWith("08") || sqlState == "57P01" || sqlState == "57P02" || sqlState == "57P03";
}

std::optional<QString> errorField(const PGresult* result, int field)
{
    const char* value = PQresultErrorField(result, field);
    if (!value)
        return std::nullopt;
    return QString::fromUtf8(value);
}

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using ResultHandle = std::unique_ptr<PGresult, ResultDeleter>;

PostgresError clientError(PGconn* connection, const char* message)
{
    const ErrorKind kind = PQstatus(connection) == CONNECTION_BAD ? ErrorKind::connection : ErrorKind::client;
    return PostgresError::clientError(libpqMessage(message), kind);
}

PostgresError statementError(PGconn* connection, const PGresult* result)
{
    const char* sqlState = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    if (!sqlState)
        return clientError(connection, PQresultErrorMessage(result));
    PostgresError::ServerFields fields;
    fields.message = errorField(result, PG_DIAG_MESSAGE_PRIMARY);
    fields.detail = errorField(result, PG_DIAG_MESSAGE_DETAIL);
    fields.hint = errorField(result, PG_DIAG_MESSAGE_HINT);
    fields.position = errorField(result, PG_DIAG_STATEMENT_POSITION);
    fields.sqlState = QString::fromLatin1(sqlState);
    return PostgresError::serverError(std::move(fields),
                                      isConnectionState(sqlState) ? ErrorKind::connection : ErrorKind::server);
}

void discardCopyData(PGconn* connection)
{
    char* buffer = nullptr;
    while (PQgetCopyData(connection, &buffer, 0) > 0)
        PQfreemem(buffer);
}

// COMMIT or END, after any blanks and comments.
bool isCommit(const QByteArray& sql)
{
    static const QRegularExpression commit(
        QStringLiteral("^(?:\\s+|--[^\\n]*(?:\\n|$)|/\\*.*?\\*/)*(?:COMMIT|END)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return commit.match(QString::fromUtf8(sql)).hasMatch();
}

// In a transaction where a statement failed, the server answers COMMIT
// without an error, by rolling back.
bool commitRolledBack(const QByteArray& sql, const PGresult* result)
{
    return std::strcmp(PQcmdStatus(const_cast<PGresult*>(result)), "ROLLBACK") == 0 && isCommit(sql);
}

class BusyScope {
public:
    explicit BusyScope(std::atomic<bool>& busy)
        : m_busy(busy) { m_busy = true; }
    ~BusyScope() { m_busy = false; }

private:
    std::atomic<bool>& m_busy;
};

}  // namespace

PostgresConnection::~PostgresConnection()
{
    if (m_connection)
        PQfinish(m_connection);
}

void PostgresConnection::open(const PostgresConnectionSettings& settings)
{
    ConnectAttempt attempt = connectOnce(settings, settings.sslMode == SSLMode::disable ? "disable" : "verify-full");
    // "Prefer" goes on in plain text only when the server itself says it has
    // no TLS; a certificate that does not verify is never a reason to.
    if (!attempt.connection && settings.sslMode == SSLMode::prefer && attempt.reachedServer
        && !serverMessage(attempt.error)
        && PostgresTlsProbe::serverRefusesTls(settings.host, settings.port,
                                              std::chrono::seconds(settings.connectTimeoutSeconds)))
        attempt = connectOnce(settings, "disable");
    if (!attempt.connection)
        throw DatabaseError::connectionFailed(connectFailureMessage(settings, attempt));

    m_connection = attempt.connection;
    // Server notices ("table does not exist, skipping") are not for the terminal.
    PQsetNoticeProcessor(
        m_connection, [](void*, const char*) {}, nullptr);
    {
        std::lock_guard lock(m_cancelMutex);
        m_cancel = std::shared_ptr<PGcancel>(PQgetCancel(m_connection), PQfreeCancel);
    }
    {
        std::lock_guard lock(m_socketMutex);
        m_socket = PQsocket(m_connection);
    }
    updateState();
}

QueryResult PostgresConnection::execute(const QByteArray& sql, const QList<QByteArray>& parameters)
{
    // Busy before the closing test, so beginClose() either stops this
    // statement before it starts or sees it running and cancels it.
    BusyScope busy(m_busy);
    if (m_closing || !m_connection)
        throw DatabaseError::notConnected();

    QElapsedTimer timer;
    timer.start();
    std::vector<const char*> values;
    values.reserve(size_t(parameters.size()));
    for (const QByteArray& parameter : parameters)
        values.push_back(parameter.constData());
    if (!PQsendQueryParams(m_connection, sql.constData(), int(values.size()), nullptr, values.data(), nullptr,
                           nullptr, 0)) {
        updateState();
        throw clientError(m_connection, PQerrorMessage(m_connection));
    }
    PQsetSingleRowMode(m_connection);

    PostgresResultBuilder builder;
    ResultHandle firstError;
    bool rolledBack = false;
    while (PGresult* next = PQgetResult(m_connection)) {
        ResultHandle result(next);
        switch (PQresultStatus(next)) {
        case PGRES_SINGLE_TUPLE:
            if (!firstError)
                builder.addRows(next);
            break;
        case PGRES_TUPLES_OK:
        case PGRES_COMMAND_OK:
            if (!firstError) {
                builder.addRows(next);
                builder.finish(next);
                rolledBack = rolledBack || commitRolledBack(sql, next);
            }
            break;
        case PGRES_COPY_OUT: discardCopyData(m_connection); break;
        case PGRES_COPY_IN: PQputCopyEnd(m_connection, "COPY FROM STDIN is not supported"); break;
        case PGRES_FATAL_ERROR:
        case PGRES_NONFATAL_ERROR:
        case PGRES_BAD_RESPONSE:
            if (!firstError)
                firstError = std::move(result);
            break;
        default: break;
        }
    }
    updateState();
    if (firstError)
        throw statementError(m_connection, firstError.get());
    if (rolledBack)
        throw DatabaseError::queryFailed(
            QStringLiteral("The transaction was rolled back, not committed: a statement in it had failed."),
            ErrorKind::server);
    return builder.take(double(timer.nsecsElapsed()) / 1e9);
}

void PostgresConnection::close()
{
    {
        std::lock_guard lock(m_cancelMutex);
        m_cancel.reset();
    }
    {
        std::lock_guard lock(m_socketMutex);
        m_socket = -1;
    }
    if (m_connection)
        PQfinish(m_connection);
    m_connection = nullptr;
    m_open = false;
}

void PostgresConnection::beginClose()
{
    m_closing = true;
    if (!m_busy)
        return;
    std::shared_ptr<PGcancel> cancel;
    {
        std::lock_guard lock(m_cancelMutex);
        cancel = m_cancel;
    }
    if (!cancel)
        return;
    // The cancel request opens a connection of its own and waits, without a
    // time limit, for the server to answer it: on a thread of its own, so
    // neither the caller nor a thread pool that is waited for at exit waits
    // on a server that stopped answering.
    std::thread([cancel] {
        char error[256];
        PQcancel(cancel.get(), error, int(sizeof error));
    }).detach();
}

void PostgresConnection::cutOff()
{
    std::lock_guard lock(m_socketMutex);
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
}

void PostgresConnection::updateState()
{
    m_open = PQstatus(m_connection) == CONNECTION_OK;
    // The server reports every change of the setting, a user's SET included.
    if (const char* standardStrings = PQparameterStatus(m_connection, "standard_conforming_strings"))
        m_backslashesEscape = qstrcmp(standardStrings, "off") == 0;
    switch (PQtransactionStatus(m_connection)) {
    case PQTRANS_IDLE: m_inTransaction = false; break;
    case PQTRANS_INTRANS:
    case PQTRANS_INERROR: m_inTransaction = true; break;
    default: break;  // unknown once the connection is lost: keep the last answer
    }
}

}  // namespace vorn
