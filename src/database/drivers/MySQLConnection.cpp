#include "MySQLConnection.h"

#include "MySQLFailure.h"
#include "TcpKeepalive.h"

#include <QString>
#include <errmsg.h>
#include <mysql.h>
#include <limits>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace vorn {

namespace {

constexpr unsigned int connectTimeoutSeconds = 10;

// Without TLS, only the authentication methods that never send the password
// in a form anyone on the way could read or decrypt: mysql_clear_password
// and dialog send it as it is, sha256_password under a key the server hands
// out. caching_sha2_password's full authentication would need the server's
// RSA key, which is not fetched, so it fails rather than send the password.
constexpr char plainConnectionAuthentication[] = "mysql_native_password,client_ed25519,caching_sha2_password";

void initialiseLibraryOnce()
{
    // mysql_init() is only thread-safe once the library is initialised.
    static std::once_flag once;
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

const char* orNull(const QByteArray& text)
{
    return text.isEmpty() ? nullptr : text.constData();
}

// The protocol's own name of a column type code.
QString protocolTypeName(enum_field_types type)
{
    static const char* const lowTypes[] = {
        "DECIMAL", "TINY", "SHORT", "LONG", "FLOAT", "DOUBLE", "NULL", "TIMESTAMP", "LONGLONG", "INT24",
        "DATE", "TIME", "DATETIME", "YEAR", "NEWDATE", "VARCHAR", "BIT", "TIMESTAMP2", "DATETIME2", "TIME2"};
    static const char* const highTypes[] = {"JSON", "NEWDECIMAL", "ENUM", "SET", "TINY_BLOB", "MEDIUM_BLOB",
                                            "LONG_BLOB", "BLOB", "VAR_STRING", "STRING", "GEOMETRY"};
    const int code = int(type);
    if (code >= 0 && code <= 19)
        return QStringLiteral("MYSQL_TYPE_") + QLatin1String(lowTypes[code]);
    if (code >= 245 && code <= 255)
        return QStringLiteral("MYSQL_TYPE_") + QLatin1String(highTypes[code - 245]);
    return QStringLiteral("MYSQL_TYPE_UNKNOWN (%1)").arg(code);
}

QList<ColumnInfo> describeColumns(const MYSQL_FIELD* fields, unsigned int count)
{
    QList<ColumnInfo> columns;
    columns.reserve(count);
    for (unsigned int i = 0; i < count; ++i) {
        ColumnInfo column;
        column.name = QString::fromUtf8(fields[i].name, fields[i].name_length);
        column.type = protocolTypeName(fields[i].type);
        column.fieldType = ColumnInfo::detectFieldType(column.type, std::nullopt);
        columns.append(std::move(column));
    }
    return columns;
}

// The text protocol sends BIT values as raw big-endian bytes; show the number.
QString bitValueText(const char* data, unsigned long length)
{
    quint64 value = 0;
    for (unsigned long i = 0; i < length; ++i)
        value = (value << 8) | quint64(static_cast<unsigned char>(data[i]));
    return QString::number(value);
}

struct ResultRows {
    MYSQL_RES* rows;
    ~ResultRows() { mysql_free_result(rows); }
};

struct PreparedStatement {
    MYSQL_STMT* statement;
    ~PreparedStatement() { mysql_stmt_close(statement); }
};

}  // namespace

// Holds the handle for one statement: the worker is busy meanwhile, and a
// statement that was queued before a disconnect does not start.
class MySQLConnection::Use {
public:
    explicit Use(MySQLConnection& connection)
        : m_connection(connection), m_lock(connection.m_useMutex)
    {
        m_connection.m_busy = true;
        if (m_connection.m_closing || !m_connection.m_mysql) {
            m_connection.m_busy = false;
            throw MySQLFailure::closing();
        }
    }
    ~Use() { m_connection.m_busy = false; }

private:
    MySQLConnection& m_connection;
    std::lock_guard<std::mutex> m_lock;
};

MySQLConnection::MySQLConnection(MYSQL* mysql)
    : m_mysql(mysql)
{
}

MySQLConnection::~MySQLConnection()
{
    if (m_mysql)
        mysql_close(m_mysql);
}

std::shared_ptr<MySQLConnection> MySQLConnection::open(const MySQLConnectionParams& params)
{
    switch (params.sslMode) {
    case SSLMode::disable:
        return openOnce(params, false);
    case SSLMode::prefer:
        try {
            return openOnce(params, true);
        } catch (const MySQLFailure& failure) {
            if (!failure.serverOffersNoTls)
                throw;
        }
        return openOnce(params, false);
    case SSLMode::require:
    case SSLMode::verifyCA:
    case SSLMode::verifyFull:
        break;
    }
    return openOnce(params, true);
}

std::shared_ptr<MySQLConnection> MySQLConnection::openOnce(const MySQLConnectionParams& params, bool useTls)
{
    initialiseLibraryOnce();
    MYSQL* mysql = mysql_init(nullptr);
    if (!mysql)
        throw MySQLFailure(CR_OUT_OF_MEMORY, QStringLiteral("Out of memory"), ErrorKind::client);
    std::shared_ptr<MySQLConnection> connection(new MySQLConnection(mysql));

    // TCP even for "localhost": the port is always given.
    const unsigned int protocol = MYSQL_PROTOCOL_TCP;
    const unsigned int timeout = connectTimeoutSeconds;
    const unsigned int noLocalFiles = 0;
    const my_bool off = 0;
    const my_bool on = 1;
    mysql_optionsv(mysql, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_optionsv(mysql, MYSQL_OPT_RECONNECT, &off);
    mysql_optionsv(mysql, MYSQL_OPT_LOCAL_INFILE, &noLocalFiles);
    mysql_optionsv(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (params.ioTimeoutSeconds > 0) {
        mysql_optionsv(mysql, MYSQL_OPT_READ_TIMEOUT, &params.ioTimeoutSeconds);
        mysql_optionsv(mysql, MYSQL_OPT_WRITE_TIMEOUT, &params.ioTimeoutSeconds);
    }
    if (useTls) {
        // Verify the chain against our roots and the server's name; never
        // fall back to plain text on our own.
        mysql_optionsv(mysql, MYSQL_OPT_SSL_CA, params.trustedRootsFile.constData());
        mysql_optionsv(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
        mysql_optionsv(mysql, MYSQL_OPT_SSL_ENFORCE, &on);
    } else {
        mysql_optionsv(mysql, MARIADB_OPT_RESTRICTED_AUTH, plainConnectionAuthentication);
    }

    // Matched rather than changed rows, so an UPDATE that finds its row but
    // writes the same values still counts it. No multi-statement texts.
    const unsigned long clientFlags = CLIENT_FOUND_ROWS;
    if (!mysql_real_connect(mysql, orNull(params.host), params.username.constData(), params.password.constData(),
                            orNull(params.database), params.port, nullptr, clientFlags)) {
        MySQLFailure failure = MySQLFailure::fromConnection(mysql, false);
        if (useTls && failure.code() == CR_SSL_CONNECTION_ERROR) {
            unsigned long capabilities = 0;
            mariadb_get_infov(mysql, MARIADB_CONNECTION_SERVER_CAPABILITIES, &capabilities);
            failure.serverOffersNoTls = capabilities != 0 && !(capabilities & CLIENT_SSL);
        }
        throw failure;
    }
    connection->m_socket = int(mysql_get_socket(mysql));
    TcpKeepalive::enable(connection->m_socket);
    connection->m_threadId = mysql_thread_id(mysql);
    connection->m_isMariaDB = mariadb_connection(mysql);
    connection->m_serverVersion = mysql_get_server_version(mysql);
    connection->rememberStatus();
    return connection;
}

QueryResult MySQLConnection::query(const QByteArray& sql)
{
    Use use(*this);
    QueryResult result;
    if (mysql_real_query(m_mysql, sql.constData(), (unsigned long)sql.size()) != 0)
        fail();
    if (mysql_field_count(m_mysql) == 0) {
        const my_ulonglong affected = mysql_affected_rows(m_mysql);
        if (affected != (my_ulonglong)-1)
            result.affectedRows = qint64(affected);
    } else {
        MYSQL_RES* rows = mysql_use_result(m_mysql);
        if (!rows)
            fail();
        ResultRows guard{rows};
        readRows(rows, result);
    }
    discardFurtherResults();
    rememberStatus();
    return result;
}

void MySQLConnection::readRows(MYSQL_RES* rows, QueryResult& result)
{
    const unsigned int count = mysql_num_fields(rows);
    const MYSQL_FIELD* fields = mysql_fetch_fields(rows);
    while (MYSQL_ROW row = mysql_fetch_row(rows)) {
        // A result without rows has no columns.
        if (result.columns.isEmpty())
            result.columns = describeColumns(fields, count);
        const unsigned long* lengths = mysql_fetch_lengths(rows);
        for (unsigned int i = 0; i < count; ++i) {
            if (!row[i])
                result.appendNullCell();
            else if (fields[i].type == MYSQL_TYPE_BIT)
                result.appendCell(bitValueText(row[i], lengths[i]));
            else
                result.appendUtf8Cell(row[i], qsizetype(lengths[i]));
        }
        result.endRow();
    }
    if (mysql_errno(m_mysql) != 0)
        fail();
    result.squeeze();
}

// A CALL can answer with several results; only the first is shown, the rest
// must still be read before the connection takes the next command.
void MySQLConnection::discardFurtherResults()
{
    while (mysql_more_results(m_mysql)) {
        if (mysql_next_result(m_mysql) > 0)
            fail();
        if (MYSQL_RES* rows = mysql_use_result(m_mysql))
            mysql_free_result(rows);
    }
}

std::optional<qint64> MySQLConnection::queryInteger(const QByteArray& sql, const QByteArrayList& parameters)
{
    Use use(*this);
    MYSQL_STMT* statement = mysql_stmt_init(m_mysql);
    if (!statement)
        fail();
    PreparedStatement guard{statement};
    if (mysql_stmt_prepare(statement, sql.constData(), (unsigned long)sql.size()) != 0)
        failStatement(statement);

    std::vector<MYSQL_BIND> binds(size_t(parameters.size()));
    std::vector<unsigned long> lengths(size_t(parameters.size()));
    for (size_t i = 0; i < binds.size(); ++i) {
        const QByteArray& parameter = parameters[qsizetype(i)];
        lengths[i] = (unsigned long)parameter.size();
        binds[i] = MYSQL_BIND{};
        binds[i].buffer_type = MYSQL_TYPE_STRING;
        binds[i].buffer = const_cast<char*>(parameter.constData());
        binds[i].buffer_length = lengths[i];
        binds[i].length = &lengths[i];
    }
    if (mysql_stmt_bind_param(statement, binds.data()) != 0 || mysql_stmt_execute(statement) != 0)
        failStatement(statement);

    std::optional<qint64> answer;
    if (mysql_stmt_field_count(statement) > 0) {
        unsigned long long value = 0;
        my_bool isNull = 0;
        MYSQL_BIND column{};
        column.buffer_type = MYSQL_TYPE_LONGLONG;
        column.buffer = &value;
        column.is_unsigned = 1;
        column.is_null = &isNull;
        if (mysql_stmt_bind_result(statement, &column) != 0)
            failStatement(statement);
        const int fetched = mysql_stmt_fetch(statement);
        if (fetched == 1)
            failStatement(statement);
        if (fetched != MYSQL_NO_DATA && !isNull && value <= quint64(std::numeric_limits<qint64>::max()))
            answer = qint64(value);
        mysql_stmt_free_result(statement);
    }
    rememberStatus();
    return answer;
}

void MySQLConnection::close()
{
    std::lock_guard lock(m_useMutex);
    m_open = false;
    if (!m_mysql)
        return;
    {
        std::lock_guard socketLock(m_socketMutex);
        m_socket = -1;
    }
    mysql_close(m_mysql);
    m_mysql = nullptr;
}

void MySQLConnection::cutOff()
{
    std::lock_guard lock(m_socketMutex);
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
}

void MySQLConnection::killQuery(const MySQLConnectionParams& params, unsigned long threadId)
{
    // Its own waits are bounded, so it ends even when the server stopped answering.
    MySQLConnectionParams killerParams = params;
    killerParams.ioTimeoutSeconds = connectTimeoutSeconds;
    std::shared_ptr<MySQLConnection> killer = open(killerParams);
    killer->query("KILL QUERY " + QByteArray::number(quint64(threadId)));
    killer->close();
}

bool MySQLConnection::isInTransaction() const
{
    return m_serverStatus & SERVER_STATUS_IN_TRANS;
}

bool MySQLConnection::backslashesEscape() const
{
    return !(m_serverStatus & SERVER_STATUS_NO_BACKSLASH_ESCAPES);
}

bool MySQLConnection::isAlive() const
{
    if (!m_open)
        return false;
    std::unique_lock lock(m_useMutex, std::try_to_lock);
    // A running statement finds out about a loss itself.
    if (!lock.owns_lock() || m_socket < 0)
        return m_open;
    // An idle connection receives nothing unasked: anything readable is the
    // server's farewell or the end of the stream.
    pollfd socket{m_socket, POLLIN, 0};
    if (::poll(&socket, 1, 0) > 0)
        m_open = false;
    return m_open;
}

void MySQLConnection::rememberStatus()
{
    unsigned int status = 0;
    mariadb_get_infov(m_mysql, MARIADB_CONNECTION_SERVER_STATUS, &status);
    m_serverStatus = status;
}

void MySQLConnection::fail()
{
    raise(MySQLFailure::fromConnection(m_mysql, !m_isMariaDB));
}

void MySQLConnection::failStatement(MYSQL_STMT* statement)
{
    raise(MySQLFailure::fromStatement(statement, !m_isMariaDB));
}

void MySQLConnection::raise(const MySQLFailure& failure)
{
    if (failure.kind() == ErrorKind::connection)
        m_open = false;
    throw failure;
}

}  // namespace vorn
