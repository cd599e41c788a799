/*
 * Builds errors either from server fields or from a client message. Whether m_serverFields is set
 * decides which source both text methods read.
 */
#include "PostgresError.h"

namespace vorn {

PostgresError PostgresError::serverError(ServerFields fields, ErrorKind kind)
{
    // Copies the SQLSTATE into the base class before the next line moves the fields away.
    PostgresError error(kind, fields.sqlState);
    error.m_serverFields = std::move(fields);
    return error;
}

PostgresError PostgresError::clientError(QString message, ErrorKind kind)
{
    PostgresError error(kind, {});
    error.m_clientMessage = std::move(message);
    return error;
}

QString PostgresError::fullMessage() const
{
    if (!m_serverFields)
        return m_clientMessage;
    const ServerFields& fields = *m_serverFields;
    // The fallback is for an absent message only; one that is present but empty stays empty.
    QString text = fields.message.value_or(QStringLiteral("Unknown PostgreSQL error"));
    // Each part that is present follows a blank line, so a message with only a hint reads
    // "message", a blank line, then "Hint: ...".
    if (fields.detail)
        text += QStringLiteral("\n\nDetail: ") + *fields.detail;
    if (fields.hint)
        text += QStringLiteral("\n\nHint: ") + *fields.hint;
    if (fields.position)
        text += QStringLiteral("\n\nPosition: ") + *fields.position;
    return text;
}

// The short form: it leaves out detail, hint and position.
QString PostgresError::description() const
{
    if (m_serverFields)
        return m_serverFields->message.value_or(QStringLiteral("Unknown PostgreSQL error"));
    return m_clientMessage;
}

}  // namespace vorn
