// Connection forms against the test servers: a connection typed in, tested,
// saved and opened, and Test Connection's failures, each with the driver's
// own text.
#include "ConnectionFormFixture.h"

#include "app/AppState.h"
#include "app/ConnectionWindow.h"
#include "app/DatabaseWindow.h"
#include "app/VornApp.h"
#include "database/DatabaseDriverFactory.h"
#include "database/DatabaseErrorMessage.h"
#include "database/TlsSettings.h"
#include "models/AppSettings.h"
#include "services/DatabaseSession.h"
#include "views/sidebar/DatabaseSidebarView.h"
#include "views/sidebar/SidebarTableModel.h"
#include "views/window/MainDatabaseView.h"

#include "support/DatabaseTarget.h"

#include <QElapsedTimer>
#include <QTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vorn {
namespace {

using namespace std::chrono_literals;

// A loopback socket that listens and never accepts: the system completes
// the handshake, and then nothing is ever said. Closed at once, its port is
// one on which nothing listens.
class SilentListener {
public:
    SilentListener() : m_socket(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_socket, 16);
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~SilentListener() { close(); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int port() const { return m_port; }
    void close()
    {
        if (m_socket >= 0)
            ::close(m_socket);
        m_socket = -1;
    }

private:
    int m_socket;
    int m_port = 0;
};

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

    static bool waitForResult(ConnectionFormView& form, std::chrono::milliseconds limit = 15s)
    {
        return QTest::qWaitFor([&] { return form.testButton().isEnabled(); }, int(limit.count()));
    }
    int debugLogLines(const QString& text) const
    {
        return int(QString::fromUtf8(fileText(debugLogPath())).count(text));
    }
};

TEST_P(ConnectionFormIntegrationTest, ATypedConnectionTestsSavesAndOpensWithItsTables)
{
    const DatabaseType type = GetParam();
    const auto address = server(type, true);
    VORN_REQUIRE(address, "The test server");
    VORN_REQUIRE(test::TestEnvironment::hasSecretService(), "The Secret Service");
    const QString table = QStringLiteral("form_typed_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    const std::shared_ptr<DatabaseDriver> admin = DatabaseDriverFactory::createDriver(type);
    test::await(admin->connect(address->host, address->port, address->database, address->user, address->password,
                               std::nullopt, SSLMode::disable));
    test::await(admin->executeQuery(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY)").arg(table)));

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    VornApp app(AppSettings::shared());
    app.start({QStringLiteral("vorn")});
    ConnectionSelectionView& selection = app.connectionWindow().selectionView();
    view.reset();
    QTest::mouseClick(&selection.newConnectionButton(), Qt::LeftButton);
    click(child<QAbstractButton>(*selection.openFlowPage(), toString(type)));
    auto* form = qobject_cast<ConnectionFormView*>(selection.openFlowPage());
    ASSERT_TRUE(form);
    const QUuid id = form->connectionId();
    keychainIds << id;
    typeInto(form->nameField(), QStringLiteral("Typed server"));
    typeInto(form->hostField(), address->host);
    typeInto(form->portField(), QString::number(address->port));
    typeInto(form->userField(), address->user);
    typeInto(form->passwordField(), address->password);
    typeInto(form->databaseField(), address->database);
    choose(form->tlsChoice(), QStringLiteral("Disable"));
    click(form->testButton());
    ASSERT_TRUE(waitForResult(*form));
    EXPECT_EQ(form->testResult().text(), QStringLiteral("Connection succeeded."));
    click(form->saveButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return selection.openFlowPage() == nullptr; }, 15000));

    const std::optional<Connection> saved = stored(id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->type, type);
    EXPECT_EQ(saved->host, address->host);
    EXPECT_EQ(saved->port, address->port);
    EXPECT_EQ(saved->username, address->user);
    EXPECT_EQ(saved->database, address->database);
    EXPECT_EQ(saved->sslMode, SSLMode::disable);
    EXPECT_EQ(storedPassword(id), address->password);

    DatabaseWindow* window = app.openConnection(*saved);
    const auto session = app.appState().session(window->sessionId());
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->isConnected() && !session->isLoading(); }, 15000));
    const SidebarTableModel& tables = window->mainView().sidebar().tableModel();
    QStringList names;
    for (int row = 0; row < tables.rowCount(); ++row)
        names << tables.index(row, 0).data().toString();
    EXPECT_TRUE(names.contains(table)) << names.join(u' ').toStdString();

    const QByteArray printed = QByteArray::fromStdString(testing::internal::GetCapturedStdout() +
                                                         testing::internal::GetCapturedStderr());
    const QByteArray secret = address->password.toUtf8();
    EXPECT_TRUE(printed.contains("Connection test succeeded")) << "the outcome is logged";
    EXPECT_FALSE(printed.contains(secret));
    EXPECT_FALSE(fileText(debugLogPath()).contains(secret));
    EXPECT_FALSE(fileText(preferences.filePath()).contains(secret));
    EXPECT_FALSE(shownTexts(app.connectionWindow()).join(u'\n').contains(address->password));

    test::await(admin->executeQuery(QStringLiteral("DROP TABLE %1").arg(table)));
}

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

// Closing the form, or editing it, while a test runs drops its result.
TEST_P(ConnectionFormIntegrationTest, ATestResultIsDroppedWhenTheFormIsEditedOrClosed)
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

    ConnectionWindow window(*manager);
    window.show();
    ConnectionSelectionView& selection = window.selectionView();
    QTest::mouseClick(&selection.newConnectionButton(), Qt::LeftButton);
    click(child<QAbstractButton>(*selection.openFlowPage(), toString(GetParam())));
    QPointer<ConnectionFormView> closed = qobject_cast<ConnectionFormView*>(selection.openFlowPage());
    ASSERT_TRUE(closed);
    typeInto(closed->nameField(), QStringLiteral("Closed"));
    typeInto(closed->hostField(), QStringLiteral("127.0.0.1"));
    typeInto(closed->portField(), QString::number(silent.port()));
    choose(closed->tlsChoice(), QStringLiteral("Disable"));
    const int before = debugLogLines(QStringLiteral("Connection test failed"));
    click(closed->testButton());
    QTest::qWait(200);
    window.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed.isNull(); }, 1000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return debugLogLines(QStringLiteral("Connection test failed")) > before; },
                                15000))
        << "the test ran to its end after the form had gone";
    EXPECT_EQ(selection.openFlowPage(), nullptr);
    EXPECT_TRUE(manager->connections().isEmpty());
}

}  // namespace
}  // namespace vorn
