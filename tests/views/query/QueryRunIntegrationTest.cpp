// Query tab runs on real PostgreSQL, MariaDB and SQLite: what reaches the
// server, what each result tab and the bound values hold, read back from the
// query log and the data.
#include "views/query/QueryRunController.h"

#include "database/QueryLog.h"
#include "models/EditBuffer.h"
#include "services/DatabaseSession.h"
#include "services/KeychainService.h"
#include "views/tabs/QueryTabBinding.h"
#include "views/tabs/TabModel.h"

#include "support/AwaitTask.h"
#include "support/DatabaseTarget.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace vorn {
namespace {

using test::DatabaseTarget;

// Runs the same checks on three databases, with two connections to each. The session under test
// belongs to the controller's tab, while admin creates the table, reads the data back and drops
// the table, so what it reads has reached the database outside the tested session. SetUp empties
// the shared query log as its last step, which lets logged() return the whole log as the
// statements of the test.
class QueryRunIntegrationTest : public ::testing::TestWithParam<DatabaseTarget> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory.isValid());
        const std::optional<Connection> target = test::targetConnection(
            GetParam(), QStringLiteral("Query tab"), directory.filePath(QStringLiteral("query.db")), &server);
        // The dereference on the next line relies on this leaving SetUp when there is no target.
        VORN_REQUIRE(target, "The test server");
        connection = *target;
        // The session below is given just the connection, while the password sits in the server
        // address, so it has to be stored under the connection's id before connect().
        if (GetParam() != DatabaseTarget::sqlite) {
            VORN_REQUIRE(test::TestEnvironment::hasSecretService(), "The Secret Service");
            test::await(KeychainService::savePassword(server.password, connection.id));
        }
        admin = test::connectedAdmin(connection, server);
        // Twelve hex digits of a random UUID keep runs that share a server apart. The Id128 form
        // has no braces or dashes, so the name needs no quoting in SQL.
        table = QStringLiteral("qt_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        test::await(admin->executeQuery(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, n INTEGER)").arg(table)));
        // With n at 0 in three rows, the sum of n later tells how many row updates took place.
        test::await(admin->executeQuery(QStringLiteral("INSERT INTO %1 VALUES (1, 0), (2, 0), (3, 0)").arg(table)));
        session = std::make_shared<DatabaseSession>(connection);
        test::await(session->connect());
        ASSERT_TRUE(session->isConnected());
        model.createNewQueryTab();
        uuid = model.selectedTab()->uuid();
        controller = std::make_unique<QueryRunController>(new QueryTabBinding(model, uuid),
                                                          userStatementRunner(session), sqlDialect(connection.type));
        QueryLog::shared().clear();
    }

    void TearDown() override
    {
        controller.reset();
        // The guards are needed because TearDown also runs after SetUp stopped early. The session
        // goes before the table is dropped, since a lock it still held could make DROP TABLE wait.
        if (session)
            test::await(session->disconnect(false));
        if (admin) {
            test::readyAdminForCleanUp(*admin);
            test::await(admin->executeQuery(QStringLiteral("DROP TABLE %1").arg(table)));
            test::await(admin->disconnect());
        }
        if (GetParam() != DatabaseTarget::sqlite)
            test::await(KeychainService::deletePassword(connection.id));
    }

    void runAll(const QString& text)
    {
        controller->binding().setQueryText(text);
        controller->executeQuery(QueryRun::Range{0, text.size()}, 0);
        // The limit is a minute because one test sends 500 statements to a server in a single run.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !model.queryState(uuid).isExecuting; }, 60000));
    }

    // The log holds its newest entry first, so it is read backwards to give the order of sending.
    static QStringList logged()
    {
        QStringList queries;
        const QList<QueryLogEntry>& entries = QueryLog::shared().entries();
        for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry)
            queries << entry->query;
        return queries;
    }

    QTemporaryDir directory;
    test::ServerAddress server;
    Connection connection;
    std::shared_ptr<DatabaseDriver> admin;
    QString table;
    std::shared_ptr<DatabaseSession> session;
    EditBuffer editBuffer;
    TabModel model{&editBuffer};
    QUuid uuid;
    std::unique_ptr<QueryRunController> controller;
};

TEST_P(QueryRunIntegrationTest, EachStatementInItsTabTheFailureWithTheServersTextAndTheCountOfAnUpdate)
{
    runAll(QStringLiteral("SELECT id FROM %1 ORDER BY id; SELECT nope FROM %1; UPDATE %1 SET n = n + 1").arg(table));
    const QList<QueryTab>& tabs = controller->queryTabs();
    ASSERT_EQ(tabs.size(), 3);
    ASSERT_TRUE(tabs[0].result);
    EXPECT_EQ(tabs[0].result->rowCount(), 3);
    ASSERT_TRUE(tabs[1].error);
    // The servers word this error differently, so the check is for the missing column's name, and
    // the full text is printed when it fails.
    EXPECT_TRUE(tabs[1].error->contains("nope")) << tabs[1].error->toStdString();
    ASSERT_TRUE(tabs[2].result);
    // Adding 1 changes the value in each of the rows, so a server that counts changed rows rather
    // than matched ones gives 3 as well.
    EXPECT_EQ(tabs[2].result->affectedRows, 3);
    EXPECT_EQ(model.queryState(uuid).queryHistory,
              QStringList({QStringLiteral("SELECT id FROM %1 ORDER BY id LIMIT 100").arg(table),
                           QStringLiteral("UPDATE %1 SET n = n + 1").arg(table)}));
    // Every statement went out once, in order, and the update ran once.
    EXPECT_EQ(logged(), QStringList({QStringLiteral("SELECT id FROM %1 ORDER BY id LIMIT 100").arg(table), QStringLiteral("SELECT nope FROM %1 LIMIT 100").arg(table), QStringLiteral("UPDATE %1 SET n = n + 1").arg(table)}));
    // Three rows raised once from 0 sum to 3; an update sent twice would give 6.
    const QueryResult sum = test::await(admin->executeQuery(QStringLiteral("SELECT SUM(n) FROM %1").arg(table)));
    EXPECT_EQ(sum.cellText(0, 0), "3");
}

TEST_P(QueryRunIntegrationTest, ASelectOfNoRowsAndARunOfManyStatementsInOrder)
{
    runAll(QStringLiteral("SELECT id FROM %1 WHERE id > 10").arg(table));
    // A SELECT without rows still has a result, with a row count of 0, which differs from having
    // no result.
    ASSERT_TRUE(model.queryState(uuid).queryResult);
    EXPECT_EQ(model.queryState(uuid).queryResult->rowCount(), 0);

    QStringList statements;
    // All 500 statements write to the same row with a rising value, so the row ends at 499 only if
    // the last one sent was also the last one run.
    for (int i = 0; i < 500; ++i)
        statements << QStringLiteral("UPDATE %1 SET n = %2 WHERE id = 1").arg(table).arg(i);
    runAll(statements.join(";\n"));
    EXPECT_EQ(controller->queryTabs().size(), 500);
    // mid(1) skips the SELECT of the first run. The rest must equal the list exactly: the split
    // takes away the semicolons and line breaks, and an UPDATE gets no limit.
    EXPECT_EQ(logged().mid(1), statements);
    const QueryResult last = test::await(admin->executeQuery(QStringLiteral("SELECT n FROM %1 WHERE id = 1").arg(table)));
    EXPECT_EQ(last.cellText(0, 0), "499");
}

// The third argument names the instances, so a failure tells which database it came from.
INSTANTIATE_TEST_SUITE_P(Databases, QueryRunIntegrationTest,
                         ::testing::Values(DatabaseTarget::postgres, DatabaseTarget::mariadb, DatabaseTarget::sqlite),
                         test::targetName);

}  // namespace
}  // namespace vorn
