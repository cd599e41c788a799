#include "models/Connection.h"
#include "models/ConnectionPasswordReader.h"
#include "services/KeychainService.h"
#include "support/AwaitTask.h"
#include "support/TestEnvironment.h"

using vorn::Connection;
using vorn::ConnectionURL;
using vorn::DatabaseType;
using vorn::KeychainService;
using vorn::test::await;

namespace {

Connection serverConnection()
{
    Connection c;
    c.id = QUuid::createUuid();
    c.type = DatabaseType::postgres;
    c.host = QStringLiteral("db.example.com");
    c.port = 5432;
    c.database = QStringLiteral("orders");
    c.username = QStringLiteral("admin");
    return c;
}

class ConnectionURLKeychainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VORN_REQUIRE(vorn::test::TestEnvironment::hasSecretService(), "The Secret Service");
        KeychainService::installAsPasswordReader();
    }
    void TearDown() override
    {
        vorn::ConnectionPasswordReader::install({});
        if (vorn::test::TestEnvironment::hasSecretService())
            await(KeychainService::deletePassword(connection.id));
    }

    Connection connection = serverConnection();
};

TEST_F(ConnectionURLKeychainTest, WritesTheStoredPasswordWithTheUserName)
{
    EXPECT_EQ(await(connection.toConnectionURL()), QStringLiteral("postgres://admin@db.example.com/orders"))
        << "no keychain item: no password";

    await(KeychainService::savePassword(QStringLiteral("s3cret"), connection.id));
    connection.port = 5433;
    EXPECT_EQ(await(connection.toConnectionURL()), QStringLiteral("postgres://admin:s3cret@db.example.com:5433/orders"));

    connection.username.clear();
    EXPECT_EQ(await(connection.toConnectionURL()), QStringLiteral("postgres://db.example.com:5433/orders"))
        << "a password is written only with a user name";
}

TEST_F(ConnectionURLKeychainTest, ReservedCharactersInUserAndPasswordRoundTrip)
{
    const QString password = QString::fromUtf8("p:a@s/s w?o#r%d\xE2\x82\xAC!$&'()*+,;=");
    connection.username = QStringLiteral("us:er@corp/x");
    await(KeychainService::savePassword(password, connection.id));
    const QString url = await(connection.toConnectionURL());
    EXPECT_EQ(url, QStringLiteral("postgres://us%3Aer%40corp%2Fx:p%3Aa%40s%2Fs%20w%3Fo%23r%25d%E2%82%AC!$&'()*+,;=@db.example.com/orders"));
    const std::optional<ConnectionURL> read = Connection::parseConnectionURL(url);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->username, connection.username);
    EXPECT_EQ(read->password, password);
    EXPECT_EQ(read->host, connection.host);
    EXPECT_EQ(read->database, connection.database);
}

}  // namespace
