#pragma once

#include "VornError.h"

#include <optional>

namespace vorn {

// An error of the PostgreSQL client passed on as it is, so views can show the
// server's detail, hint and position. A server error carries the server's
// fields; any other carries the client's own message.
class PostgresError : public VornError {
public:
    struct ServerFields {
        std::optional<QString> message;
        std::optional<QString> detail;
        std::optional<QString> hint;
        std::optional<QString> position;
        QString sqlState;
    };

    static PostgresError serverError(ServerFields fields, ErrorKind kind = ErrorKind::server);
    static PostgresError clientError(QString message, ErrorKind kind = ErrorKind::client);

    bool isServerError() const { return m_serverFields.has_value(); }
    const std::optional<ServerFields>& serverFields() const { return m_serverFields; }
    // The server's message with its detail, hint and position, or the client's message.
    QString fullMessage() const;
    QString description() const override;

private:
    PostgresError(ErrorKind kind, QString code)
        : VornError(kind, std::move(code)) {}

    std::optional<ServerFields> m_serverFields;
    QString m_clientMessage;
};

}  // namespace vorn
