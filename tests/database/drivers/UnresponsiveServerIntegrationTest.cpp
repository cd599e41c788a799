// Both network drivers against servers that stop answering: a relay in
// front of the real test server goes silent, as a server whose process was
// stopped does (connections stay open, nothing comes back). Also the TCP
// keepalive that lets a vanished peer be noticed.
#include "database/DatabaseDriverFactory.h"
#include "database/TlsSettings.h"
#include "database/VornError.h"
#include "support/AwaitTask.h"
#include "support/FollowedTask.h"
#include "support/FreezingProxy.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

using namespace vorn;
using vorn::test::await;
using vorn::test::follow;
using vorn::test::FollowedTask;
using vorn::test::FreezingProxy;
using vorn::test::ServerAddress;
using vorn::test::TestEnvironment;

namespace {

ErrorKind failureKind(const FollowedTask& outcome)
{
    try {
        std::rethrow_exception(outcome.failure);
    } catch (const VornError& error) {
        return error.kind();
    } catch (...) {
    }
    return ErrorKind::unspecified;
}

// The keepalive timer of this process's socket from localPort to remotePort
// as the kernel shows it: its kind ("02": keepalive) and the hundredths of
// a second until it fires.
std::optional<std::pair<QString, int>> socketTimer(int localPort, int remotePort)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString local = QStringLiteral("0100007F:%1").arg(localPort, 4, 16, QLatin1Char('0')).toUpper();
    const QString remote = QStringLiteral("0100007F:%1").arg(remotePort, 4, 16, QLatin1Char('0')).toUpper();
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QStringList fields = QString::fromLatin1(line).simplified().split(QLatin1Char(' '));
        if (fields.size() < 6 || fields[1] != local || fields[2] != remote)
            continue;
        const QStringList timer = fields[5].split(QLatin1Char(':'));
        return std::pair{timer.value(0), timer.value(1).toInt(nullptr, 16)};
    }
    return std::nullopt;
}

struct Target {
    const char* name;
    DatabaseType type;
};

const Target targets[] = {{"PostgreSQL", DatabaseType::postgres}, {"MariaDB", DatabaseType::mariadb}};

class UnresponsiveServerIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VORN_REQUIRE(TestEnvironment::postgres() && TestEnvironment::mariadb(), "The TLS test servers");
        TlsSettings::setTrustedRootsFile(TestEnvironment::testCaFile());
    }
    void TearDown() override { TlsSettings::setTrustedRootsFile(TlsSettings::systemBundle()); }

    static ServerAddress serverOf(const Target& target)
    {
        return *(target.type == DatabaseType::postgres ? TestEnvironment::postgres() : TestEnvironment::mariadb());
    }

    // A driver connected with TLS to the target's server, at `port`.
    static std::shared_ptr<DatabaseDriver> connected(const Target& target, int port)
    {
        const ServerAddress server = serverOf(target);
        std::shared_ptr<DatabaseDriver> driver = DatabaseDriverFactory::createDriver(target.type);
        await(driver->connect(server.host, port, server.database, server.user, server.password, std::nullopt,
                              SSLMode::require));
        return driver;
    }
};

}  // namespace

TEST_F(UnresponsiveServerIntegrationTest, DisconnectReturnsAtOnceWhenTheServerStoppedAnswering)
{
    for (const Target& target : targets) {
        SCOPED_TRACE(target.name);
        FreezingProxy proxy(serverOf(target).port);
        std::shared_ptr<DatabaseDriver> driver = connected(target, proxy.port());
        EXPECT_EQ(await(driver->executeQuery(QStringLiteral("SELECT 1"))).cellText(0, 0), QStringLiteral("1"));

        proxy.freeze();
        const auto statement = follow(driver->executeQuery(QStringLiteral("SELECT 2")));
        QTest::qWait(200);
        ASSERT_FALSE(statement->finished);

        QElapsedTimer timer;
        timer.start();
        const auto disconnecting = follow(driver->disconnect());
        EXPECT_TRUE(disconnecting->endsWithin(1000)) << "the disconnect waits on the server";
        EXPECT_LT(timer.elapsed(), 1000);
        EXPECT_FALSE(disconnecting->failure);
        EXPECT_FALSE(driver->isConnected());
        // The statement that waited ends with the lost connection.
        ASSERT_TRUE(statement->endsWithin(1000));
        EXPECT_EQ(failureKind(*statement), ErrorKind::connection);
    }
}

TEST_F(UnresponsiveServerIntegrationTest, ConnectionsKeepTheirTcpConnectionAlive)
{
    const QString clientPortQuery[] = {QStringLiteral("SELECT inet_client_port()"),
                                       QStringLiteral("SELECT SUBSTRING_INDEX(HOST, ':', -1) FROM "
                                                      "information_schema.PROCESSLIST WHERE ID = CONNECTION_ID()")};
    for (size_t index = 0; index < std::size(targets); ++index) {
        const Target& target = targets[index];
        SCOPED_TRACE(target.name);
        const int serverPort = serverOf(target).port;
        std::shared_ptr<DatabaseDriver> driver = connected(target, serverPort);
        const int clientPort = await(driver->executeQuery(clientPortQuery[index])).cellText(0, 0)->toInt();

        // An idle connection waits for its first probe, due within 30 seconds.
        const auto timer = socketTimer(clientPort, serverPort);
        ASSERT_TRUE(timer) << "no socket from port " << clientPort;
        EXPECT_EQ(timer->first, QStringLiteral("02"));
        EXPECT_GT(timer->second, 0);
        EXPECT_LE(timer->second, 30 * 100);
        await(driver->disconnect());
    }
}
