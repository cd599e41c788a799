// Proves the test servers are up and speak TLS the way the drivers rely on:
// verified against the test CA on the TLS servers, plain text on the others.
#include "support/TestEnvironment.h"

#include <QTemporaryDir>
#include <libpq-fe.h>
#include <mysql.h>
#include <sqlite3.h>

using vorn::test::ServerAddress;
using vorn::test::TestEnvironment;

namespace {

bool postgresUsesTls(const ServerAddress& server, const char* sslmode, QString* error)
{
    const QByteArray host = server.host.toUtf8(), port = QByteArray::number(server.port), user = server.user.toUtf8(),
                     password = server.password.toUtf8(), database = server.database.toUtf8(),
                     rootCert = TestEnvironment::testCaFile().toUtf8();
    const char* keys[] = {"host", "port", "user", "password", "dbname", "sslmode", "sslrootcert", nullptr};
    const char* values[] = {host, port, user, password, database, sslmode, rootCert, nullptr};
    PGconn* connection = PQconnectdbParams(keys, values, 0);
    const bool ok = PQstatus(connection) == CONNECTION_OK;
    if (!ok)
        *error = QString::fromUtf8(PQerrorMessage(connection));
    const bool tls = ok && PQsslInUse(connection);
    PQfinish(connection);
    if (!ok)
        throw std::runtime_error(error->toStdString());
    return tls;
}

QString mariadbCipher(const ServerAddress& server, bool verify)
{
    MYSQL* connection = mysql_init(nullptr);
    const unsigned int protocol = MYSQL_PROTOCOL_TCP;
    mysql_optionsv(connection, MYSQL_OPT_PROTOCOL, &protocol);
    if (verify) {
        const QByteArray ca = TestEnvironment::testCaFile().toUtf8();
        const my_bool on = 1;
        mysql_optionsv(connection, MYSQL_OPT_SSL_CA, ca.constData());
        mysql_optionsv(connection, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
    }
    const bool ok = mysql_real_connect(connection, server.host.toUtf8(), server.user.toUtf8(), server.password.toUtf8(),
                                       server.database.toUtf8(), unsigned(server.port), nullptr, 0);
    QString cipher;
    QString error = QString::fromUtf8(mysql_error(connection));
    if (ok && mysql_get_ssl_cipher(connection))
        cipher = QString::fromUtf8(mysql_get_ssl_cipher(connection));
    mysql_close(connection);
    if (!ok)
        throw std::runtime_error(error.toStdString());
    return cipher;
}

}  // namespace

TEST(TestServers, PostgresServersSpeakVerifiedTlsOrPlainText)
{
    const auto tls = TestEnvironment::postgres(false);
    const auto plain = TestEnvironment::postgres(true);
    VORN_REQUIRE(tls && plain, "The PostgreSQL test servers");
    QString error;
    EXPECT_TRUE(postgresUsesTls(*tls, "verify-full", &error)) << error.toStdString();
    EXPECT_FALSE(postgresUsesTls(*plain, "disable", &error)) << error.toStdString();
}

TEST(TestServers, MariadbServersSpeakVerifiedTlsOrPlainText)
{
    const auto tls = TestEnvironment::mariadb(false);
    const auto plain = TestEnvironment::mariadb(true);
    VORN_REQUIRE(tls && plain, "The MariaDB test servers");
    EXPECT_FALSE(mariadbCipher(*tls, true).isEmpty());
    EXPECT_TRUE(mariadbCipher(*plain, false).isEmpty());
}

TEST(TestServers, SqliteOpensAFileInATemporaryFolder)
{
    QTemporaryDir folder;
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open_v2(folder.filePath(QStringLiteral("smoke.db")).toUtf8(), &database,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(database, "CREATE TABLE t(x); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(database);
}
