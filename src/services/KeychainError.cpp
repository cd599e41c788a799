/*
 * Builds the message for a failed keychain operation from two parts: the operation, held as a
 * Case, and the reason, held as a Status with an optional detail text. The named factory functions
 * set the Case, and description() joins its sentence with the text from reason().
 */
#include "KeychainError.h"

namespace vorn {

namespace {
QString reason(KeychainError::Status status, const QString& detail)
{
    switch (status) {
    case KeychainError::Status::itemNotFound: return QStringLiteral("no password is stored for this connection");
    case KeychainError::Status::accessDenied: return QStringLiteral("access to the keychain was denied");
    case KeychainError::Status::noSecretService:
        return QStringLiteral("no Secret Service is available (is a keyring such as gnome-keyring running and unlocked?)");
    case KeychainError::Status::timedOut: return QStringLiteral("the Secret Service did not answer in time");
    // Only this status uses the detail: otherError with "locked" gives "locked" and without a
    // detail "unknown error", while accessDenied ignores any detail it was given.
    case KeychainError::Status::otherError: break;
    }
    return detail.isEmpty() ? QStringLiteral("unknown error") : detail;
}
}  // namespace

KeychainError::KeychainError(Case errorCase, Status status, QString detail)
    : m_case(errorCase), m_status(status), m_detail(std::move(detail))
{
}

KeychainError KeychainError::saveFailed(Status status, QString detail)
{
    return KeychainError(Case::saveFailed, status, std::move(detail));
}

KeychainError KeychainError::loadFailed(Status status, QString detail)
{
    return KeychainError(Case::loadFailed, status, std::move(detail));
}

KeychainError KeychainError::deleteFailed(Status status, QString detail)
{
    return KeychainError(Case::deleteFailed, status, std::move(detail));
}

KeychainError KeychainError::dataConversionFailed()
{
    // The status is only a filler here, since description() does not read status or detail for
    // this case.
    return KeychainError(Case::dataConversionFailed, Status::otherError, {});
}

QString KeychainError::description() const
{
    switch (m_case) {
    case Case::saveFailed: return QStringLiteral("The password could not be saved in the keychain: ") + reason(m_status, m_detail);
    case Case::loadFailed: return QStringLiteral("The password could not be read from the keychain: ") + reason(m_status, m_detail);
    case Case::deleteFailed:
        return QStringLiteral("The password could not be deleted from the keychain: ") + reason(m_status, m_detail);
    case Case::dataConversionFailed: return QStringLiteral("The password is not valid UTF-8 text");
    }
    // Every case listed above returns, so this is reached only by a value outside them.
    return {};
}

}  // namespace vorn
