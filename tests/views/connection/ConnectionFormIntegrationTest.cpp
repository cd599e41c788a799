// Connection forms against the test servers: a connection typed in, tested,
// saved and opened, and Test Connection's failures, each with the driver's
// own text.
#include "ConnectionFormFixture.h"

#include "database/DatabaseDriverFactory.h"
#include "database/DatabaseErrorMessage.h"
#include "database/TlsSettings.h"

#include "support/DatabaseTarget.h"

#include <QElapsedTimer>
#include <QTimer>

namespace vorn {
namespace {

using namespace std::chrono_literals;
using test::SilentListener;

std::optional<test::ServerAddress> server(DatabaseType type, bool plain)
{
    return type == DatabaseType::postgres ? test::TestEnvironment::postgres(plain)
                                          : test::TestEnvironment::mariadb(plain);
}

class ConnectionFormIntegrationTest : public test::ConnectionFormFixture,
                                      public ::testing::WithParamInterface<DatabaseType> {
protected:
    void TearDown() override
    {
        TlsSettings::setTrustedRootsFile(TlsSettings::systemBundle());
        test::ConnectionFormFixture::TearDown();
    }

    // A new form of the type, filled in with the address by typing.
    ConnectionFormView& typedForm(DatabaseType type, const QString& host, int port, const QString& user,
                                  const QString& password, const QString& database, const QString& tls)
    {
        ConnectionFormView& form = newForm(type);
        typeInto(form.nameField(), QStringLiteral("Typed"));
        typeInto(form.hostField(), host);
        typeInto(form.portField(), QString::number(port));
        typeInto(form.userField(), user);
        typeInto(form.passwordField(), password);
        typeInto(form.databaseField(), database);
        choose(form.tlsChoice(), tls);
        return form;
    }

    // What a driver of the test's own says when it connects with the same
    // values.
    static QString driverFailure(DatabaseType type, const QString& host, int port, const QString& user,
                                 const QString& password, const QString& database, SSLMode mode)
    {
        const std::shared_ptr<DatabaseDriver> driver = DatabaseDriverFactory::createDriver(type);
        try {
            test::await(driver->connect(host, port, database, user, password, std::nullopt, mode));
        } catch (const std::exception& error) {
            return databaseErrorMessage(error);
        }
        test::await(driver->disconnect());
        return QStringLiteral("(connected)");
    }
};

INSTANTIATE_TEST_SUITE_P(Servers, ConnectionFormIntegrationTest,
                         ::testing::Values(DatabaseType::postgres, DatabaseType::mariadb),
                         [](const auto& info) { return toString(info.param).toStdString(); });

TEST_P(ConnectionFormIntegrationTest, AFailedTestShowsTheDriversOwnTextInTime)
{
    const DatabaseType type = GetParam();
    const auto plain = server(type, true);
    const auto tls = server(type, false);
    VORN_REQUIRE(plain && tls, "The test servers");
    TlsSettings::setTrustedRootsFile(test::TestEnvironment::testCaFile());
    SilentListener closed;
    const int closedPort = closed.port();
    closed.close();

    struct Case {
        const char* what;
        QString host;
        int port;
        QString password;
        SSLMode mode;
        bool namesDisable;
    };
    const QList<Case> cases = {
        {"closed port", plain->host, closedPort, plain->password, SSLMode::disable, false},
        {"wrong password", plain->host, plain->port, QStringLiteral("not-the-password"), SSLMode::disable, false},
        {"Require on the plain server", plain->host, plain->port, plain->password, SSLMode::require, false},
        {"a host name the certificate lacks", QStringLiteral("127.0.0.2"), tls->port, tls->password, SSLMode::require,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString expected = driverFailure(type, c.host, c.port, plain->user, c.password, plain->database, c.mode);
        ASSERT_NE(expected, QStringLiteral("(connected)"));
        ConnectionFormView& form =
            typedForm(type, c.host, c.port, plain->user, c.password, plain->database, toString(c.mode));
        QElapsedTimer clock;
        clock.start();
        click(form.testButton());
        ASSERT_TRUE(waitForResult(form));
        EXPECT_LT(clock.elapsed(), 15000);
        EXPECT_TRUE(form.testResult().isVisible());
        EXPECT_TRUE(form.testResult().text().startsWith(expected)) << form.testResult().text().toStdString();
        EXPECT_EQ(form.testResult().text().contains(QStringLiteral("\"Disable\"")), c.namesDisable)
            << form.testResult().text().toStdString();
        view->closeFlow();
    }
}

// A server that takes the connection and never says a word: the test ends
// with the driver's timeout while the window keeps running, and a second
// press starts nothing.
TEST_P(ConnectionFormIntegrationTest, ASilentServerNeverStallsTheWindow)
{
    SilentListener silent;
    ConnectionFormView& form = typedForm(GetParam(), QStringLiteral("127.0.0.1"), silent.port(),
                                         QStringLiteral("app"), QStringLiteral("secret"), QStringLiteral("db"),
                                         QStringLiteral("Disable"));
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer ticks;
    ticks.setInterval(50);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    clock.start();
    ticks.start();
    click(form.testButton());
    click(form.testButton());
    form.testButton().click();
    ASSERT_TRUE(waitForResult(form));
    ticks.stop();
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_LT(longestGap, 1000) << "the window kept answering";
    EXPECT_NE(form.testResult().text(), QStringLiteral("Connection succeeded."));
    EXPECT_FALSE(form.testResult().text().isEmpty());
    EXPECT_EQ(debugLogLines(QStringLiteral("Connection test failed")), 1) << "one press, one test";
}

// Editing the form, or cancelling it, while a test runs drops its result.
TEST_P(ConnectionFormIntegrationTest, ATestResultIsDroppedWhenTheFormIsEditedOrCancelled)
{
    SilentListener silent;
    ConnectionFormView& edited = typedForm(GetParam(), QStringLiteral("127.0.0.1"), silent.port(),
                                           QStringLiteral("app"), QStringLiteral("secret"), QStringLiteral("db"),
                                           QStringLiteral("Disable"));
    click(edited.testButton());
    QTest::qWait(200);
    typeInto(edited.userField(), QStringLiteral("someone"));
    ASSERT_TRUE(waitForResult(edited));
    EXPECT_FALSE(edited.testResult().isVisible()) << "the result belonged to values no longer in the form";
    view->closeFlow();

    ConnectionFormView& cancelled = typedForm(GetParam(), QStringLiteral("127.0.0.1"), silent.port(),
                                              QStringLiteral("app"), QStringLiteral("secret"), QStringLiteral("db"),
                                              QStringLiteral("Disable"));
    QPointer<ConnectionFormView> closed = &cancelled;
    const int before = debugLogLines(QStringLiteral("Connection test failed"));
    click(cancelled.testButton());
    QTest::qWait(200);
    click(child<QAbstractButton>(cancelled, QStringLiteral("cancel")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed.isNull(); }, 1000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return debugLogLines(QStringLiteral("Connection test failed")) > before; },
                                15000))
        << "the test ran to its end after the form had gone";
    EXPECT_EQ(view->openFlowPage(), nullptr);
    EXPECT_TRUE(manager->connections().isEmpty());
}

}  // namespace
}  // namespace vorn
