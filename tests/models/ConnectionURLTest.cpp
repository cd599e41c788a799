#include "models/Connection.h"
#include "models/ConnectionPasswordReader.h"
#include "support/AwaitTask.h"

#include <gtest/gtest.h>

using vorn::Connection;
using vorn::ConnectionURL;
using vorn::DatabaseType;
using vorn::test::await;

namespace {

struct ParseCase {
    const char* text;
    std::optional<ConnectionURL> expected;
};

ConnectionURL server(DatabaseType type, const char* host, qint64 port, const char* database, const char* user = "",
                     const char* password = "")
{
    return ConnectionURL{type,
                         QString::fromUtf8(host),
                         port,
                         QString::fromUtf8(database),
                         QString::fromUtf8(user),
                         QString::fromUtf8(password),
                         std::nullopt};
}

ConnectionURL sqlite(const char* path)
{
    return ConnectionURL{DatabaseType::sqlite, {}, 0, {}, {}, {}, QString::fromUtf8(path)};
}

void expectSame(const std::optional<ConnectionURL>& actual, const std::optional<ConnectionURL>& expected)
{
    ASSERT_EQ(actual.has_value(), expected.has_value());
    if (!actual)
        return;
    EXPECT_EQ(actual->type, expected->type);
    EXPECT_EQ(actual->host, expected->host);
    EXPECT_EQ(actual->port, expected->port);
    EXPECT_EQ(actual->database, expected->database);
    EXPECT_EQ(actual->username, expected->username);
    EXPECT_EQ(actual->password, expected->password);
    EXPECT_EQ(actual->filePath, expected->filePath);
}

TEST(ConnectionURLTest, ReadsTheFiveSchemes)
{
    const ParseCase cases[] = {
        {"postgres://admin@db.example.com/orders", server(DatabaseType::postgres, "db.example.com", 5432, "orders", "admin")},
        {"POSTGRESQL://u:p%3Aw%40rd@h:5433/db?sslmode=require#top",
         server(DatabaseType::postgres, "h", 5433, "db", "u", "p:w@rd")},
        {"postgres:", server(DatabaseType::postgres, "localhost", 5432, "")},
        {"postgres://h/", server(DatabaseType::postgres, "h", 5432, "")},
        {"MySQL://h/a/b/c", server(DatabaseType::mysql, "h", 3306, "a/b/c")},
        {"mariadb://root@localhost", server(DatabaseType::mariadb, "localhost", 3306, "", "root")},
        {"mysql://h:0/x", server(DatabaseType::mysql, "h", 0, "x")},
        {"postgres://[::1]:6000/x", server(DatabaseType::postgres, "::1", 6000, "x")},
        {"postgres://DB.Example.COM/x", server(DatabaseType::postgres, "DB.Example.COM", 5432, "x")},
        {"postgres://h/a%3Fb%23c%25d", server(DatabaseType::postgres, "h", 5432, "a?b#c%d")},
        {"postgres://us%20er:%C3%A9t%C3%A9@h", server(DatabaseType::postgres, "h", 5432, "", "us er", "\xC3\xA9t\xC3\xA9")},
        // Noncharacters are characters of a password like any other.
        {"postgres://u%EF%BF%BF:p%EF%B7%90%F4%8F%BF%BF@h", server(DatabaseType::postgres, "h", 5432, "", "u\xEF\xBF\xBF", "p\xEF\xB7\x90\xF4\x8F\xBF\xBF")},
        {"sqlite:///data/app.db", sqlite("/data/app.db")},
        {"SQLite://App.db", sqlite("/App.db")},
        {"sqlite://Host.db/Data/x.db", sqlite("/Data/x.db")},
        {"sqlite:///tmp/My%20File.db", sqlite("/tmp/My File.db")},
        {"http://example.com/db", std::nullopt},
        {"localhost:5432/db", std::nullopt},
        {"just some text", std::nullopt},
        {"", std::nullopt},
        {"postgres://h:99999/db", std::nullopt},
        {"postgres://h:-1/db", std::nullopt},
        {"postgres://h:port/db", std::nullopt},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        expectSame(Connection::parseConnectionURL(QString::fromUtf8(c.text)), c.expected);
    }
}

Connection connectionOf(DatabaseType type, const char* host, qint64 port, const char* database, const char* user = "")
{
    Connection c;
    c.id = QUuid::createUuid();
    c.type = type;
    c.host = QString::fromUtf8(host);
    c.port = port;
    c.database = QString::fromUtf8(database);
    c.username = QString::fromUtf8(user);
    return c;
}

Connection sqliteConnection(std::optional<QString> filePath, const char* database)
{
    Connection c = connectionOf(DatabaseType::sqlite, "", 0, database);
    c.filePath = std::move(filePath);
    return c;
}

TEST(ConnectionURLTest, WritesServerAndFileURLs)
{
    const struct {
        Connection connection;
        const char* url;
    } cases[] = {
        {connectionOf(DatabaseType::postgres, "db.example.com", 5433, "orders"), "postgres://db.example.com:5433/orders"},
        {connectionOf(DatabaseType::postgres, "h", 5432, ""), "postgres://h"},
        {connectionOf(DatabaseType::mysql, "h", 3306, "shop"), "mysql://h/shop"},
        {connectionOf(DatabaseType::mariadb, "h", 3307, "shop"), "mariadb://h:3307/shop"},
        {connectionOf(DatabaseType::postgres, "::1", 5432, "x"), "postgres://[::1]/x"},
        {connectionOf(DatabaseType::postgres, "h", 5432, "a?b#c%d/e"), "postgres://h/a%3Fb%23c%25d/e"},
        {sqliteConnection(QStringLiteral("/data/app.db"), "ignored"), "sqlite:///data/app.db"},
        {sqliteConnection(std::nullopt, "/data/other.db"), "sqlite:///data/other.db"},
        {sqliteConnection(QStringLiteral("/data/My #1?.db"), ""), "sqlite:///data/My %231%3F.db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const QString url = await(c.connection.toConnectionURL());
        EXPECT_EQ(url, QString::fromUtf8(c.url));
        // What is written reads back as the same connection.
        const std::optional<ConnectionURL> read = Connection::parseConnectionURL(url);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->type, c.connection.type);
        if (c.connection.type == DatabaseType::sqlite) {
            EXPECT_EQ(read->filePath, c.connection.sqliteFilePath());
        } else {
            EXPECT_EQ(read->host, c.connection.host);
            EXPECT_EQ(read->port, c.connection.port);
            EXPECT_EQ(read->database, c.connection.database);
        }
    }
}

// Each URL reads, is written out and reads again as the same connection.
TEST(ConnectionURLTest, WhatIsReadIsWrittenSoThatItReadsTheSame)
{
    const char* const urls[] = {
        "postgres://u%EF%BF%BF:p%EF%B7%90@h/d",  // noncharacters in the user name and password
        "postgres://[v1.a%00b]:6000/x",  // a bracketed host no host name may stand for
        "postgres://[v1.a]/x",
        "mysql://[::1]:3307/shop",
        "postgres://us%20er:%C3%A9t%C3%A9@DB.Example.COM/a%3Fb",
        "sqlite:///tmp/My%20%231.db",
    };
    for (const char* text : urls) {
        SCOPED_TRACE(text);
        const std::optional<ConnectionURL> read = ConnectionURL::parse(QString::fromUtf8(text));
        ASSERT_TRUE(read);
        Connection connection = connectionOf(read->type, "", read->port, "");
        connection.host = read->host;
        connection.database = read->database;
        connection.username = read->username;
        connection.filePath = read->filePath;
        const QString written = ConnectionURL::write(connection, read->password);
        SCOPED_TRACE(written.toStdString());
        expectSame(ConnectionURL::parse(written), read);
    }
}

TEST(ConnectionURLTest, WritesThePasswordOnlyWithAUserName)
{
    Connection connection = connectionOf(DatabaseType::postgres, "db.example.com", 5432, "orders", "admin");
    EXPECT_EQ(ConnectionURL::write(connection, QStringLiteral("s3cret")), QStringLiteral("postgres://admin:s3cret@db.example.com/orders"));
    EXPECT_EQ(ConnectionURL::write(connection, QString()), QStringLiteral("postgres://admin@db.example.com/orders"));
    connection.username.clear();
    EXPECT_EQ(ConnectionURL::write(connection, QStringLiteral("s3cret")), QStringLiteral("postgres://db.example.com/orders"));
}

QCoro::Task<QString> passwordOfEveryConnection(QUuid)
{
    co_return QStringLiteral("p@ss");
}

TEST(ConnectionURLTest, ToConnectionURLAsksTheInstalledPasswordReader)
{
    const Connection connection = connectionOf(DatabaseType::mysql, "h", 3306, "shop", "admin");
    EXPECT_EQ(await(connection.toConnectionURL()), QStringLiteral("mysql://admin@h/shop")) << "no reader: no password";
    vorn::ConnectionPasswordReader::install(&passwordOfEveryConnection);
    EXPECT_EQ(await(connection.toConnectionURL()), QStringLiteral("mysql://admin:p%40ss@h/shop"));
    vorn::ConnectionPasswordReader::install({});
}

}  // namespace
