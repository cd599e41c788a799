// The database window's commit-all against the real PostgreSQL and MariaDB
// test servers and a SQLite file: what reaches the query log and the
// database, what stays pending, and what the window shows afterwards.
#include "views/window/MainDatabaseView.h"

#include "database/DatabaseDriverFactory.h"
#include "models/AppSettings.h"
#include "models/EditBuffer.h"
#include "models/EditSqlText.h"
#include "services/ConnectionManager.h"
#include "services/DatabaseSession.h"
#include "services/KeychainService.h"
#include "database/QueryLog.h"
#include "views/components/BarButton.h"
#include "views/window/PendingChangesBar.h"
#include "views/tabs/TabModel.h"
#include "models/EditFixtures.h"

#include "support/AwaitTask.h"
#include "support/DatabaseTarget.h"
#include "support/TemporaryPreferences.h"
#include "support/RowTexts.h"
#include "support/TestEnvironment.h"

#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace vorn {
namespace {

using namespace test;

using Target = DatabaseTarget;

// Works with two connections: the window under test uses the session, while m_admin prepares the
// tables and reads the results from outside. What the admin sees is therefore what was really
// committed, not what the window believes.
class CommitAllIntegrationTest : public testing::TestWithParam<Target> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // Ten hexadecimal digits of a new uuid keep the table names of different runs on a shared
        // server apart.
        const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
        m_table = "items_" + suffix;
        m_other = "other_" + suffix;
        m_renamed = "renamed_" + suffix;

        const std::optional<Connection> target =
            targetConnection(GetParam(), "Commit test", m_folder.filePath("commit.sqlite"), &m_address);
        VORN_REQUIRE(target, "The test server");
        const Connection& connection = *target;
        if (GetParam() != Target::sqlite) {
            VORN_REQUIRE(TestEnvironment::hasSecretService(), "The Secret Service");
            // The session is given only the connection, not the password, so the password has to
            // be in the keychain before the session is created. The id is remembered after saving,
            // which tells TearDown whether there is an entry to delete.
            await(KeychainService::savePassword(m_address.password, connection.id));
            m_passwordId = connection.id;
        }
        m_admin = connectedAdmin(connection, m_address);
        // The tables are created before the window connects, so the table list it loads already
        // contains them.
        admin("CREATE TABLE " + quoted(m_table) + " (id INTEGER PRIMARY KEY, note VARCHAR(200))");
        admin("INSERT INTO " + quoted(m_table) + " (id, note) VALUES (1, 'first'), (2, 'second')");
        admin("CREATE TABLE " + quoted(m_other) + " (id INTEGER PRIMARY KEY)");

        m_session = std::make_shared<DatabaseSession>(connection);
        m_view = std::make_unique<MainDatabaseView>(m_session, m_manager, AppSettings::shared(), std::function<void()>{});
        m_view->show();
        // Runs the event loop for up to 15 seconds; connecting and loading happen asynchronously
        // and would not advance without it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_session->isConnected() && !m_session->isLoading(); }, 15000));
        ASSERT_TRUE(m_session->tables().contains(m_table));
    }

    // GoogleTest calls this even when SetUp failed or skipped halfway, hence the checks for what
    // was actually created. The view goes before its session, and the session disconnects before
    // the tables are dropped, so that the window no longer uses them.
    void TearDown() override
    {
        m_view.reset();
        if (m_session)
            await(m_session->disconnect(false));
        if (m_admin) {
            readyAdminForCleanUp(*m_admin);
            // Depending on the test, a table may have been dropped or renamed, or never created
            // under its new name; IF EXISTS covers each of these.
            for (const QString& table : {m_table, m_other, m_renamed})
                admin("DROP TABLE IF EXISTS " + quoted(table));
            await(m_admin->disconnect());
        }
        if (m_passwordId)
            await(KeychainService::deletePassword(*m_passwordId));
    }

    bool isMariaDB() const { return GetParam() == Target::mariadb; }
    QString quoted(const QString& table) const { return EditSqlText(m_admin->dialect()).identifier(table); }
    QueryResult admin(const QString& sql) { return await(m_admin->executeQuery(sql)); }
    // The rows of the table as "id|note", by id.
    QStringList rows(const QString& table)
    {
        return test::rowTexts(admin("SELECT id, note FROM " + quoted(table) + " ORDER BY id"));
    }
    QStringList adminTables() { return await(m_admin->listTables(schema())); }

    std::optional<QString> schema() const { return m_session->currentSchema(); }
    DatabaseEdit::Header onTable(const QString& table) const { return on(table, schema()); }
    EditBuffer& buffer() const { return m_view->editBuffer(); }
    // In buffer order, so comparing two of these lists also detects edits that were reordered or
    // queued anew with other ids.
    QList<QUuid> pendingIds() const
    {
        QList<QUuid> ids;
        for (const DatabaseEditPtr& edit : buffer().pendingEdits())
            ids.append(edit->id);
        return ids;
    }

    // Statements logged from now on.
    void markLog() { m_logMark = QueryLog::shared().entries().size(); }
    // The statements logged since the mark, oldest first: the transaction
    // statements and those naming a table of the test (catalogue reads of the
    // table list name none).
    QStringList loggedStatements() const
    {
        // The log puts the newest entry first, so entries added since the mark have the lowest
        // indices. With 10 entries at the mark and 13 now, the loop runs from index 2 down to 0,
        // which yields them oldest first. This relies on the log not shrinking in between.
        const QList<QueryLogEntry>& entries = QueryLog::shared().entries();
        QStringList statements;
        for (qsizetype index = entries.size() - m_logMark - 1; index >= 0; --index) {
            const QString& query = entries[index].query;
            const bool transaction = query == "BEGIN" || query == "COMMIT" || query == "ROLLBACK";
            if (transaction || query.contains(m_table) || query.contains(m_other) || query.contains(m_renamed))
                statements.append(query);
        }
        return statements;
    }

    void save() { m_view->saveAllChanges(); }
    // Returns at once if no commit is running, so it must follow save(), which sets the committing
    // state before it returns. False means that the commit was still running after 15 seconds.
    bool waitForCommit()
    {
        return QTest::qWaitFor([&] { return !m_view->isCommitting(); }, 15000);
    }
    // Finds the alert by its title among the view's visible message boxes; null means that no
    // failure is being shown.
    QMessageBox* commitFailedAlert() const
    {
        for (QMessageBox* box : m_view->findChildren<QMessageBox*>()) {
            if (box->isVisible() && box->windowTitle() == "Commit Failed")
                return box;
        }
        return nullptr;
    }

    TemporaryPreferences m_preferences;
    QTemporaryDir m_folder;
    ConnectionManager m_manager;
    ServerAddress m_address;
    std::optional<QUuid> m_passwordId;
    std::shared_ptr<DatabaseDriver> m_admin;
    std::shared_ptr<DatabaseSession> m_session;
    std::unique_ptr<MainDatabaseView> m_view;
    QString m_table;
    QString m_other;
    QString m_renamed;
    qsizetype m_logMark = 0;
};

TEST_P(CommitAllIntegrationTest, aQueuedDropIsCommittedAndTheTableIsGone)
{
    buffer().dropTable(std::make_shared<DropTableEdit>(onTable(m_other), false, false));
    ASSERT_TRUE(m_view->pendingChangesBar().isVisible());
    // Taken before saving, because the buffer is empty once the commit has succeeded.
    const QString drop = buffer().generateSQL(*m_session->databaseDriver()).first().joinedText();
    markLog();

    save();
    ASSERT_TRUE(waitForCommit());

    // MariaDB commits a DROP by itself: nothing is left for a transaction.
    const QStringList expected = isMariaDB() ? QStringList{drop} : QStringList{"BEGIN", drop, "COMMIT"};
    EXPECT_EQ(loggedStatements(), expected);
    EXPECT_FALSE(adminTables().contains(m_other));
    EXPECT_FALSE(m_session->tables().contains(m_other));
    EXPECT_TRUE(buffer().pendingEdits().isEmpty());
    EXPECT_TRUE(buffer().isCommitted());
    EXPECT_FALSE(m_view->pendingChangesBar().isVisible());
    EXPECT_EQ(commitFailedAlert(), nullptr);
}

TEST_P(CommitAllIntegrationTest, aValueWithSemicolonQuoteAndBackslashCommitsExactlyAndOnlyOnce)
{
    // Each special character could break a statement in its own way: the semicolons if SQL were
    // split at them, the quote if it were not doubled or escaped, and the backslash because
    // MariaDB by default treats it as an escape character in strings.
    const QString value = "a; DROP TABLE x; -- it's \\ here;";
    buffer().addEdit(updateRow(onTable(m_table), byKey({{"id", EditValue::integer(1)}}),
                               {{"note", EditValue::string(value)}}));
    m_view->tabModel().openTablePermanently(m_table);
    // Only the difference matters: a commit has to refresh the open tab of the table exactly once.
    const int refreshes = m_view->tabModel().tableState(m_table).refreshTrigger;
    markLog();

    save();
    ASSERT_TRUE(waitForCommit());
    EXPECT_EQ(rows(m_table), QStringList({"1|" + value, "2|second"}));
    EXPECT_EQ(loggedStatements().count("BEGIN"), 1);
    EXPECT_EQ(loggedStatements().count("COMMIT"), 1);
    EXPECT_EQ(m_view->tabModel().tableState(m_table).refreshTrigger, refreshes + 1);

    // Nothing is left to send a second time.
    markLog();
    save();
    ASSERT_TRUE(waitForCommit());
    EXPECT_TRUE(loggedStatements().isEmpty());
}

// Three edits are queued and the second must fail, so the test sees both that the first is undone
// and that the third is never sent.
TEST_P(CommitAllIntegrationTest, aFailingSecondStatementRollsBackAndKeepsEveryEdit)
{
    buffer().addEdit(insertRow(onTable(m_table), {{"id", EditValue::integer(10)}, {"note", EditValue::string("new")}}));
    // Id 1 exists: the insert fails.
    buffer().addEdit(insertRow(onTable(m_table), {{"id", EditValue::integer(1)}, {"note", EditValue::string("dup")}}));
    buffer().addEdit(updateRow(onTable(m_table), byKey({{"id", EditValue::integer(2)}}),
                               {{"note", EditValue::string("changed")}}));
    const QList<QUuid> pending = pendingIds();
    const QString summary = m_view->pendingChangesBar().summaryLabel().text();
    // Holds the statements per edit, in queue order. plan[2] belongs to the update and must be
    // missing from the log.
    const QList<EditStatements> plan = buffer().generateSQL(*m_session->databaseDriver());
    markLog();

    save();
    ASSERT_TRUE(waitForCommit());

    EXPECT_EQ(loggedStatements(),
              QStringList({"BEGIN", plan[0].joinedText(), plan[1].joinedText(), "ROLLBACK"}));
    EXPECT_EQ(rows(m_table), QStringList({"1|first", "2|second"}));
    EXPECT_EQ(pendingIds(), pending);
    EXPECT_FALSE(buffer().isCommitted());
    EXPECT_TRUE(m_view->pendingChangesBar().isVisible());
    EXPECT_EQ(m_view->pendingChangesBar().summaryLabel().text(), summary);
    QMessageBox* alert = commitFailedAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    // The alert has to quote the statement that failed, not just report the failure.
    EXPECT_TRUE(alert->informativeText().contains(plan[1].joinedText())) << alert->informativeText().toStdString();
}

// The window passes the rename on to its tabs after the commit: tab, selection and table record
// all move to the new name, and nothing remains under the old one.
TEST_P(CommitAllIntegrationTest, aRenamedTableKeepsItsOpenTab)
{
    m_view->tabModel().openTablePermanently(m_table);
    buffer().renameTable(std::make_shared<RenameTableEdit>(onTable(m_table), m_renamed));

    save();
    ASSERT_TRUE(waitForCommit());

    EXPECT_EQ(m_view->tabModel().openTabs(), QList<DatabaseTab>{DatabaseTab::table(m_renamed)});
    EXPECT_EQ(m_view->tabModel().selectedTab(), DatabaseTab::table(m_renamed));
    EXPECT_TRUE(m_view->tabModel().tableStates().contains(m_renamed));
    EXPECT_FALSE(m_view->tabModel().tableStates().contains(m_table));
    EXPECT_TRUE(m_session->tables().contains(m_renamed));
    EXPECT_EQ(rows(m_renamed), QStringList({"1|first", "2|second"}));
}

// Runs each test of this suite once per database, with the target's name in the test name.
INSTANTIATE_TEST_SUITE_P(Databases, CommitAllIntegrationTest,
                         testing::Values(Target::postgres, Target::mariadb, Target::sqlite), targetName);

// Adds nothing to the fixture. The separate suite name allows tests to run on MariaDB alone,
// without repeating the tests registered for the base suite.
class CommitAllMariaDBTest : public CommitAllIntegrationTest {};

// MariaDB commits a DROP at once: it stays applied when a row edit fails later.
TEST_P(CommitAllMariaDBTest, anAppliedDropLeavesTheBufferAndTheFailedRowEditsStay)
{
    buffer().dropTable(std::make_shared<DropTableEdit>(onTable(m_other), false, false));
    buffer().addEdit(updateRow(onTable(m_table), byKey({{"id", EditValue::integer(2)}}),
                               {{"note", EditValue::string("changed")}}));
    buffer().addEdit(insertRow(onTable(m_table), {{"id", EditValue::integer(1)}, {"note", EditValue::string("dup")}}));
    // The drop was queued first, so leaving out the first id gives the two row edits.
    const QList<QUuid> rowEdits = pendingIds().mid(1);

    save();
    ASSERT_TRUE(waitForCommit());

    EXPECT_FALSE(adminTables().contains(m_other));
    EXPECT_FALSE(m_session->tables().contains(m_other));
    EXPECT_EQ(pendingIds(), rowEdits);
    // The update of row 2 succeeded before the insert with the existing id 1 failed, and it was
    // rolled back with it.
    EXPECT_EQ(rows(m_table), QStringList({"1|first", "2|second"}));
    QMessageBox* alert = commitFailedAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->informativeText().contains("1 change was applied")) << alert->informativeText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Databases, CommitAllMariaDBTest, testing::Values(Target::mariadb), targetName);

// Holds the tests that need a commit stopped midway. One connection locks the table, the admin
// connection watches for the waiting statement, and the window's commit hangs in between.
class CommitAllPostgresTest : public CommitAllIntegrationTest {
protected:
    // Holds a lock on the table from a second connection, so that the
    // commit's statement on it waits.
    std::shared_ptr<DatabaseDriver> lockTable()
    {
        auto locker = DatabaseDriverFactory::createDriver(DatabaseType::postgres);
        await(locker->connect(m_address.host, m_address.port, m_address.database, m_address.user, m_address.password,
                              std::nullopt, SSLMode::disable));
        // PostgreSQL allows LOCK TABLE only inside a transaction and keeps the lock until that
        // transaction ends. The tests release it with ROLLBACK.
        await(locker->executeQuery("BEGIN"));
        // This mode conflicts with every other lock, plain reads included. rows() on this table
        // would hang until the lock is released.
        await(locker->executeQuery("LOCK TABLE " + quoted(m_table) + " IN ACCESS EXCLUSIVE MODE"));
        return locker;
    }

    // The backend whose statement waits for the lock, once there is one.
    std::optional<QString> waitingBackend()
    {
        std::optional<QString> pid;
        (void)QTest::qWaitFor(
            [&] {
                // Reads only the activity view, so it is not blocked itself. Its own text also
                // contains the table name, but it does not wait for a lock and is filtered out by
                // the first condition.
                const QueryResult result = admin("SELECT pid FROM pg_stat_activity WHERE wait_event_type = 'Lock'"
                                                 " AND query LIKE '%"
                                                 + m_table + "%'");
                if (result.rowCount() == 1)
                    pid = result.cellText(0, 0).value_or(QString());
                return pid.has_value();
            },
            10000);
        return pid;
    }
};

TEST_P(CommitAllPostgresTest, aConnectionLostBetweenBeginAndCommitFailsTheCommitWithoutRetry)
{
    buffer().addEdit(insertRow(onTable(m_table), {{"id", EditValue::integer(10)}, {"note", EditValue::string("new")}}));
    buffer().addEdit(updateRow(onTable(m_table), byKey({{"id", EditValue::integer(2)}}),
                               {{"note", EditValue::string("changed")}}));
    const QList<QUuid> pending = pendingIds();
    const QString insert = buffer().generateSQL(*m_session->databaseDriver()).first().joinedText();
    // Locked before saving, so that the commit gets past its BEGIN and then stops at the insert.
    const auto locker = lockTable();
    markLog();

    save();
    const std::optional<QString> backend = waitingBackend();
    ASSERT_TRUE(backend);
    admin("SELECT pg_terminate_backend(" + *backend + ")");
    // Only after the backend has been terminated; releasing the lock earlier would let the insert
    // go ahead and the commit succeed.
    await(locker->executeQuery("ROLLBACK"));
    ASSERT_TRUE(waitForCommit());
    await(locker->disconnect());

    // The insert may appear once only: sending it again on a new connection would run it outside
    // the transaction that was lost.
    EXPECT_EQ(loggedStatements().count(insert), 1);
    EXPECT_FALSE(loggedStatements().contains("COMMIT"));
    EXPECT_EQ(rows(m_table), QStringList({"1|first", "2|second"}));
    EXPECT_EQ(pendingIds(), pending);
    EXPECT_NE(commitFailedAlert(), nullptr);
}

// The second save arrives while the commit is running and must be ignored; the third comes after
// it, when nothing is pending any more. Neither may open another transaction.
TEST_P(CommitAllPostgresTest, aQuickDoubleSaveSendsOneBegin)
{
    buffer().addEdit(updateRow(onTable(m_table), byKey({{"id", EditValue::integer(2)}}),
                               {{"note", EditValue::string("changed")}}));
    markLog();

    save();
    EXPECT_TRUE(m_view->isCommitting());
    EXPECT_FALSE(m_view->pendingChangesBar().saveButton().isEnabled());
    save();
    ASSERT_TRUE(waitForCommit());
    save();
    ASSERT_TRUE(waitForCommit());

    EXPECT_EQ(loggedStatements().count("BEGIN"), 1);
    EXPECT_EQ(rows(m_table), QStringList({"1|first", "2|changed"}));
}

TEST_P(CommitAllPostgresTest, anEditMadeWhileTheCommitRunsStaysPending)
{
    buffer().addEdit(updateRow(onTable(m_table), byKey({{"id", EditValue::integer(2)}}),
                               {{"note", EditValue::string("changed")}}));
    const auto locker = lockTable();
    save();
    // Waits until the commit is held up at the lock, so that the next edit is certain to arrive
    // while it is running.
    ASSERT_TRUE(waitingBackend());
    buffer().addEdit(updateRow(onTable(m_table), byKey({{"id", EditValue::integer(1)}}),
                               {{"note", EditValue::string("later")}}));
    const QUuid later = buffer().pendingEdits().last()->id;
    await(locker->executeQuery("ROLLBACK"));
    ASSERT_TRUE(waitForCommit());
    await(locker->disconnect());

    EXPECT_EQ(rows(m_table), QStringList({"1|first", "2|changed"}));
    // A successful commit removes only the edits it sent. Clearing the whole buffer would lose the
    // later edit without ever writing it.
    EXPECT_EQ(pendingIds(), QList<QUuid>{later});
    EXPECT_TRUE(m_view->pendingChangesBar().isVisible());
}

INSTANTIATE_TEST_SUITE_P(Databases, CommitAllPostgresTest, testing::Values(Target::postgres), targetName);

}  // namespace
}  // namespace vorn
