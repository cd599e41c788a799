/*
 * Wraps the failure of one commit statement so that callers see the kind and code of the original
 * error, together with how far the commit had got. The constructor reads kind and code out of the
 * captured exception and keeps the exception itself, from which description() later builds its
 * text.
 */
#include "EditCommitError.h"

#include "database/DatabaseErrorMessage.h"

namespace vorn {

namespace {

// The error kind and code of the statement's error, so that callers can tell
// a lost connection from a failing statement.
ErrorKind kindOf(const std::exception_ptr& cause)
{
    // An exception_ptr can only be inspected by rethrowing it, so the cause must not be null. A
    // cause that is no VornError gives the unspecified kind here and an empty code in codeOf().
    try {
        std::rethrow_exception(cause);
    } catch (const VornError& error) {
        return error.kind();
    } catch (...) {
        return ErrorKind::unspecified;
    }
}

QString codeOf(const std::exception_ptr& cause)
{
    try {
        std::rethrow_exception(cause);
    } catch (const VornError& error) {
        return error.code();
    } catch (...) {
        return {};
    }
}

}  // namespace

// The base class is initialised before the members, so kindOf() and codeOf() still see the cause
// before it is moved into m_cause.
EditCommitError::EditCommitError(QString statement, std::exception_ptr cause, int appliedChanges,
                                 QStringList partlyAppliedStatements)
    : VornError(kindOf(cause), codeOf(cause))
    , m_statement(std::move(statement))
    , m_cause(std::move(cause))
    , m_appliedChanges(appliedChanges)
    , m_partlyApplied(std::move(partlyAppliedStatements))
{
}

QString EditCommitError::description() const
{
    QString text = databaseErrorMessage(m_cause);
    // Zero adds no line; 1 gives "1 change was applied", 3 gives "3 changes were applied".
    if (m_appliedChanges > 0)
        text += QLatin1Char('\n') + QString::number(m_appliedChanges)
            + (m_appliedChanges == 1 ? QStringLiteral(" change was applied before the failure and is no longer pending.")
                                     : QStringLiteral(" changes were applied before the failure and are no longer pending."));
    if (!m_partlyApplied.isEmpty())
        text += QStringLiteral("\nThe failing change was applied in part and is no longer pending; these of its "
                               "statements ran: ")
            + m_partlyApplied.join(QStringLiteral("; "));
    return text;
}

}  // namespace vorn
