/*
 * Stores the client's message and adds the prefix only in description(), so message() stays bare.
 */
#include "MySQLError.h"

namespace vorn {

MySQLError::MySQLError(QString message, ErrorKind kind, QString code)
    : VornError(kind, std::move(code)), m_message(std::move(message))
{
}

QString MySQLError::description() const
{
    return QStringLiteral("MySQL error: ") + m_message;
}

}  // namespace vorn
