#pragma once

#include "AwaitTask.h"
#include "TestEnvironment.h"
#include "database/DatabaseDriverFactory.h"
#include "models/Connection.h"

#include <QDateTime>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace vorn::test {

// The databases the integration tests that cover all of them run against.
enum class DatabaseTarget { postgres,
                            mariadb,
                            sqlite };

inline std::string targetName(const testing::TestParamInfo<DatabaseTarget>& info)
{
    switch (info.param) {
    case DatabaseTarget::postgres:
        return "PostgreSQL";
    case DatabaseTarget::mariadb:
        return "MariaDB";
    case DatabaseTarget::sqlite:
        return "SQLite";
    }
    return {};
}

// A saved connection named name, with 100 rows a page: to a SQLite file at
// sqlitePath, or to the target's test server without TLS, whose address
// (password included; the connection keeps none) goes to *server. Absent
// when the environment names no such server.
inline std::optional<Connection> targetConnection(DatabaseTarget target, const QString& name,
                                                  const QString& sqlitePath, ServerAddress* server)
{
    Connection connection;
    connection.id = QUuid::createUuid();
    connection.name = name;
    connection.createdAt = QDateTime::currentDateTimeUtc();
    connection.pageSize = 100;
    connection.sslMode = SSLMode::disable;
    if (target == DatabaseTarget::sqlite) {
        connection.type = DatabaseType::sqlite;
        connection.filePath = sqlitePath;
        return connection;
    }
    const bool postgres = target == DatabaseTarget::postgres;
    const std::optional<ServerAddress> address =
        postgres ? TestEnvironment::postgres(true) : TestEnvironment::mariadb(true);
    if (!address)
        return std::nullopt;
    *server = *address;
    connection.type = postgres ? DatabaseType::postgres : DatabaseType::mariadb;
    connection.host = address->host;
    connection.port = address->port;
    connection.database = address->database;
    connection.username = address->user;
    return connection;
}

// A driver of its own, connected to the connection's database: the test's
// way to set up and read back data behind the program's back.
inline std::shared_ptr<DatabaseDriver> connectedAdmin(const Connection& connection, const ServerAddress& server)
{
    std::shared_ptr<DatabaseDriver> admin = DatabaseDriverFactory::createDriver(connection.type);
    await(admin->connect(connection.host, int(connection.port), connection.sqliteFilePath(), connection.username,
                         server.password, std::nullopt, SSLMode::disable));
    return admin;
}

// Makes the admin connection usable for a test's clean-up again: the test
// may have lost it or left a transaction open on it.
inline void readyAdminForCleanUp(DatabaseDriver& admin)
{
    if (!admin.isConnected())
        await(admin.reconnect());
    if (admin.isInTransaction())
        await(admin.executeQuery(QStringLiteral("ROLLBACK")));
}

}  // namespace vorn::test
