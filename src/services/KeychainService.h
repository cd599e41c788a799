#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUuid>
#include <chrono>

namespace vorn {

// Connection passwords in the desktop Secret Service: one item per saved
// connection under the service "com.tolvin.vorn.connections", keyed by the
// connection's id in upper-case text, holding the password as UTF-8.
// Every operation ends with a KeychainError on failure, and at the latest
// after timeout(), so a Secret Service that does not answer never stalls the
// caller.
class KeychainService {
public:
    static const QString serviceName;

    // Creates the item or replaces its password.
    static QCoro::Task<void> savePassword(QString password, QUuid id);
    // A missing item is a loadFailed error with the itemNotFound status.
    static QCoro::Task<QString> loadPassword(QUuid id);
    // Deleting a missing item is not an error.
    static QCoro::Task<void> deletePassword(QUuid id);

    // Makes the keychain the source of Connection::toConnectionURL()'s
    // passwords; a password that cannot be read is left out of the URL.
    static void installAsPasswordReader();

    static std::chrono::milliseconds timeout();
    static void setTimeout(std::chrono::milliseconds timeout);
};

}  // namespace vorn
