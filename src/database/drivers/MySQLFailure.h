#pragma once

#include "database/MySQLError.h"
#include "database/VornError.h"

#include <QString>
#include <exception>

typedef struct st_mysql MYSQL;
typedef struct st_mysql_stmt MYSQL_STMT;

namespace vorn {

// A failure of the MySQL client library as it happened on the worker thread:
// the error number, the library's or server's own message and what kind of
// failure it is. The driver turns it into the texts users see.
class MySQLFailure : public std::exception {
public:
    MySQLFailure(unsigned int code, QString message, ErrorKind kind);

    // The last error of a connection or statement handle. `mysqlServer` is true
    // when the server is MySQL rather than MariaDB (their error numbers differ).
    static MySQLFailure fromConnection(MYSQL* mysql, bool mysqlServer);
    static MySQLFailure fromStatement(MYSQL_STMT* statement, bool mysqlServer);
    // A statement refused because the driver is closing its connection.
    static MySQLFailure closing();

    unsigned int code() const { return m_code; }
    const QString& message() const { return m_message; }
    ErrorKind kind() const { return m_kind; }
    bool isServerError() const;

    // The error of a failed statement: "MySQL error: " and the cause.
    MySQLError statementError() const;
    // The message of a failed connect, after "Connection failed: ".
    QString connectFailureMessage() const;

    const char* what() const noexcept override;

    // Set when a connect asked for TLS and the server offers none.
    bool serverOffersNoTls = false;

private:
    static ErrorKind kindOf(unsigned int code, bool mysqlServer);

    unsigned int m_code;
    QString m_message;
    ErrorKind m_kind;
    mutable QByteArray m_what;
};

}  // namespace vorn
