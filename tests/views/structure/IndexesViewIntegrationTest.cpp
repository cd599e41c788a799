// The Indexes pane end to end against the real PostgreSQL and MariaDB test
// servers and a SQLite file: index changes made in the index grid, committed
// by the window's Ctrl+Shift+S and read back from the database's own catalogue.
#include "views/window/MainDatabaseView.h"

#include "database/QueryLog.h"
#include "models/AppSettings.h"
#include "models/EditBuffer.h"
#include "models/EditSqlText.h"
#include "services/ConnectionManager.h"
#include "services/DatabaseSession.h"
#include "services/KeychainService.h"
#include "views/browser/TableBrowserView.h"
#include "views/browser/TableStructureView.h"
#include "views/structure/IndexTableModel.h"
#include "views/structure/IndexTableView.h"
#include "views/structure/IndexesView.h"
#include "views/structure/StructureTableView.h"
#include "views/tabs/TabModel.h"
#include "views/window/TabContentArea.h"

#include "support/AwaitTask.h"
#include "support/DatabaseTarget.h"
#include "support/TemporaryPreferences.h"
#include "support/TestEnvironment.h"

#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace vorn {
namespace {

using namespace test;
using Target = DatabaseTarget;
using Field = IndexEditRules::Field;

// Changes index definitions through the grid's model and the pane, commits them with the window's
// shortcut and compares the result with the catalogue read over a separate admin connection. SetUp
// creates the tables and indexes first, then connects the session and opens the structure pane, so
// the first load already finds them. Edits wait in the window's EditBuffer until
// saveFromTheGrid(), and its change count shows whether a commit took them. The helpers find rows
// by index name at each call, because a reload can move them. Each test runs once for each of the
// three targets.
class IndexesViewIntegrationTest : public testing::TestWithParam<Target> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // Ten hex digits of a random UUID go into the table and index names, so runs that share a
        // server do not collide.
        const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
        m_table = "items_" + suffix;
        m_other = "other_" + suffix;

        const std::optional<Connection> target =
            targetConnection(GetParam(), "Indexes test", m_folder.filePath("indexes.sqlite"), &m_address);
        VORN_REQUIRE(target, "The test server");
        const Connection& connection = *target;
        // SQLite opens a file and needs no password, so it skips the keychain and leaves
        // m_passwordId empty.
        if (GetParam() != Target::sqlite) {
            VORN_REQUIRE(TestEnvironment::hasSecretService(), "The Secret Service");
            await(KeychainService::savePassword(m_address.password, connection.id));
            m_passwordId = connection.id;
        }
        // This connection is apart from the session under test, so what it reads from the
        // catalogue has really been committed.
        m_admin = connectedAdmin(connection, m_address);
        // A text key, so that SQLite keeps an index for it too.
        admin("CREATE TABLE " + quoted(m_table) + " (id VARCHAR(20) NOT NULL, label VARCHAR(50), qty INTEGER, doc " + QString(isPostgres() ? "JSONB" : "TEXT") + ", PRIMARY KEY (id))");
        admin("CREATE TABLE " + quoted(m_other) + " (id INTEGER)");
        // by_label and twice both cover label, by_qty covers qty. The suffix is part of the index
        // names too, since PostgreSQL and SQLite do not allow the same index name on two tables of
        // one schema.
        for (const QString& name : {QString("by_qty"), QString("by_label"), QString("twice")})
            admin("CREATE INDEX " + quoted(name + "_" + suffix) + " ON " + quoted(m_table) + (name == "by_qty" ? " (qty)" : " (label)"));
        if (isPostgres())
            admin("CREATE INDEX " + quoted(kept()) + " ON " + quoted(m_table) + " (qty) INCLUDE (label)");
        else if (isMariaDB())
            admin("CREATE INDEX " + quoted(kept()) + " ON " + quoted(m_table) + " (label(5))");
        // named() depends on this member; the statements above use the local suffix.
        m_suffix = suffix;

        m_session = std::make_shared<DatabaseSession>(connection);
        m_view = std::make_unique<MainDatabaseView>(m_session, m_manager, AppSettings::shared(), std::function<void()>{});
        m_view->resize(1200, 800);
        m_view->show();
        QApplication::setActiveWindow(m_view.get());
        // The tables were created before the session connected, so once loading has ended the list
        // must contain m_table.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_session->isConnected() && !m_session->isLoading(); }, 15000));
        ASSERT_TRUE(m_session->tables().contains(m_table));
        // A fatal assertion inside this call is enough to stop the test, because GoogleTest does
        // not run the body after a fatal failure in SetUp.
        openStructure();
    }

    // GoogleTest calls this even when SetUp stopped early, hence the checks on each member. The
    // view goes before the session it shows, and the session disconnects before the tables are
    // dropped, so it cannot hold a lock on them.
    void TearDown() override
    {
        m_view.reset();
        if (m_session)
            await(m_session->disconnect(false));
        if (m_admin) {
            readyAdminForCleanUp(*m_admin);
            // IF EXISTS covers a set-up that ended before both tables were created.
            for (const QString& table : {m_table, m_other})
                admin("DROP TABLE IF EXISTS " + quoted(table));
            await(m_admin->disconnect());
        }
        if (m_passwordId)
            await(KeychainService::deletePassword(*m_passwordId));
    }

    bool isPostgres() const { return GetParam() == Target::postgres; }
    bool isMariaDB() const { return GetParam() == Target::mariadb; }
    // Quotes in the dialect of m_admin, so it can be used only after the admin connection exists.
    QString quoted(const QString& name) const { return EditSqlText(m_admin->dialect()).identifier(name); }
    QueryResult admin(const QString& sql) { return await(m_admin->executeQuery(sql)); }
    EditBuffer& buffer() const { return m_view->editBuffer(); }
    // The index whose INCLUDE columns (PostgreSQL) or column prefix (MariaDB) a rebuild would lose.
    QString kept() const { return "kept_" + m_table; }
    QString named(const QString& name) const { return name + "_" + m_suffix; }
    // Finds the key by its flag because each database names it differently. Returns an empty
    // string when the loaded indexes have no primary key, as after it was dropped and the grid
    // reloaded.
    QString primaryKey() const
    {
        for (int row = 0; row < m_model->itemCount(); ++row) {
            if (m_model->inputs().indexes[row].isPrimary)
                return m_model->itemName(row);
        }
        return {};
    }

    // Opens the table's tab, switches it to the structure view and waits for the indexes to load.
    // It sets m_pane and m_model, which the other helpers use without a null check.
    void openStructure()
    {
        m_view->tabModel().openTablePermanently(m_table);
        auto* browser = qobject_cast<TableBrowserView*>(m_view->contentArea().viewFor(DatabaseTab::table(m_table)));
        ASSERT_NE(browser, nullptr);
        browser->selectViewMode(TableBrowserViewMode::structure);
        ASSERT_NE(browser->structureView(), nullptr);
        m_pane = browser->structureView()->indexesView();
        // The primary key, by_qty, by_label and twice make four; PostgreSQL and MariaDB also have
        // the kept() index.
        const int expected = GetParam() == Target::sqlite ? 4 : 5;
        // The grid pointer is tested first because the pane may not have a grid until its indexes
        // have loaded.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_pane->grid() && m_pane->grid()->model()->itemCount() == expected; }, 15000));
        m_model = m_pane->grid()->model();
    }

    // Returns -1 for a name the grid does not show, which the tests also use to wait until an
    // index appears or goes.
    int rowOf(const QString& index) const
    {
        for (int row = 0; row < m_model->itemCount(); ++row) {
            if (m_model->itemName(row) == index)
                return row;
        }
        return -1;
    }
    // A missing index gives row -1, for which value() returns a default IndexInfo instead of
    // reading out of range.
    IndexInfo loaded(const QString& index) const { return m_model->inputs().indexes.value(rowOf(index)); }
    // An edit as the grid's cell editor ends it.
    void edit(const QString& index, Field field, const QVariant& value, int role = Qt::EditRole)
    {
        ASSERT_GE(rowOf(index), 0) << index.toStdString();
        const QModelIndex cell = m_model->index(rowOf(index), m_model->columnOf(field));
        // setData() can be called on a cell that the user could not change, so the flags are
        // checked first: editable for text, checkable for Unique.
        ASSERT_TRUE(m_model->flags(cell).testAnyFlags(Qt::ItemIsEditable | Qt::ItemIsUserCheckable)) << index.toStdString();
        ASSERT_TRUE(m_model->setData(cell, value, role));
        // Lets events posted by the change run before the caller looks up rows again.
        QTest::qWait(0);
    }
    // Fills the entry row cell by cell and then queues it the way Return does. It returns with the
    // index in the edit buffer, not yet in the database.
    void addIndexThroughTheGhostRow(const QString& name, const QString& algorithm, bool unique, const QString& columns,
                                    const QString& condition)
    {
        m_pane->addNewIndexRow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_model->hasGhostRow(); }));
        // itemCount() leaves out the ghost row, so it is also that row's number: with five stored
        // indexes in rows 0 to 4, the ghost is row 5.
        const int ghost = m_model->itemCount();
        m_model->setData(m_model->index(ghost, m_model->columnOf(Field::name)), name);
        // Skipped when the grid has no algorithm column to write to; the caller's algorithm is
        // then ignored.
        if (m_model->columnOf(Field::algorithm) > 0)
            m_model->setData(m_model->index(ghost, m_model->columnOf(Field::algorithm)), algorithm);
        m_model->setData(m_model->index(ghost, m_model->columnOf(Field::unique)), unique ? Qt::Checked : Qt::Unchecked,
                         Qt::CheckStateRole);
        m_model->setData(m_model->index(ghost, m_model->columnOf(Field::columns)), columns);
        // An empty condition leaves the cell untouched, so callers can pass QString() for a
        // database whose grid has no such column.
        if (!condition.isEmpty())
            m_model->setData(m_model->index(ghost, m_model->columnOf(Field::condition)), condition);
        m_model->queueEntryOnReturn();
        QTest::qWait(0);
    }
    // The window's Ctrl+Shift+S, pressed with the focus in the grid.
    void saveFromTheGrid()
    {
        StructureTableView* table = m_pane->grid()->table();
        // A closed alert leaves no window active.
        QApplication::setActiveWindow(m_view.get());
        table->setFocus();
        QTest::keyClick(table, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        // A refused commit ends this wait as well, so callers look at commitFailedAlert() to learn
        // how it went.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_view->isCommitting(); }, 15000));
    }
    // A closed box can remain a child of the window for a while, so only a visible one counts.
    // Null means that no failure is on screen.
    QMessageBox* commitFailedAlert() const
    {
        for (QMessageBox* box : m_view->findChildren<QMessageBox*>()) {
            if (box->isVisible() && box->windowTitle() == "Commit Failed")
                return box;
        }
        return nullptr;
    }
    // Joins both texts of the alert, so a test can search for a phrase without knowing which part
    // holds it. Without an alert it is empty.
    QString alertText() const
    {
        QMessageBox* box = commitFailedAlert();
        return box ? box->text() + "\n" + box->informativeText() : QString();
    }

    // Index name to "unique method (columns) WHERE condition", from the database's own catalogue.
    QMap<QString, QString> storedIndexes()
    {
        QMap<QString, QString> indexes;
        if (isPostgres()) {
            // Here the value is the whole CREATE INDEX statement as PostgreSQL writes it, so tests
            // compare its start, its end or a part of it.
            const QueryResult result = admin("SELECT indexname, indexdef FROM pg_indexes WHERE tablename = '" + m_table + "'");
            for (qint64 row = 0; row < result.rowCount(); ++row)
                indexes.insert(result.cellText(row, 0).value_or(""), result.cellText(row, 1).value_or(""));
        } else if (isMariaDB()) {
            // STATISTICS has one row for each column of an index, so they are grouped and joined
            // in index order. SUB_PART is null except for a prefix: a plain index on label(5)
            // reads BTREE (label(5)), a unique one on two columns UNIQUE BTREE (qty,label).
            const QueryResult result = admin(
                "SELECT INDEX_NAME, CONCAT(IF(NON_UNIQUE = 0, 'UNIQUE ', ''), INDEX_TYPE, ' (', "
                "GROUP_CONCAT(CONCAT(COLUMN_NAME, IFNULL(CONCAT('(', SUB_PART, ')'), '')) ORDER BY SEQ_IN_INDEX), ')') "
                "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '"
                + m_table + "' GROUP BY INDEX_NAME, NON_UNIQUE, INDEX_TYPE");
            for (qint64 row = 0; row < result.rowCount(); ++row)
                indexes.insert(result.cellText(row, 0).value_or(""), result.cellText(row, 1).value_or(""));
        } else {
            const QueryResult result = admin(
                "SELECT l.name, CASE WHEN l.\"unique\" THEN 'UNIQUE ' ELSE '' END || '(' || "
                "(SELECT group_concat(x.name, ',') FROM pragma_index_xinfo(l.name) x WHERE x.key = 1) || ')' "
                "FROM pragma_index_list('"
                + m_table + "') l");
            for (qint64 row = 0; row < result.rowCount(); ++row)
                indexes.insert(result.cellText(row, 0).value_or(""), result.cellText(row, 1).value_or(""));
        }
        return indexes;
    }

    TemporaryPreferences m_preferences;
    // Holds the SQLite file and deletes it on destruction. Declared before m_admin and m_session,
    // it outlives both connections.
    QTemporaryDir m_folder;
    ConnectionManager m_manager;
    ServerAddress m_address;
    // Set once a password has been saved, so TearDown deletes just what SetUp stored.
    std::optional<QUuid> m_passwordId;
    std::shared_ptr<DatabaseDriver> m_admin;
    std::shared_ptr<DatabaseSession> m_session;
    std::unique_ptr<MainDatabaseView> m_view;
    // This pointer and m_model are borrowed from widgets under m_view and must not be used once
    // TearDown has reset it.
    IndexesView* m_pane = nullptr;
    IndexTableModel* m_model = nullptr;
    QString m_table;
    QString m_other;
    QString m_suffix;
};

// Mixes new, altered and dropped indexes in one commit, then checks the catalogue, the reloaded
// grid and the buffer.
TEST_P(IndexesViewIntegrationTest, IndexChangesMadeInTheGridCommitAndReadBack)
{
    const bool sqlite = GetParam() == Target::sqlite;
    // The condition is given for PostgreSQL only, the one target here whose expected definition
    // has a WHERE part.
    addIndexThroughTheGhostRow(named("new"), "btree", true, "qty, label", isPostgres() ? "qty > 0" : QString());
    if (isPostgres())
        addIndexThroughTheGhostRow(named("doc"), "gin", false, "doc", QString());
    // Making a stored index unique needs no second entry: it counts as one change for by_qty.
    edit(named("by_qty"), Field::unique, Qt::Checked, Qt::CheckStateRole);
    m_pane->toggleDrop(loaded(named("by_label")));
    // The second toggle takes back the first, so twice adds nothing to the change count.
    m_pane->toggleDrop(loaded(named("twice")));
    m_pane->toggleDrop(loaded(named("twice")));
    if (!sqlite)
        m_pane->toggleDrop(loaded(primaryKey()));
    // SQLite has three changes: new, by_qty and by_label. MariaDB adds the dropped primary key for
    // four, and PostgreSQL the GIN index on doc for five.
    ASSERT_EQ(buffer().changeCount(), sqlite ? 3 : isPostgres() ? 5
                                                                : 4);

    saveFromTheGrid();
    ASSERT_EQ(commitFailedAlert(), nullptr) << alertText().toStdString();
    EXPECT_TRUE(buffer().pendingEdits().isEmpty());
    // An edit queued in another tab while the panes reload after the commit stays pending.
    buffer().dropTable(std::make_shared<DropTableEdit>(DatabaseEdit::Header::fresh(m_other, std::nullopt), false, false));

    const QMap<QString, QString> stored = storedIndexes();
    EXPECT_FALSE(stored.contains(named("by_label")));
    EXPECT_TRUE(stored.contains(named("twice"))) << "a drop toggled twice sends nothing";
    // MariaDB's catalogue always calls the key PRIMARY. The key must still be there on SQLite,
    // where it was not toggled, and gone on the other two.
    EXPECT_EQ(stored.contains(primaryKey()) || stored.contains("PRIMARY"), sqlite);
    if (isPostgres()) {
        EXPECT_TRUE(stored[named("new")].startsWith("CREATE UNIQUE INDEX"));
        EXPECT_TRUE(stored[named("new")].contains("USING btree (qty, label) WHERE (qty > 0)")) << stored[named("new")].toStdString();
        EXPECT_TRUE(stored[named("doc")].contains("USING gin (doc)")) << stored[named("doc")].toStdString();
        EXPECT_TRUE(stored[named("by_qty")].startsWith("CREATE UNIQUE INDEX"));
    } else if (isMariaDB()) {
        EXPECT_EQ(stored[named("new")], "UNIQUE BTREE (qty,label)");
        EXPECT_EQ(stored[named("by_qty")], "UNIQUE BTREE (qty)");
    } else {
        EXPECT_EQ(stored[named("new")], "UNIQUE (qty,label)");
        EXPECT_EQ(stored[named("by_qty")], "UNIQUE (qty)");
    }

    // The refreshed grid shows the indexes as they are now; the load leaves the buffer alone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(named("new")) >= 0 && rowOf(named("by_label")) < 0; }, 15000));
    // The one change left is the table drop queued after the commit; a reload that cleared the
    // buffer would make this zero.
    ASSERT_EQ(buffer().changeCount(), 1);
    EXPECT_EQ(buffer().pendingEdits().first()->kind(), DatabaseEdit::Kind::dropTable);
}

// A change of uniqueness needs the index built anew, while a rename leaves its definition alone.
// The test tries the first on the kept() index, sees it refused, then commits the second and
// checks that the hidden part survived.
TEST_P(IndexesViewIntegrationTest, ARenameKeepsWhatTheGridDoesNotShowAndARebuildThatWouldLoseItIsRefused)
{
    if (GetParam() == Target::sqlite) {
        // SQLite cannot drop a table's primary key: refused before anything is sent.
        m_pane->toggleDrop(loaded(named("by_label")));
        // The drop of by_label would be valid alone. Paired with the refused one, it shows that
        // the whole batch is held back.
        m_pane->toggleDrop(loaded(primaryKey()));
        saveFromTheGrid();
        EXPECT_TRUE(alertText().contains("SQLite cannot drop the primary key of an existing table")) << alertText().toStdString();
        EXPECT_TRUE(storedIndexes().contains(named("by_label"))) << "nothing was sent";
        // Both edits stay in the buffer after the refusal, so the user can take one back and
        // commit again.
        EXPECT_EQ(buffer().changeCount(), 2);
        return;
    }
    edit(kept(), Field::unique, Qt::Checked, Qt::CheckStateRole);
    // A harmless second change, there to prove that nothing is sent when another one is refused.
    m_pane->toggleDrop(loaded(named("by_label")));
    saveFromTheGrid();
    EXPECT_TRUE(alertText().contains("\"" + kept() + "\"")) << alertText().toStdString();
    EXPECT_TRUE(alertText().contains(isPostgres() ? "INCLUDE columns" : "column prefix lengths")) << alertText().toStdString();
    EXPECT_TRUE(storedIndexes().contains(named("by_label"))) << "nothing was sent";
    ASSERT_EQ(buffer().changeCount(), 2);
    // The alert has to be gone before the next commit, or the later check for a null alert would
    // find this one.
    commitFailedAlert()->close();

    // Uniqueness toggled back takes the change back; a new name alone is a rename.
    edit(kept(), Field::unique, Qt::Unchecked, Qt::CheckStateRole);
    edit(kept(), Field::name, "renamed_" + m_suffix);
    // The rename and the drop of by_label. Had the uniqueness change not been taken back, the
    // rebuild would be refused again.
    ASSERT_EQ(buffer().changeCount(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return commitFailedAlert() == nullptr; }));
    saveFromTheGrid();
    ASSERT_EQ(commitFailedAlert(), nullptr) << alertText().toStdString();
    EXPECT_EQ(buffer().changeCount(), 0);
    const QMap<QString, QString> stored = storedIndexes();
    EXPECT_FALSE(stored.contains(kept()));
    // A missing name gives an empty string here, which fails the comparisons below.
    const QString renamed = stored["renamed_" + m_suffix];
    // The definition must still end with INCLUDE (label), and on MariaDB the prefix length of 5
    // must still be there.
    if (isPostgres())
        EXPECT_TRUE(renamed.endsWith("USING btree (qty) INCLUDE (label)")) << renamed.toStdString();
    else
        EXPECT_EQ(renamed, "BTREE (label(5))");
}

// targetName turns each parameter into the suffix of the test's name, so a failure tells which
// database it came from.
INSTANTIATE_TEST_SUITE_P(Databases, IndexesViewIntegrationTest,
                         testing::Values(Target::postgres, Target::mariadb, Target::sqlite), targetName);

}  // namespace
}  // namespace vorn
