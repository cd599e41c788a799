#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace vorn {

// What kind of failure an error is, set by whoever raises it. The session
// reads it to tell a lost connection from an ordinary failure.
enum class ErrorKind {
    unspecified,
    connection,  // the connection could not be made or is gone
    server,  // the server reported the error; `code` holds its SQLSTATE or error number
    client,  // the client library failed for a reason other than the connection
};

// The base of every error this program raises; `description()` is the text
// users see.
class VornError : public std::exception {
public:
    explicit VornError(ErrorKind kind = ErrorKind::unspecified, QString code = {});

    virtual QString description() const = 0;
    ErrorKind kind() const { return m_kind; }
    const QString& code() const { return m_code; }

    const char* what() const noexcept override;

private:
    ErrorKind m_kind;
    QString m_code;
    mutable QByteArray m_what;
};

}  // namespace vorn
