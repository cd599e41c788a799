// The process environment and the files of the home folder never steer a
// connection. Like the program, every test executable clears libpq's
// variables when it starts, so the hostile environment is given to a child
// run of this very test, which connects and checks what it got.
#include "database/DatabaseError.h"
#include "database/TlsSettings.h"
#include "database/drivers/MySQL.h"
#include "database/drivers/PostgreSQL.h"
#include "support/AwaitTask.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vorn;
using vorn::test::await;
using vorn::test::ServerAddress;
using vorn::test::TestEnvironment;

namespace {

constexpr char childMarker[] = "VORN_TEST_HOSTILE_ENVIRONMENT";

// The failure of a connect, or nothing when it connected.
std::optional<QString> connectFailure(QCoro::Task<void> connecting)
{
    try {
        await(std::move(connecting));
        return std::nullopt;
    } catch (const DatabaseError& error) {
        return error.description();
    }
}

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// What the child checks: each connection is exactly the one asked for.
void checkConnectionsInChild()
{
    const ServerAddress postgres = *TestEnvironment::postgres();
    TlsSettings::setTrustedRootsFile(TestEnvironment::testCaFile());

    auto driver = std::make_shared<PostgreSQL>();
    const std::optional<QString> failure = connectFailure(driver->connect(
        postgres.host, postgres.port, postgres.database, postgres.user, postgres.password, std::nullopt, SSLMode::require));
    ASSERT_FALSE(failure) << failure->toStdString();
    const QueryResult session = await(driver->executeQuery(QStringLiteral(
        "SELECT host(inet_server_addr()), current_setting('DateStyle'), current_setting('TimeZone'), version "
        "FROM pg_stat_ssl WHERE pid = pg_backend_pid()")));
    EXPECT_EQ(session.cellText(0, 0), QStringLiteral("127.0.0.1")) << "the address was redirected";
    EXPECT_EQ(session.cellText(0, 1), QStringLiteral("ISO, MDY"));
    EXPECT_EQ(session.cellText(0, 2), QStringLiteral("UTC"));
    EXPECT_EQ(session.cellText(0, 3), QStringLiteral("TLSv1.3")) << "TLS was capped";
    await(driver->disconnect());

    // A connection saved without a password gets none from a file.
    auto withoutPassword = std::make_shared<PostgreSQL>();
    EXPECT_TRUE(connectFailure(withoutPassword->connect(postgres.host, postgres.port, postgres.database,
                                                        postgres.user, QString(), std::nullopt, SSLMode::require)));

    // A connection without a port gets MySQL's own, never MYSQL_TCP_PORT's.
    const ServerAddress mariadb = *TestEnvironment::mariadb(true);
    auto withoutPort = std::make_shared<MySQL>();
    EXPECT_TRUE(connectFailure(withoutPort->connect(mariadb.host, 0, mariadb.database, mariadb.user,
                                                    mariadb.password, std::nullopt, SSLMode::disable)));
}

}  // namespace

TEST(ConnectionEnvironmentIntegrationTest, NoVariableNorHomeFileSteersAConnection)
{
    VORN_REQUIRE(TestEnvironment::postgres() && TestEnvironment::mariadb(true), "The test servers");
    if (qEnvironmentVariableIsSet(childMarker)) {
        checkConnectionsInChild();
        return;
    }

    const ServerAddress postgres = *TestEnvironment::postgres();
    QTemporaryDir folder;
    const QString root = folder.path();
    const QByteArray service = "[vorn_hostile]\nhostaddr=127.0.0.2\nssl_max_protocol_version=TLSv1.2\n";
    const QByteArray passwords = "*:*:*:*:" + postgres.password.toUtf8() + "\n";
    QFile caFile(TestEnvironment::testCaFile());
    ASSERT_TRUE(caFile.open(QIODevice::ReadOnly));
    // A certificate libpq would load, and a key it would fail on.
    const QByteArray certificate = caFile.readAll();
    const QByteArray brokenKey = "not a key\n";
    writeFile(root + QStringLiteral("/services.conf"), service);
    writeFile(root + QStringLiteral("/etc/pg_service.conf"), service);
    writeFile(root + QStringLiteral("/passwords"), passwords);
    writeFile(root + QStringLiteral("/client.key"), brokenKey);
    writeFile(root + QStringLiteral("/home/.pgpass"), passwords);
    writeFile(root + QStringLiteral("/home/.postgresql/postgresql.crt"), certificate);
    writeFile(root + QStringLiteral("/home/.postgresql/postgresql.key"), brokenKey);
    writeFile(root + QStringLiteral("/home/.postgresql/root.crl"), "not a list\n");
    QDir().mkpath(root + QStringLiteral("/empty-home"));

    const QString mysqlPort = QString::number(TestEnvironment::mariadb(true)->port);
    struct Run {
        const char* name;
        QList<std::pair<QString, QString>> variables;
    };
    const QList<Run> runs = {
        {"variables",
         {{"HOME", root + "/empty-home"},
          {"PGHOSTADDR", "127.0.0.2"},
          {"PGSERVICE", "vorn_hostile"},
          {"PGSERVICEFILE", root + "/services.conf"},
          {"PGSSLMAXPROTOCOLVERSION", "TLSv1.2"},
          {"PGSSLCERT", TestEnvironment::testCaFile()},
          {"PGSSLKEY", root + "/client.key"},
          {"PGDATESTYLE", "German"},
          {"PGTZ", "Asia/Kolkata"},
          {"PGOPTIONS", "-c DateStyle=SQL"},
          {"PGPASSFILE", root + "/passwords"},
          {"PGPASSWORD", postgres.password},
          {"MYSQL_TCP_PORT", mysqlPort}}},
        {"home folder and system folder",
         {{"HOME", root + "/home"},
          {"PGSERVICE", "vorn_hostile"},
          {"PGSYSCONFDIR", root + "/etc"},
          {"MYSQL_TCP_PORT", mysqlPort}}},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : run.variables)
            environment.insert(name, value);
        environment.insert(QString::fromLatin1(childMarker), QStringLiteral("1"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
    }
}
