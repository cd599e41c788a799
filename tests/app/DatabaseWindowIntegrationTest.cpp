/*
 * Opens database windows through the real application and follows the connection from the first
 * show to its outcome. One test stores a password, connects to the test PostgreSQL server and
 * compares the sidebar with the session; the other aims at a closed port and answers the alert
 * with Retry, then with Close. Connecting takes time, so both run the event loop until the session
 * state or the alert they need is there.
 */
#include "app/AppState.h"
#include "app/ConnectionWindow.h"
#include "app/DatabaseWindow.h"
#include "app/VornApp.h"
#include "models/AppSettings.h"
#include "services/DatabaseSession.h"
#include "services/KeychainService.h"
#include "views/sidebar/DatabaseSidebarView.h"
#include "views/sidebar/SidebarTableModel.h"
#include "views/window/MainDatabaseView.h"

#include "support/AwaitTask.h"
#include "support/TemporaryPreferences.h"
#include "support/TestEnvironment.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vorn {
namespace {

// Database windows against the test PostgreSQL server (without TLS).
class DatabaseWindowIntegrationTest : public ::testing::Test {
protected:
    // The record is given no password; a test that wants to log in saves it in the keychain under
    // the same id.
    static Connection postgresConnection(const test::ServerAddress& server)
    {
        Connection connection;
        connection.id = QUuid::createUuid();
        connection.name = QStringLiteral("Test server");
        connection.type = DatabaseType::postgres;
        connection.host = server.host;
        connection.port = server.port;
        connection.database = server.database;
        connection.username = server.user;
        connection.createdAt = QDateTime::currentDateTimeUtc();
        connection.pageSize = 100;
        connection.sslMode = SSLMode::disable;
        return connection;
    }

    // A loopback port on which nothing listens: one the system just handed
    // out and that was released again.
    static int closedPort()
    {
        const int probe = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The address was zeroed and its port never set, and port 0 makes the system choose a free
        // one; getsockname() then writes the chosen port into the same struct.
        bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(probe);
        // The port is held in network byte order: the bytes 0x9C 0x40 come back as 40000.
        return ntohs(address.sin_port);
    }

    // Only a visible box with the right title counts, so an alert already answered is not found
    // again. The result is null after 15 seconds without one.
    static QMessageBox* waitForAlert(QWidget& window)
    {
        QMessageBox* found = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                for (QMessageBox* box : window.findChildren<QMessageBox*>()) {
                    if (box->isVisible() && box->windowTitle() == QLatin1String("Connection Failed"))
                        found = box;
                }
                return found != nullptr;
            },
            15000);
        return shown ? found : nullptr;
    }

    static void press(QMessageBox& alert, const QString& buttonText)
    {
        for (QAbstractButton* button : alert.buttons()) {
            if (button->text() == buttonText)
                return button->click();
        }
        ADD_FAILURE() << "no button " << buttonText.toStdString();
    }

    std::shared_ptr<DatabaseSession> sessionOf(DatabaseWindow& window) const
    {
        return app->appState().session(window.sessionId());
    }

    // Declared before the app, so the preferences exist when it is built and outlast it.
    test::TemporaryPreferences preferences;
    std::unique_ptr<VornApp> app = std::make_unique<VornApp>(AppSettings::shared());
};

TEST_F(DatabaseWindowIntegrationTest, TheFirstShowConnectsToTheServer)
{
    const auto server = test::TestEnvironment::postgres(true);
    VORN_REQUIRE(server, "The test PostgreSQL server");
    VORN_REQUIRE(test::TestEnvironment::hasSecretService(), "The Secret Service");
    const Connection connection = postgresConnection(*server);
    // Saved before the window opens, because showing the window starts the connection.
    test::await(KeychainService::savePassword(server->password, connection.id));

    app->start({QStringLiteral("vorn")});
    DatabaseWindow* window = app->openConnection(connection);
    const auto session = sessionOf(*window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return session->isConnected() && !session->isLoading(); }, 15000));
    EXPECT_EQ(session->currentSchema(), QStringLiteral("public"));
    // Loading has ended by now, so the sidebar must have one row per table of the session.
    EXPECT_EQ(window->mainView().sidebar().tableModel().rowCount(), session->tables().size());
    EXPECT_TRUE(window->findChildren<QMessageBox*>().isEmpty());

    test::await(KeychainService::deletePassword(connection.id));
}

TEST_F(DatabaseWindowIntegrationTest, AClosedPortIsReportedRetriedAndClosed)
{
    const auto server = test::TestEnvironment::postgres(true);
    VORN_REQUIRE(server, "The test PostgreSQL server");
    Connection connection = postgresConnection(*server);
    connection.port = closedPort();

    app->start({QStringLiteral("vorn")});
    // The window is destroyed after Close, so a QPointer is kept to see it go.
    const QPointer<DatabaseWindow> window = app->openConnection(connection);
    const auto session = sessionOf(*window);
    QMessageBox* alert = waitForAlert(*window);
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(session->errorMessage());
    EXPECT_EQ(alert->informativeText(), *session->errorMessage());
    EXPECT_FALSE(session->isConnected());

    // The new attempt meets the same closed port, so it must fail again and bring up a visible
    // alert once more.
    press(*alert, QStringLiteral("Retry"));
    alert = waitForAlert(*window);
    ASSERT_NE(alert, nullptr);
    EXPECT_FALSE(session->isConnected());

    press(*alert, QStringLiteral("Close"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 5000));
    // Closing the alert gives up the session along with its window, and the connection window
    // comes back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return app->connectionWindow().isVisible(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return app->appState().sessions().isEmpty(); }, 5000));
}

}  // namespace
}  // namespace vorn
