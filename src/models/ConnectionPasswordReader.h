#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUuid>
#include <functional>

namespace vorn {

// Where a saved connection's password is read from. Models know no keychain:
// the services layer installs the reader at start-up
// (KeychainService::installAsPasswordReader()). With none installed there is
// no password.
class ConnectionPasswordReader {
public:
    // Gives the connection's password, or an empty text when it has none.
    using Reader = std::function<QCoro::Task<QString>(QUuid id)>;

    static void install(Reader reader);
    static QCoro::Task<QString> read(QUuid id);
};

}  // namespace vorn
