/*
 * Checks when a schema or database switch has to ask first, what its warning says, and what
 * cancelling or confirming does to tabs and queued edits. Each test builds its own switcher over
 * the fixture's connected session and, except for the warning table, its shared buffer and tab
 * model. A switch request either runs at once or is held as a pending name until confirmSwitch or
 * cancelSwitch. Tests that expect a confirmed switch to empty the tabs or the buffer call
 * installReset before the first request.
 */
#include "views/window/DatabaseSwitcher.h"

#include "models/EditBuffer.h"
#include "models/UpdateRowEdit.h"
#include "services/DatabaseSession.h"
#include "views/tabs/TabModel.h"

#include "support/AwaitTask.h"
#include "support/SqliteTestFile.h"
#include "support/TemporaryPreferences.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace vorn {
namespace {

// The switcher with a connected SQLite session, whose "temp" schema is a
// real second schema.
class DatabaseSwitcherTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so the tests can rely on an open
    // session.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("shop.db"));
        test::makeSqliteFile(path, {QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY)")});
        Connection connection;
        connection.id = QUuid::createUuid();
        connection.name = QStringLiteral("Shop");
        connection.type = DatabaseType::sqlite;
        connection.filePath = path;
        // PickingTheCurrentNameDoesNothing passes this same value back as the database already in
        // use.
        connection.database = path;
        session = std::make_shared<DatabaseSession>(connection);
        test::await(session->connect());
        ASSERT_TRUE(session->isConnected());
    }

    void addRowEdit(const QString& table)
    {
        buffer.addEdit(std::make_shared<UpdateRowEdit>(DatabaseEdit::Header::fresh(table, std::nullopt),
                                                       RowIdentifier{}, ColumnValues{}, ColumnValues{}));
    }

    // Runs the event loop for up to five seconds and returns false on timeout. Tests that switch
    // end with it, so a load begun by the switch is over before their objects go away.
    bool waitUntilIdle() const
    {
        return QTest::qWaitFor([&] { return !session->isLoading(); }, 5000);
    }

    test::TemporaryPreferences preferences;
    QTemporaryDir folder;
    // Declared after folder, so the fixture drops its reference to the session before the
    // directory is removed.
    std::shared_ptr<DatabaseSession> session;
    EditBuffer buffer;
    // Holds a pointer to buffer, which therefore has to be declared first and destroyed last.
    TabModel tabs{&buffer};
};

TEST_F(DatabaseSwitcherTest, WithNoTabAndNoPendingEditASwitchRunsAtOnce)
{
    DatabaseSwitcher direct(session, tabs, buffer);
    QSignalSpy asked(&direct, &DatabaseSwitcher::switchConfirmationRequested);
    direct.handleSchemaSwitch(QStringLiteral("temp"));
    EXPECT_EQ(asked.count(), 0);
    // No event loop runs between the request and this check, so the switch must take effect inside
    // the call.
    EXPECT_EQ(session->currentSchema(), QStringLiteral("temp"));
    EXPECT_TRUE(waitUntilIdle());
}

TEST_F(DatabaseSwitcherTest, PendingEditsAskEvenWithoutATabAndAConfirmedSwitchEmptiesTheBuffer)
{
    DatabaseSwitcher ask(session, tabs, buffer);
    ask.installReset();
    QSignalSpy asked(&ask, &DatabaseSwitcher::switchConfirmationRequested);
    // Two edits to one table count as two changes, which is where the 2 in the warning comes from.
    addRowEdit(QStringLiteral("customers"));
    addRowEdit(QStringLiteral("customers"));

    ask.handleSchemaSwitch(QStringLiteral("temp"));
    ASSERT_EQ(asked.count(), 1);
    // While the question is open the session must still be on main, the default schema of an
    // SQLite connection.
    EXPECT_EQ(session->currentSchema(), QStringLiteral("main"));
    EXPECT_EQ(ask.switchWarningMessage(), QStringLiteral("Switching to schema 'temp' will close all open tabs and "
                                                         "discard 2 uncommitted changes. Do you want to continue?"));

    ask.cancelSwitch();
    EXPECT_FALSE(ask.pendingSchemaSwitchName());
    EXPECT_EQ(buffer.changeCount(), 2);
    EXPECT_EQ(session->currentSchema(), QStringLiteral("main"));

    ask.handleSchemaSwitch(QStringLiteral("temp"));
    ask.confirmSwitch();
    EXPECT_EQ(session->currentSchema(), QStringLiteral("temp"));
    // The buffer is expected to be empty as soon as confirmSwitch returns, whereas the tab test
    // allows time for closing.
    EXPECT_FALSE(buffer.hasChanges());
    EXPECT_FALSE(ask.pendingSchemaSwitchName());
    EXPECT_TRUE(waitUntilIdle());
}

TEST_F(DatabaseSwitcherTest, TheWarningCountsTheTabsUncommittedChanges)
{
    struct Case {
        QList<std::pair<const char*, int>> tabChanges;
        bool schema;
        QString message;
    };
    // The first row adds 1 + 2 to get 3 changes, the second needs the singular, and the last two
    // drop the discard clause. The target names need not exist, because no case confirms its
    // switch.
    const Case cases[] = {
        {{{"customers", 1}, {"orders", 2}}, true, "Switching to schema 'sales' will close all open tabs and discard 3 uncommitted changes. Do you want to continue?"},
        {{{"customers", 1}}, false, "Switching to database 'other' will close all open tabs and discard 1 uncommitted change. Do you want to continue?"},
        {{}, true, "Switching to schema 'sales' will close all open tabs. Do you want to continue?"},
        {{}, false, "Switching to database 'other' will close all open tabs. Do you want to continue?"},
    };
    for (const Case& c : cases) {
        // A fresh buffer stays empty, so the number in the warning can come from the tabs alone.
        EditBuffer caseBuffer;
        TabModel caseTabs(&caseBuffer);
        DatabaseSwitcher caseSwitcher(session, caseTabs, caseBuffer);
        caseTabs.createNewQueryTab();
        for (const auto& [table, count] : c.tabChanges) {
            caseTabs.openTablePermanently(QString::fromUtf8(table));
            caseTabs.reportEditState(QString::fromUtf8(table), true, count, true);
        }
        // A tab whose edits were taken back counts nothing.
        caseTabs.openTablePermanently(QStringLiteral("clean"));
        // Sets only the count, without reporting edits. The first case must still say 3, not 8.
        caseTabs.setTableField(QStringLiteral("clean"), &TableTabState::changeCount, 5);
        if (c.schema)
            caseSwitcher.handleSchemaSwitch(QStringLiteral("sales"));
        else
            caseSwitcher.handleDatabaseSwitch(QStringLiteral("other"));
        EXPECT_EQ(caseSwitcher.switchWarningMessage(), c.message);
    }
}

TEST_F(DatabaseSwitcherTest, CancelKeepsTheTabsAndConfirmClosesThemAll)
{
    DatabaseSwitcher ask(session, tabs, buffer);
    ask.installReset();
    tabs.createNewQueryTab();
    tabs.openTablePermanently(QStringLiteral("customers"));
    tabs.openTableTemporarily(QStringLiteral("orders"));
    tabs.reportEditState(QStringLiteral("customers"), false, 0, true);
    // Copies taken before the request, so the state after cancelling can be compared with them.
    const QList<DatabaseTab> open = tabs.openTabs();
    const std::optional<DatabaseTab> selected = tabs.selectedTab();
    ASSERT_EQ(open.size(), 3);

    ask.handleSchemaSwitch(QStringLiteral("temp"));
    EXPECT_EQ(ask.pendingSchemaSwitchName(), QStringLiteral("temp"));
    ask.cancelSwitch();
    // Lets the event loop run, so that a close wrongly put off until later would show up in the
    // checks below.
    QTest::qWait(10);
    EXPECT_EQ(tabs.openTabs(), open);
    EXPECT_EQ(tabs.selectedTab(), selected);
    EXPECT_EQ(tabs.temporaryTab(), DatabaseTab::table(QStringLiteral("orders")));
    // Two table tabs are open but one state is expected; customers is the table whose edit state
    // was reported.
    EXPECT_EQ(tabs.tableStates().size(), 1);

    ask.handleSchemaSwitch(QStringLiteral("temp"));
    ask.confirmSwitch();
    EXPECT_TRUE(QTest::qWaitFor([&] { return tabs.openTabs().isEmpty(); }, 1000));
    EXPECT_FALSE(tabs.selectedTab());
    EXPECT_FALSE(tabs.temporaryTab());
    EXPECT_TRUE(tabs.tableStates().isEmpty());
    EXPECT_TRUE(tabs.queryStates().isEmpty());
    EXPECT_TRUE(waitUntilIdle());
}

TEST_F(DatabaseSwitcherTest, PickingTheCurrentNameDoesNothing)
{
    DatabaseSwitcher ask(session, tabs, buffer);
    ask.installReset();
    QSignalSpy asked(&ask, &DatabaseSwitcher::switchConfirmationRequested);
    tabs.createNewQueryTab();
    // With a tab open and an edit queued, a real switch would have to ask, so silence here comes
    // from the name being current.
    addRowEdit(QStringLiteral("customers"));
    ask.handleSchemaSwitch(QStringLiteral("main"));
    ask.handleDatabaseSwitch(session->connection().database);
    QTest::qWait(10);
    EXPECT_EQ(asked.count(), 0);
    EXPECT_EQ(tabs.openTabs().size(), 1);
    EXPECT_EQ(buffer.changeCount(), 1);
}

}  // namespace
}  // namespace vorn
