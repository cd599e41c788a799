/*
 * Builds the errors through named functions, each of which fixes the case and fills only the
 * fields that case uses. description() then picks the wording by case, putting a prefix before the
 * message or the joined validation texts.
 */
#include "DatabaseError.h"

namespace vorn {

DatabaseError::DatabaseError(Case errorCase, QString message, ErrorKind kind, QString code)
    : VornError(kind, std::move(code)), m_case(errorCase), m_message(std::move(message))
{
}

DatabaseError DatabaseError::connectionFailed(QString message, ErrorKind kind, QString code)
{
    return DatabaseError(Case::connectionFailed, std::move(message), kind, std::move(code));
}

DatabaseError DatabaseError::queryFailed(QString message, ErrorKind kind, QString code)
{
    return DatabaseError(Case::queryFailed, std::move(message), kind, std::move(code));
}

DatabaseError DatabaseError::unsupportedOperation(QString message)
{
    return DatabaseError(Case::unsupportedOperation, std::move(message), ErrorKind::unspecified, {});
}

// The message stays empty; the details live in the list, which only this function fills.
DatabaseError DatabaseError::validationFailed(QList<EditValidationError> errors)
{
    DatabaseError error(Case::validationFailed, {}, ErrorKind::unspecified, {});
    error.m_validationErrors = std::move(errors);
    return error;
}

DatabaseError DatabaseError::notConnected()
{
    // Shares its kind with the default of connectionFailed, so code that tests the kind treats
    // both as connection trouble.
    return DatabaseError(Case::notConnected, {}, ErrorKind::connection, {});
}

QString DatabaseError::description() const
{
    switch (m_case) {
    case Case::connectionFailed: return QStringLiteral("Connection failed: ") + m_message;
    case Case::queryFailed: return QStringLiteral("Query failed: ") + m_message;
    case Case::unsupportedOperation: return QStringLiteral("Unsupported operation: ") + m_message;
    case Case::validationFailed: {
        QStringList texts;
        for (const EditValidationError& error : m_validationErrors)
            texts << error.description();
        // Two errors described as "A" and "B" give "Validation failed: A; B".
        return QStringLiteral("Validation failed: ") + texts.join(QStringLiteral("; "));
    }
    case Case::notConnected: return QStringLiteral("Not connected to database");
    }
    // The switch has no default, so a compiler can warn about a case left out; this return serves
    // values outside the enum.
    return {};
}

}  // namespace vorn
