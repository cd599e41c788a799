// The connection forms in the application's own connection window: a
// connection typed in, tested, saved and opened on each test server, and a
// test dropped when the window closes.
#include "app/AppState.h"
#include "app/ConnectionWindow.h"
#include "app/DatabaseWindow.h"
#include "app/VornApp.h"
#include "database/DatabaseDriverFactory.h"
#include "models/AppSettings.h"
#include "services/DatabaseSession.h"
#include "views/sidebar/DatabaseSidebarView.h"
#include "views/sidebar/SidebarTableModel.h"
#include "views/window/MainDatabaseView.h"

#include "views/connection/ConnectionFormFixture.h"

namespace vorn {
namespace {

// Runs each test once per database type; GetParam() picks the form that is opened and, in the
// first test, the server behind it.
class ConnectionFormWindowIntegrationTest : public test::ConnectionFormFixture,
                                            public ::testing::WithParamInterface<DatabaseType> {};

TEST_P(ConnectionFormWindowIntegrationTest, ATypedConnectionTestsSavesAndOpensWithItsTables)
{
    const DatabaseType type = GetParam();
    const auto address = type == DatabaseType::postgres ? test::TestEnvironment::postgres(true)
                                                        : test::TestEnvironment::mariadb(true);
    VORN_REQUIRE(address, "The test server");
    VORN_REQUIRE(test::TestEnvironment::hasSecretService(), "The Secret Service");
    // Eight hex digits of a random id keep runs on the same server from clashing, and the name
    // needs no quoting in SQL.
    const QString table = QStringLiteral("form_typed_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    const std::shared_ptr<DatabaseDriver> admin = DatabaseDriverFactory::createDriver(type);
    // A second connection, apart from the application's, makes the table, so the sidebar can only
    // show it by reading the server.
    test::await(admin->connect(address->host, address->port, address->database, address->user, address->password,
                               std::nullopt, SSLMode::disable));
    test::await(admin->executeQuery(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY)").arg(table)));

    // Capturing starts before the application exists, so what it prints while starting is searched
    // for the password too.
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
    // Listed before anything is saved, so the fixture has the id even when a later assertion ends
    // the test early.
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
    // The form leaving the window marks the end of the save; what was stored is read only after
    // that.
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
    // Being connected is not enough: the table list is read only when loading has ended as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->isConnected() && !session->isLoading(); }, 15000));
    const SidebarTableModel& tables = window->mainView().sidebar().tableModel();
    QStringList names;
    for (int row = 0; row < tables.rowCount(); ++row)
        names << tables.index(row, 0).data().toString();
    EXPECT_TRUE(names.contains(table)) << names.join(u' ').toStdString();

    const QByteArray printed = QByteArray::fromStdString(testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr());
    const QByteArray secret = address->password.toUtf8();
    // This line has to be found too: if the capture had caught nothing, the missing password below
    // would prove nothing.
    EXPECT_TRUE(printed.contains("Connection test succeeded")) << "the outcome is logged";
    EXPECT_FALSE(printed.contains(secret));
    // The password must also stay out of the debug log, the preferences file and the texts shown
    // in the window.
    EXPECT_FALSE(fileText(debugLogPath()).contains(secret));
    EXPECT_FALSE(fileText(preferences.filePath()).contains(secret));
    EXPECT_FALSE(shownTexts(app.connectionWindow()).join(u'\n').contains(address->password));

    test::await(admin->executeQuery(QStringLiteral("DROP TABLE %1").arg(table)));
}

// The connection test outlives the form that started it: closing the window destroys the form
// within a second, while the test still runs to its end and must neither bring the form back nor
// save a connection.
TEST_P(ConnectionFormWindowIntegrationTest, ClosingTheWindowDuringATestDropsTheFormAndItsResult)
{
    // The form is pointed at a local listener, so this case needs no test server of either type.
    test::SilentListener silent;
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
    // The log may already hold such lines, so the count is taken first and only a rise above it
    // passes: with 2 lines before, a third is needed.
    const int before = debugLogLines(QStringLiteral("Connection test failed"));
    click(closed->testButton());
    // Gives the connection test time to be under way when the window closes.
    QTest::qWait(200);
    window.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed.isNull(); }, 1000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return debugLogLines(QStringLiteral("Connection test failed")) > before; },
                                15000))
        << "the test ran to its end after the form had gone";
    EXPECT_EQ(selection.openFlowPage(), nullptr);
    EXPECT_TRUE(manager->connections().isEmpty());
}

// The type's text ends the test name, so it must keep to letters, digits and underscores, as
// GoogleTest asks, and differ between the types.
INSTANTIATE_TEST_SUITE_P(Servers, ConnectionFormWindowIntegrationTest,
                         ::testing::Values(DatabaseType::postgres, DatabaseType::mariadb),
                         [](const auto& info) { return toString(info.param).toStdString(); });

}  // namespace
}  // namespace vorn
