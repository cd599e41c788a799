#pragma once

#include "database/SSLMode.h"

#include <QByteArray>

namespace vorn {

// What the client library needs to open one connection, already in the
// library's encoding so it can be handed to the worker thread as it is.
struct MySQLConnectionParams {
    QByteArray host;
    unsigned int port = 0;
    QByteArray database;
    QByteArray username;
    QByteArray password;
    SSLMode sslMode = SSLMode::disable;
    // The roots the server certificate must chain to, read on the GUI thread.
    QByteArray trustedRootsFile;
    // How long one read or write may wait on the server; 0 for no limit,
    // so a long statement is never cut short.
    unsigned int ioTimeoutSeconds = 0;
};

}  // namespace vorn
