/*
 * Sorts error numbers from the MySQL client library and from the server into connection, client
 * and server failures, and words the message for each. The factories read number and text from a
 * handle and pass the number through kindOf(), which first asks whether the client library raised
 * it. statementError() and connectFailureMessage() later build their texts from the same stored
 * number and message, testing particular codes before general ones.
 */
#include "MySQLFailure.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

namespace vorn {

namespace {

bool isClientCode(unsigned int code)
{
    // Both ranges include their ends. A number outside them counts as the server's, so 5999 is a
    // client code and 4031 is not.
    return (code >= CR_MIN_ERROR && code <= CR_MAX_ERROR) || (code >= 5000 && code <= 5999);
}

// The connection was there and is gone.
bool isLostConnection(unsigned int code)
{
    switch (code) {
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_SERVER_LOST_EXTENDED:
    case CR_ERR_NET_READ:
    case CR_ERR_NET_WRITE:
        return true;
    default:
        return false;
    }
}

// The connection could not be made: socket, name lookup, refusal or TLS.
bool isNetworkFailure(unsigned int code)
{
    switch (code) {
    case CR_SOCKET_CREATE_ERROR:
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR:
    case CR_IPSOCK_ERROR:
    case CR_UNKNOWN_HOST:
    case CR_TCP_CONNECTION:
    case CR_SSL_CONNECTION_ERROR:
        return true;
    default:
        return false;
    }
}

// Server errors that end the session: killed, shut down, aborted.
bool isServerDisconnect(unsigned int code, bool mysqlServer)
{
    // Kept out of the switch because it counts only for MySQL: with mysqlServer false, 4031 stays
    // an ordinary server error and the session is not taken as ended.
    constexpr unsigned int mysqlClientInteractionTimeout = 4031;
    switch (code) {
    case ER_SERVER_SHUTDOWN:
    case ER_ABORTING_CONNECTION:
    case ER_NEW_ABORTING_CONNECTION:
    case ER_CONNECTION_KILLED:
        return true;
    default:
        return mysqlServer && code == mysqlClientInteractionTimeout;
    }
}

constexpr unsigned int syntaxError = ER_PARSE_ERROR;
constexpr unsigned int duplicateEntry = ER_DUP_ENTRY;

}  // namespace

MySQLFailure::MySQLFailure(unsigned int code, QString message, ErrorKind kind)
    : m_code(code), m_message(std::move(message)), m_kind(kind)
{
}

MySQLFailure MySQLFailure::fromConnection(MYSQL* mysql, bool mysqlServer)
{
    // The text is copied into a QString because the library's buffer belongs to the handle, and a
    // later call on it may overwrite it.
    const unsigned int code = mysql_errno(mysql);
    return MySQLFailure(code, QString::fromUtf8(mysql_error(mysql)), kindOf(code, mysqlServer));
}

MySQLFailure MySQLFailure::fromStatement(MYSQL_STMT* statement, bool mysqlServer)
{
    const unsigned int code = mysql_stmt_errno(statement);
    return MySQLFailure(code, QString::fromUtf8(mysql_stmt_error(statement)), kindOf(code, mysqlServer));
}

MySQLFailure MySQLFailure::closing()
{
    // Carries a lost-connection code, so statementError() answers "Connection closed." for it; the
    // text given here shows only through message() and what().
    return MySQLFailure(CR_SERVER_GONE_ERROR, QStringLiteral("The connection is closing"), ErrorKind::connection);
}

ErrorKind MySQLFailure::kindOf(unsigned int code, bool mysqlServer)
{
    if (isClientCode(code))
        return isLostConnection(code) || isNetworkFailure(code) ? ErrorKind::connection : ErrorKind::client;
    return isServerDisconnect(code, mysqlServer) ? ErrorKind::connection : ErrorKind::server;
}

bool MySQLFailure::isServerError() const
{
    // Goes by the number and not by m_kind: a killed session has the kind connection but is still
    // a server error, so statementError() quotes the server's text for it.
    return !isClientCode(m_code);
}

MySQLError MySQLFailure::statementError() const
{
    const QString code = QString::number(m_code);
    if (isServerError()) {
        if (m_code == syntaxError)
            return MySQLError(QStringLiteral("Invalid syntax: ") + m_message, m_kind, code);
        if (m_code == duplicateEntry)
            return MySQLError(QStringLiteral("Duplicate entry: ") + m_message, m_kind, code);
        return MySQLError(QStringLiteral("Server error: ") + m_message, m_kind, code);
    }
    // A broken TLS stream in the middle of a statement is a lost connection too.
    if (isLostConnection(m_code) || m_code == CR_SSL_CONNECTION_ERROR)
        return MySQLError(QStringLiteral("Connection closed."), ErrorKind::connection, code);
    return MySQLError(m_message, m_kind, code);
}

QString MySQLFailure::connectFailureMessage() const
{
    // The library's own message may name the method the server switched
    // away from, so it is not quoted.
    if (m_code == CR_PLUGIN_NOT_ALLOWED)
        return QStringLiteral("The server asked for the password by an authentication method that sends it "
                              "readable (mysql_clear_password, dialog or sha256_password), which is refused on a "
                              "connection without TLS. Connect with TLS to use it.");
    if (isServerError())
        return QStringLiteral("Server error: ") + m_message;
    if (isLostConnection(m_code))
        return QStringLiteral("Connection closed unexpectedly");
    if (isNetworkFailure(m_code))
        return m_message;
    return QStringLiteral("Connection error: ") + MySQLError(m_message, m_kind).description();
}

const char* MySQLFailure::what() const noexcept
{
    // The bytes are kept in the object because the returned pointer must outlast this call. It is
    // valid as long as the failure itself.
    if (m_what.isEmpty())
        m_what = m_message.toUtf8();
    return m_what.constData();
}

}  // namespace vorn
