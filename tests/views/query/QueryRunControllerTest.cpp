// A query tab's runs over a real SQLite session: one result tab per
// statement, the bound values, history, errors and the end of a run.
#include "views/query/QueryRunController.h"

#include "database/QueryLog.h"
#include "models/EditBuffer.h"
#include "services/DatabaseSession.h"
#include "views/tabs/QueryTabBinding.h"
#include "views/tabs/TabModel.h"

#include "support/AwaitTask.h"
#include "support/SqliteTestFile.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace vorn {
namespace {

// Drives one QueryRunController against a temporary SQLite file whose table t holds three rows.
// SetUp connects the session, makeController opens a tab in the model and binds a controller to
// that tab's uuid, and runAll gives it text and waits until the model says the run is over. What
// happened is then read from three places: the controller's result tabs, the model's state for the
// uuid, and the process-wide QueryLog. The controller has to go before the session is
// disconnected, as TearDown does.
class QueryRunControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath("shop.db");
        test::makeSqliteFile(path, {"CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)", "INSERT INTO t (name) VALUES ('a'), ('b'), ('c')"});
        session = std::make_shared<DatabaseSession>(test::sqliteConnection(path));
        test::await(session->connect());
        ASSERT_TRUE(session->isConnected());
    }

    void TearDown() override
    {
        controller.reset();
        test::await(session->disconnect(false));
    }

    // Takes the session as a parameter so that a test can pass one that was not connected. The
    // uuid is read from the selected tab, so this relies on a new tab becoming the selected one.
    QueryRunController& makeController(std::shared_ptr<DatabaseSession> on)
    {
        model.createNewQueryTab();
        uuid = model.selectedTab()->uuid();
        controller = std::make_unique<QueryRunController>(new QueryTabBinding(model, uuid), userStatementRunner(on),
                                                          SqlDialect::sqlite);
        return *controller;
    }

    // Runs the whole text as a selection and waits for the run's end.
    void runAll(const QString& text)
    {
        controller->binding().setQueryText(text);
        controller->executeQuery(QueryRun::Range{0, text.size()}, 0);
        // The end is read from the model's tab state, not from the controller. A timeout leaves
        // just this helper, because a fatal assertion returns from the function it stands in; the
        // calling test goes on.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !model.queryState(uuid).isExecuting; }, 10000));
    }

    // The statements logged after the log held `before` entries, in the order they were sent.
    QStringList loggedSince(qsizetype before) const
    {
        QStringList queries;
        const QList<QueryLogEntry>& entries = QueryLog::shared().entries();
        // The log holds its newest entry first, so the new entries are the leading size - before
        // ones, and walking down to 0 gives the order of sending. With before = 2 and five entries
        // now, i runs 2, 1, 0. The count holds as long as the log drops no entry in between.
        for (qsizetype i = entries.size() - before - 1; i >= 0; --i)
            queries << entries[i].query;
        return queries;
    }

    QTemporaryDir folder;
    QString path;
    std::shared_ptr<DatabaseSession> session;
    // Declared ahead of model, whose initialiser takes its address, so it is built first and
    // destroyed later.
    EditBuffer editBuffer;
    TabModel model{&editBuffer};
    QUuid uuid;
    std::unique_ptr<QueryRunController> controller;
};

TEST_F(QueryRunControllerTest, TheSecondOfThreeFailingStaysInItsTabAndOutOfTheHistory)
{
    makeController(session);
    // The log is shared by the whole process, so entries of earlier tests are counted out.
    const qsizetype before = QueryLog::shared().entries().size();
    runAll("SELECT name FROM t ORDER BY id; SELECT nope FROM t; UPDATE t SET name = 'z'");

    const QList<QueryTab>& tabs = controller->queryTabs();
    ASSERT_EQ(tabs.size(), 3);
    for (const QueryTab& tab : tabs)
        EXPECT_FALSE(tab.isExecuting);
    ASSERT_TRUE(tabs[0].result);
    EXPECT_EQ(tabs[0].result->rowCount(), 3);
    EXPECT_FALSE(tabs[1].result);
    EXPECT_EQ(tabs[1].error.value_or("").toStdString(), "Query failed: Failed to prepare statement: no such column: nope");
    ASSERT_TRUE(tabs[2].result);
    EXPECT_EQ(tabs[2].result->affectedRows, 3);
    // The failure in the middle does not move the selection to its tab.
    EXPECT_EQ(controller->selectedTabIndex(), 0);

    const QueryTabState state = model.queryState(uuid);
    EXPECT_FALSE(state.isExecuting);
    // The tab's own state follows the first statement: the second one's error stays out of it, and
    // the ids show that its result is that of the first result tab.
    EXPECT_FALSE(state.errorMessage);
    ASSERT_TRUE(state.queryResult);
    EXPECT_EQ(state.queryResult->id, tabs[0].result->id);
    // The history takes the two statements that succeeded, as they were sent, with the limit added
    // to the SELECT. The log below also has the failed one.
    EXPECT_EQ(state.queryHistory,
              QStringList({"SELECT name FROM t ORDER BY id LIMIT 100", "UPDATE t SET name = 'z'"}));
    // Sent once each, in order.
    EXPECT_EQ(loggedSince(before), QStringList({"SELECT name FROM t ORDER BY id LIMIT 100", "SELECT nope FROM t LIMIT 100", "UPDATE t SET name = 'z'"}));
    EXPECT_EQ(controller->elapsedTime(), 0);
}

TEST_F(QueryRunControllerTest, StatementOneFailingSetsTheErrorAndNoResult)
{
    makeController(session);
    // The first statement is broken and the second is sound, so the tab's state must carry an
    // error although a later statement succeeded and entered the history.
    runAll("SELEC 1; SELECT 2");
    const QueryTabState state = model.queryState(uuid);
    EXPECT_EQ(state.errorMessage.value_or("").toStdString(), "Query failed: Failed to prepare statement: near \"SELEC\": syntax error");
    EXPECT_FALSE(state.queryResult);
    EXPECT_EQ(state.queryHistory, QStringList({"SELECT 2 LIMIT 100"}));

    // The next run replaces the tabs, with new identities, and clears the error.
    const QUuid firstId = controller->queryTabs()[0].id;
    // Selecting the second tab first makes the check for index 0 below meaningful: the next run
    // has one tab, and index 1 would point past it.
    controller->setSelectedTabIndex(1);
    runAll("SELECT 3");
    ASSERT_EQ(controller->queryTabs().size(), 1);
    EXPECT_NE(controller->queryTabs()[0].id, firstId);
    EXPECT_EQ(controller->selectedTabIndex(), 0);
    EXPECT_FALSE(model.queryState(uuid).errorMessage);
    EXPECT_TRUE(model.queryState(uuid).queryResult);
}

TEST_F(QueryRunControllerTest, WithoutADriverEveryStatementSaysNotConnected)
{
    // Points at the same file, but connect() is not called on it, so the statements fail for want
    // of a connection and not of a database.
    auto unconnected = std::make_shared<DatabaseSession>(test::sqliteConnection(path));
    makeController(unconnected);
    runAll("SELECT 1; SELECT 2");
    for (const QueryTab& tab : controller->queryTabs())
        EXPECT_EQ(tab.error, "Not connected to database");
    EXPECT_EQ(model.queryState(uuid).errorMessage, "Not connected to database");
    EXPECT_TRUE(model.queryState(uuid).queryHistory.isEmpty());
}

TEST_F(QueryRunControllerTest, RunIsOffForEmptyTextDuringARunAndWhileACommitHoldsTheConnection)
{
    QueryRunController& tab = makeController(session);
    EXPECT_FALSE(tab.canRun());
    tab.binding().setQueryText("SELECT 1");
    EXPECT_TRUE(tab.canRun());

    {
        auto lock = session->tryLockCommit();
        ASSERT_TRUE(lock);
        // The test passes the session's flag on by hand, here and again after the block, where the
        // lock has been released by leaving its scope.
        tab.setCommitRunning(session->isCommitting());
        EXPECT_FALSE(tab.canRun());
        const qsizetype before = QueryLog::shared().entries().size();
        // The text is runnable, so only the commit can stop this call. It must leave no result tab
        // and log nothing.
        tab.executeQuery(QueryRun::Range{0, 0}, 0);
        EXPECT_TRUE(tab.queryTabs().isEmpty());
        EXPECT_EQ(QueryLog::shared().entries().size(), before);
    }
    tab.setCommitRunning(session->isCommitting());
    EXPECT_TRUE(tab.canRun());

    // A picker change mid-run changes nothing already sent; a second Run
    // while the first goes on is refused.
    tab.binding().setQueryText("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 300000) "
                               "SELECT count(*) FROM c; SELECT name FROM t");
    // Counting to 300000 keeps the first statement busy while the lines below change the limit and
    // ask for another run.
    tab.executeQuery(QueryRun::Range{0, tab.binding().queryText().size()}, 0);
    EXPECT_FALSE(tab.canRun());
    tab.setDefaultLimit(QueryLimit::twentyFive);
    tab.executeQuery(QueryRun::Range{0, 0}, 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !model.queryState(uuid).isExecuting; }, 10000));
    // LIMIT 100 and not 25 shows that the text to send was fixed when the run began. Had the
    // second call been accepted, it would have chosen the one statement at caret 0 and left one
    // tab instead of two.
    EXPECT_EQ(model.queryState(uuid).queryHistory.last(), "SELECT name FROM t LIMIT 100");
    EXPECT_EQ(tab.queryTabs().size(), 2);
}

TEST_F(QueryRunControllerTest, TheTickerCountsDuringARunAndAClosedTabMidRunIsNoCrash)
{
    QueryRunController& tab = makeController(session);
    // The recursion has no bound, so this statement cannot finish by itself and the run is sure to
    // be going on when the tab is closed.
    tab.binding().setQueryText("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) SELECT count(*) FROM c");
    QSignalSpy ticks(&tab, &QueryRunController::elapsedTimeChanged);
    tab.executeQuery(std::nullopt, std::nullopt);
    EXPECT_EQ(tab.elapsedTime(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&tab] { return tab.elapsedTime() > 0.15; }, 5000));
    EXPECT_TRUE(model.queryState(uuid).isExecuting);

    // Closing the tab lets go of its controller; the endless statement ends
    // with the session's disconnect, and nothing is left to touch.
    controller.reset();
    model.closeTab(model.selectedTab().value());
    test::await(session->disconnect(false));
    // Lets events still queued from the ended statement be delivered while the controller is gone.
    QTest::qWait(50);
    EXPECT_FALSE(model.queryStates().contains(uuid));
}

}  // namespace
}  // namespace vorn
