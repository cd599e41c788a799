/*
 * Commits the pending edits of an EditBuffer through a DatabaseSession and checks what is left in
 * the buffer, the session and the SQLite file. The fixture gives each test a fresh file and an
 * opened session; a test queues edits, runs them through commit() and reads the rows back with
 * names(). The rename callback records its argument and the session's tables at that moment, which
 * lets a test tell what happens before the table reload from what happens after it.
 */
#include "services/WindowCommit.h"

#include "models/EditBuffer.h"
#include "models/EditFixtures.h"
#include "services/DatabaseSession.h"

#include "support/AwaitTask.h"
#include "support/SqliteTestFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vorn {
namespace {

using test::byKey;
using test::insertRow;
using test::make;
using test::on;
using test::updateRow;

// A window's commit-all over a real session on a SQLite file, without the
// window: a table "items" (id, name) with the rows 1 and 2.
class WindowCommitTest : public ::testing::Test {
protected:
    // Calls connection() while the members are still being built, which works because folder is
    // declared, and so constructed, before session.
    WindowCommitTest()
        : session(std::make_shared<DatabaseSession>(connection())) {}

    void SetUp() override { test::await(session->connect()); }

    Connection connection()
    {
        const QString path = folder.filePath(QStringLiteral("items.db"));
        test::makeSqliteFile(path, {QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT)"), QStringLiteral("INSERT INTO items VALUES (1, 'one'), (2, 'two')")});
        Connection connection;
        connection.id = QUuid::createUuid();
        connection.type = DatabaseType::sqlite;
        connection.filePath = path;
        return connection;
    }

    // Waits for the commit to end. An empty optional means that it did not start; one that started
    // and failed is reported in the outcome's failure instead.
    std::optional<WindowCommitOutcome> commit()
    {
        return test::await(WindowCommit::commit(session, &buffer, [this](const QHash<QString, QString>& renames) {
            followedRenames = renames;
            tablesWhenRenamesFollowed = session->tables();
        }));
    }

    QStringList names(const QString& table)
    {
        // ORDER BY id fixes the row order, so that the list can be compared as a whole.
        const QueryResult result =
            test::await(session->executeQuery(QStringLiteral("SELECT name FROM %1 ORDER BY id").arg(table)));
        QStringList names;
        for (qint64 row = 0; row < result.rowCount(); ++row)
            names << result.cell(row, 0)->toString();
        return names;
    }

    // Must stay above session: the constructor needs its path, and members are destroyed in
    // reverse order, so the directory outlives the fixture's hold on the session.
    QTemporaryDir folder;
    std::shared_ptr<DatabaseSession> session;
    EditBuffer buffer;
    QHash<QString, QString> followedRenames;
    QStringList tablesWhenRenamesFollowed;
};

TEST_F(WindowCommitTest, CarriesOutEveryEditEmptiesTheBufferAndReloadsTheTablesAfterTheRenames)
{
    buffer.addEdit(updateRow(on("items"), byKey({{"id", EditValue::integer(1)}}), {{"name", EditValue::string("uno")}}));
    buffer.addEdit(insertRow(on("items"), {{"id", EditValue::integer(3)}, {"name", EditValue::string("three")}}));
    buffer.addEdit(make<RenameTableEdit>(on("items"), QStringLiteral("things")));

    const std::optional<WindowCommitOutcome> outcome = commit();
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->failure);
    EXPECT_EQ(outcome->appliedEditIds.size(), 3);
    EXPECT_FALSE(buffer.hasChanges());
    EXPECT_EQ(followedRenames, (QHash<QString, QString>{{QStringLiteral("items"), QStringLiteral("things")}}));
    EXPECT_EQ(tablesWhenRenamesFollowed, QStringList{QStringLiteral("items")}) << "the tabs follow before the reload";
    EXPECT_EQ(session->tables(), QStringList{QStringLiteral("things")});
    EXPECT_EQ(names(QStringLiteral("things")), (QStringList{"uno", "two", "three"}));
    EXPECT_FALSE(session->isCommitting());
}

TEST_F(WindowCommitTest, AFailureKeepsEveryEditAndChangesNothing)
{
    buffer.addEdit(updateRow(on("items"), byKey({{"id", EditValue::integer(1)}}), {{"name", EditValue::string("uno")}}));
    // The update could succeed by itself, but id 2 is already taken, so this insert breaks the
    // primary key. Finding 'one' still in row 1 afterwards shows that the update did not survive
    // alone.
    buffer.addEdit(insertRow(on("items"), {{"id", EditValue::integer(2)}, {"name", EditValue::string("again")}}));

    const std::optional<WindowCommitOutcome> outcome = commit();
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(outcome->failure);
    EXPECT_FALSE(outcome->appliedAnything());
    EXPECT_EQ(buffer.pendingEdits().size(), 2);
    EXPECT_EQ(names(QStringLiteral("items")), (QStringList{"one", "two"}));
    EXPECT_FALSE(session->isCommitting());
}

TEST_F(WindowCommitTest, NothingStartsWhileAnotherCommitHoldsTheLock)
{
    buffer.addEdit(updateRow(on("items"), byKey({{"id", EditValue::integer(1)}}), {{"name", EditValue::string("uno")}}));
    {
        // The inner block bounds the lock's life: other is destroyed at the closing brace, and the
        // checks after it need the lock to be gone.
        std::optional<DatabaseSession::CommitLock> other = session->tryLockCommit();
        ASSERT_TRUE(other);
        EXPECT_FALSE(session->tryLockCommit()) << "one lock at a time";
        EXPECT_FALSE(commit());
        EXPECT_TRUE(session->isCommitting());
    }
    EXPECT_FALSE(session->isCommitting()) << "the lock ends with its holder";
    EXPECT_EQ(buffer.pendingEdits().size(), 1);
    EXPECT_EQ(names(QStringLiteral("items")), (QStringList{"one", "two"}));
}

}  // namespace
}  // namespace vorn
