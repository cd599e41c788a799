/*
 * Chooses the text by the error's dynamic type, going from the most detailed source to the plain
 * what() text, which is read as UTF-8.
 */
#include "DatabaseErrorMessage.h"

#include "PostgresError.h"

namespace vorn {

QString databaseErrorMessage(const std::exception& error)
{
    if (const auto* postgres = dynamic_cast<const PostgresError*>(&error))
        return postgres->fullMessage();
    if (const auto* vornError = dynamic_cast<const VornError*>(&error))
        return vornError->description();
    return QString::fromUtf8(error.what());
}

QString databaseErrorMessage(const std::exception_ptr& error)
{
    // Rethrowing is the way to reach the stored exception's type. The pointer must not be null.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return databaseErrorMessage(e);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

}  // namespace vorn
