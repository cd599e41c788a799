#pragma once

#include "database/DatabaseType.h"

#include <QString>
#include <optional>

namespace vorn {

struct Connection;

// What a connection URL says: "postgres://user:password@host:port/database"
// (also "postgresql", "mysql", "mariadb") or "sqlite://" followed by a path.
struct ConnectionURL {
    DatabaseType type = DatabaseType::postgres;
    QString host;
    qint64 port = 0;
    QString database;
    QString username;
    QString password;
    std::optional<QString> filePath;  // SQLite only

    // Nothing when the text is no URL of one of the five schemes. Touches no
    // keychain.
    static std::optional<ConnectionURL> parse(const QString& text);

    // The URL of a saved connection. The user name and the password (written
    // only with a user name, and only when not empty) are percent-encoded;
    // the port is left out when it is the type's default. So that the URL
    // reads back as written, a host that cannot stand plain (an IPv6
    // address) is put in brackets and "%", "?"
    // and "#" in a database name or file path are percent-encoded.
    static QString write(const Connection& connection, const QString& password);
};

}  // namespace vorn
