#pragma once

#include "database/SSLMode.h"

#include <QString>

namespace vorn {

// Everything a PostgreSQL connection is opened with. Nothing else (no
// environment variable, service file or connection string inside a name)
// changes where or how it connects.
struct PostgresConnectionSettings {
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;
    SSLMode sslMode = SSLMode::prefer;
    // The certificates the server's chain must lead to.
    QString trustedRootsFile;
    int connectTimeoutSeconds = 10;
};

}  // namespace vorn
