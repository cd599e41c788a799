// Tables designed in new-table tabs and created by the window's Ctrl+Shift+S
// on the real PostgreSQL and MariaDB test servers and SQLite files, read
// back from the catalogue behind the program's back.
#include "views/structure/NewTableEditorView.h"

#include "models/AppSettings.h"
#include "models/CreateTableEdit.h"
#include "models/EditBuffer.h"
#include "models/EditSqlText.h"
#include "services/ConnectionManager.h"
#include "services/DatabaseSession.h"
#include "services/KeychainService.h"
#include "views/structure/NewTableColumnsModel.h"
#include "views/structure/NewTableColumnsTableView.h"
#include "views/structure/SchemaView.h"
#include "views/tabs/TabModel.h"
#include "views/window/MainDatabaseView.h"
#include "views/window/TabContentArea.h"

#include "support/AwaitTask.h"
#include "support/DatabaseTarget.h"
#include "support/TemporaryPreferences.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace vorn {
namespace {

using namespace test;
using Column = NewTableColumnsModel::Column;

struct Place {
    DatabaseTarget target;
    // A schema of its own instead of the default one (PostgreSQL).
    bool otherSchema = false;
};

// PostgreSQL appears twice among the parameters and GoogleTest needs unique names, so the run in a
// schema of its own gets a suffix.
std::string placeName(const testing::TestParamInfo<Place>& info)
{
    return targetName({info.param.target, info.index}) + (info.param.otherSchema ? "OtherSchema" : "");
}

// One designed row: name, type, key, nullable, default.
struct Row {
    QString name;
    QString type;
    // With these initialisers a row given as name and type alone, such as {"id", "INTEGER"}, is a
    // nullable column without key or default.
    bool primaryKey = false;
    // design() does not pass this on for key rows, so its value has no effect there.
    bool nullable = true;
    QString defaultValue;
};

// Two connections work side by side: m_session belongs to the window under test, while m_admin
// prepares, reads back and cleans up. What the tests compare therefore comes from the server and
// not from the program's own idea of it.
class NewTableIntegrationTest : public testing::TestWithParam<Place> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // Id128 gives 32 hex digits without braces or dashes, and ten of them make names such as
        // "made_" plus ten digits. Random names keep runs on the same server from meeting each
        // other's tables.
        const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
        m_table = "made_" + suffix;
        m_second = "second_" + suffix;
        const std::optional<Connection> target =
            targetConnection(GetParam().target, "New table test", m_folder.filePath("new.sqlite"), &m_address);
        VORN_REQUIRE(target, "The test server");
        if (GetParam().target != DatabaseTarget::sqlite) {
            VORN_REQUIRE(TestEnvironment::hasSecretService(), "The Secret Service");
            // The password is stored under the connection's id before the window is made, because
            // the window opens the connection by itself.
            await(KeychainService::savePassword(m_address.password, target->id));
            // Set after the password has been saved, so TearDown() deletes an entry only if this
            // test stored one.
            m_passwordId = target->id;
        }
        m_admin = connectedAdmin(*target, m_address);
        if (GetParam().otherSchema) {
            m_schema = "design_" + suffix;
            // The schema has to exist before the session is switched to it further down.
            admin("CREATE SCHEMA " + quoted(m_schema));
        }
        m_session = std::make_shared<DatabaseSession>(*target);
        m_view = std::make_unique<MainDatabaseView>(m_session, m_manager, AppSettings::shared(), std::function<void()>{});
        m_view->resize(1200, 800);
        m_view->show();
        m_view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
        // Nothing here calls connect(): the window does that on its own, and the tests may start
        // once the session is connected and its first load is over.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_session->isConnected() && !m_session->isLoading(); }, 15000));
        if (GetParam().otherSchema) {
            await(m_session->setActiveSchema(m_schema));
            ASSERT_EQ(m_session->currentSchema(), m_schema);
        }
        // From here on m_schema names the schema the session works in, whether it was made above
        // or is the default one. qualified() and the catalogue queries depend on that.
        m_schema = m_session->currentSchema();
    }

    void TearDown() override
    {
        // The window goes first, then its session, and the admin connection last, since the tables
        // are dropped over it after the program has let go of them.
        m_view.reset();
        // TearDown() also runs when SetUp() stopped at a failed assertion, so the session, the
        // admin connection and the password id may each be unset.
        if (m_session)
            await(m_session->disconnect(false));
        if (m_admin) {
            readyAdminForCleanUp(*m_admin);
            // A test may have made both tables, one or none, hence IF EXISTS.
            for (const QString& table : {m_table, m_second})
                admin("DROP TABLE IF EXISTS " + qualified(table));
            if (GetParam().otherSchema)
                admin("DROP SCHEMA IF EXISTS " + quoted(m_schema) + " CASCADE");
            await(m_admin->disconnect());
        }
        if (m_passwordId)
            await(KeychainService::deletePassword(*m_passwordId));
    }

    DatabaseTarget target() const { return GetParam().target; }
    // Quoting follows the dialect of the admin connection, so m_admin must be connected before
    // this, qualified() or literal() is called.
    QString quoted(const QString& name) const { return EditSqlText(m_admin->dialect()).identifier(name); }
    QString qualified(const QString& table) const
    {
        // Only PostgreSQL needs the schema in front, because there the designed table may lie
        // outside the schema in which the admin connection looks up bare names.
        return target() == DatabaseTarget::postgres ? quoted(m_schema) + "." + quoted(table) : quoted(table);
    }
    QueryResult admin(const QString& sql) { return await(m_admin->executeQuery(sql)); }
    QString literal(const QString& text) const { return EditSqlText(m_admin->dialect()).textLiteral(text); }
    EditBuffer& buffer() const { return m_view->editBuffer(); }

    // Opens a new-table tab, types its name and fills its rows as the grid
    // writes them.
    NewTableEditorView* design(const QString& tableName, const QList<Row>& rows)
    {
        m_view->tabModel().openNewTableEditor();
        auto* editor = qobject_cast<NewTableEditorView*>(
            m_view->contentArea().viewFor(*m_view->tabModel().selectedTab()));
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and the null pointer is returned for the caller to assert on.
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return nullptr;
        // A new tab puts the focus on the name field by itself. Waiting for that keeps a late
        // focus change from falling into the typing below.
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor->tableNameField()->hasFocus(); }, 2000));
        // The keys arrive one by one, so the name passes through all its beginnings before it is
        // complete.
        QTest::keyClicks(editor->tableNameField(), tableName);
        NewTableColumnsModel& model = *editor->grid()->model();
        for (qsizetype at = 0; at < rows.size(); ++at) {
            // A new tab already has one row, which takes the first entry; further rows are
            // appended as they are needed.
            if (at >= model.rowCount())
                model.appendRow();
            const Row& row = rows[at];
            const int r = int(at);
            model.setData(model.index(r, Column::nameColumn), row.name);
            model.setData(model.index(r, Column::typeColumn), row.type);
            model.setData(model.index(r, Column::primaryKeyColumn), row.primaryKey ? Qt::Checked : Qt::Unchecked,
                          Qt::CheckStateRole);
            // The nullable cell of a key row is left alone, so NOT NULL on such a column has to
            // come from the key itself.
            if (!row.primaryKey)
                model.setData(model.index(r, Column::nullableColumn), row.nullable ? Qt::Checked : Qt::Unchecked,
                              Qt::CheckStateRole);
            model.setData(model.index(r, Column::defaultColumn), row.defaultValue);
        }
        return editor;
    }

    // Ctrl+Shift+S where the keyboard focus is, then the commit's end.
    bool pressSave()
    {
        // The key goes to the focused widget as it would for a user, and to the window when
        // nothing has the focus.
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : m_view.get();
        QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        // True means that the commit and the loading ended within 15 seconds, not that the commit
        // succeeded. Callers look at commitFailedAlert() for that.
        return QTest::qWaitFor([&] { return !m_view->isCommitting() && !m_session->isLoading(); }, 15000);
    }

    QMessageBox* commitFailedAlert() const
    {
        for (QMessageBox* box : m_view->findChildren<QMessageBox*>()) {
            // Closed boxes may still be children of the window, so a hidden one is skipped;
            // otherwise a later case could pick up the alert of an earlier one.
            if (box->isVisible() && box->windowTitle() == "Commit Failed")
                return box;
        }
        return nullptr;
    }

    // Each column as "name|type|nullable|default", in table order.
    QStringList columnsOf(const QString& table)
    {
        QStringList columns;
        if (target() == DatabaseTarget::sqlite) {
            const QueryResult result = admin("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_xinfo(" + literal(table) + ") ORDER BY cid");
            for (qint64 row = 0; row < result.rowCount(); ++row)
                columns.append(result.cellText(row, 0).value_or("") + "|" + result.cellText(row, 1).value_or("") + "|" + (result.cellText(row, 2) == "1" ? "NO" : "YES") + "|" + result.cellText(row, 3).value_or("<none>"));
            return columns;
        }
        const QueryResult result = admin(
            "SELECT column_name, data_type, is_nullable, column_default FROM information_schema.columns "
            "WHERE table_schema = "
            + literal(m_schema) + " AND table_name = " + literal(table) + " ORDER BY ordinal_position");
        // The type is put in lower case so that the expected texts do not depend on how a server
        // spells it.
        for (qint64 row = 0; row < result.rowCount(); ++row)
            columns.append(result.cellText(row, 0).value_or("") + "|" + result.cellText(row, 1).value_or("").toLower() + "|" + result.cellText(row, 2).value_or("") + "|" + result.cellText(row, 3).value_or("<none>"));
        return columns;
    }

    // The primary-key columns in key order.
    QStringList keyOf(const QString& table)
    {
        QStringList keys;
        if (target() == DatabaseTarget::sqlite) {
            const QueryResult result =
                admin("SELECT name FROM pragma_table_xinfo(" + literal(table) + ") WHERE pk > 0 ORDER BY pk");
            for (qint64 row = 0; row < result.rowCount(); ++row)
                keys.append(*result.cellText(row, 0));
            return keys;
        }
        // The constraint name is not enough for the join: MariaDB calls every primary key PRIMARY,
        // so schema and table have to match as well.
        const QueryResult result = admin(
            "SELECT k.column_name FROM information_schema.table_constraints c "
            "JOIN information_schema.key_column_usage k ON k.constraint_name = c.constraint_name "
            "AND k.table_schema = c.table_schema AND k.table_name = c.table_name "
            "WHERE c.constraint_type = 'PRIMARY KEY' AND c.table_schema = "
            + literal(m_schema) + " AND c.table_name = " + literal(table) + " ORDER BY k.ordinal_position");
        for (qint64 row = 0; row < result.rowCount(); ++row)
            keys.append(*result.cellText(row, 0));
        return keys;
    }

    // The ids come in buffer order, so comparing two of these lists shows both that no edit was
    // lost or added and that none changed its place.
    QList<QUuid> pendingIds() const
    {
        QList<QUuid> ids;
        for (const DatabaseEditPtr& edit : buffer().pendingEdits())
            ids.append(edit->id);
        return ids;
    }

    TemporaryPreferences m_preferences;
    QTemporaryDir m_folder;
    // The window is handed this manager, so it is declared before m_view and destroyed after it.
    ConnectionManager m_manager;
    ServerAddress m_address;
    std::optional<QUuid> m_passwordId;
    std::shared_ptr<DatabaseDriver> m_admin;
    std::shared_ptr<DatabaseSession> m_session;
    std::unique_ptr<MainDatabaseView> m_view;
    QString m_table;
    QString m_second;
    QString m_schema;
};

// Six rows make five columns, since the unnamed one is left out. The blanks around "code" must be
// trimmed, the two key rows form one key in row order, and the quote in "it's" and the semicolon
// in "a;b" would break a statement that was not quoted or was split at semicolons.
const QList<Row> designedRows = {
    {"region", "VARCHAR(20)", true},
    {"  code ", "INTEGER", true},
    {"qty", "INTEGER", false, false, "0"},
    {"note", "VARCHAR(40)", false, true, "it's"},
    {"", "INTEGER"},
    {"sep", "VARCHAR(40)", false, true, "a;b"},
};

TEST_P(NewTableIntegrationTest, DesignedTablesAreCreatedByTheSaveKeyAClosedTabsToo)
{
    NewTableEditorView* second = design(m_second, {{"id", "INTEGER"}});
    ASSERT_NE(second, nullptr);
    // The tab is closed before the save, so its table can be created only from the edit left in
    // the buffer.
    m_view->tabModel().closeTab(*m_view->tabModel().selectedTab());
    NewTableEditorView* editor = design(m_table, designedRows);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(buffer().pendingEdits().size(), 2);
    // The focus moves from the name field into the grid, so the save key has to work from there as
    // well.
    editor->grid()->setFocus();

    ASSERT_TRUE(pressSave());
    ASSERT_EQ(commitFailedAlert(), nullptr);

    QStringList expected;
    // The same design reads differently in each catalogue: PostgreSQL adds a cast to text
    // defaults, and SQLite returns the default as it was written. The qty default 0 is therefore
    // '0' in SQLite, where the quotes of the statement remain, and plain 0 in the other two.
    switch (target()) {
    case DatabaseTarget::postgres:
        expected = {"region|character varying|NO|<none>", "code|integer|NO|<none>", "qty|integer|NO|0",
                    "note|character varying|YES|'it''s'::character varying",
                    "sep|character varying|YES|'a;b'::character varying"};
        break;
    case DatabaseTarget::mariadb:
        expected = {"region|varchar|NO|<none>", "code|int|NO|<none>", "qty|int|NO|0", "note|varchar|YES|'it''s'",
                    "sep|varchar|YES|'a;b'"};
        break;
    case DatabaseTarget::sqlite:
        expected = {"region|VARCHAR(20)|NO|<none>", "code|INTEGER|NO|<none>", "qty|INTEGER|NO|'0'",
                    "note|VARCHAR(40)|YES|'it''s'", "sep|VARCHAR(40)|YES|'a;b'"};
        break;
    }
    EXPECT_EQ(columnsOf(m_table), expected);
    EXPECT_EQ(keyOf(m_table), QStringList({"region", "code"}));
    EXPECT_EQ(columnsOf(m_second).size(), 1) << "the closed tab's table is created too";
    // This asks the session and not the server: its own table list has to know the new table after
    // the commit.
    EXPECT_TRUE(m_session->tables().contains(m_table));

    // The committed edits have left; the tab keeps its design, and a later
    // change queues it again.
    EXPECT_TRUE(buffer().pendingEdits().isEmpty());
    EXPECT_EQ(editor->tableNameField()->text(), m_table);
    // One more key is enough of a change to queue the design again, now under the longer name.
    QTest::keyClicks(editor->tableNameField(), "x");
    ASSERT_EQ(buffer().pendingEdits().size(), 1);
    EXPECT_EQ(buffer().pendingEdits().first()->table, std::optional(m_table + "x"));

    // A Columns pane's reload after the commit leaves the tab's edit alone.
    SchemaView pane(m_session, buffer(), m_table, AppSettings::shared());
    pane.show();
    // Five is the number of named rows in designedRows, so the pane has read the finished table
    // before it is told to reload.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.schema().size() == 5; }, 15000));
    pane.reload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.isLoading(); }, 15000));
    // The event loop runs for a moment longer, so that anything the reload left waiting is handled
    // before the edits are counted.
    QTest::qWait(50);
    EXPECT_EQ(buffer().pendingEdits().size(), 1);
}

TEST_P(NewTableIntegrationTest, AnExistingNameFailsWithTheServersMessageAndChangesNothing)
{
    // The table is made over the admin connection with a column the design lacks, so its columns
    // tell afterwards which of the two tables is there.
    admin("CREATE TABLE " + qualified(m_table) + " (kept INTEGER)");
    NewTableEditorView* editor = design(m_table, {{"id", "INTEGER", true}});
    ASSERT_NE(editor, nullptr);
    const QList<QUuid> pending = pendingIds();

    ASSERT_TRUE(pressSave());
    // pressSave() is true for a failed commit too, so the alert is the sign of the failure here.
    QMessageBox* alert = commitFailedAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->informativeText().contains("already exists")) << alert->informativeText().toStdString();
    EXPECT_EQ(columnsOf(m_table).size(), 1);
    // The part before the first bar is the column's name, so the check does not depend on how a
    // server spells the type.
    EXPECT_EQ(columnsOf(m_table).first().section('|', 0, 0), "kept");
    // The edit keeps its id and stays queued, so the user can change the name and save again.
    EXPECT_EQ(pendingIds(), pending);
    EXPECT_EQ(editor->tableNameField()->text(), m_table);
}

TEST_P(NewTableIntegrationTest, ABadDesignFailsTheCommitAndKeepsItsEdits)
{
    // sqliteRejects is false where SQLite accepts the design: it allows a column without a type
    // and does not check a default against the column's type. Such a commit would succeed, so the
    // case is skipped there.
    struct Case {
        const char* what;
        QList<Row> rows;
        bool sqliteRejects;
    };
    const QList<Case> cases = {
        {"a duplicate column", {{"a", "INTEGER"}, {" a", "INTEGER"}}, true},
        {"an empty type", {{"a", ""}}, false},
        {"a default the type rejects", {{"a", "INTEGER", false, true, "abc"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (target() == DatabaseTarget::sqlite && !c.sqliteRejects)
            continue;
        // The failed edits of the case before are still pending and would be committed along with
        // this one.
        buffer().clear();
        // The good table is designed first and so comes first in the buffer. That order decides
        // what MariaDB has already made when the second statement fails.
        design(m_second, {{"id", "INTEGER"}});
        NewTableEditorView* bad = design(m_table, c.rows);
        ASSERT_NE(bad, nullptr);
        const QList<QUuid> pending = pendingIds();
        ASSERT_EQ(pending.size(), 2);

        ASSERT_TRUE(pressSave());
        QMessageBox* alert = commitFailedAlert();
        ASSERT_NE(alert, nullptr);
        // The alert is closed and the window made active again, so that the next case types into
        // the window and finds no old alert on show.
        alert->close();
        m_view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
        // The catalogue returns no rows for a table that does not exist, so an empty list means
        // that it was not created.
        EXPECT_TRUE(columnsOf(m_table).isEmpty());
        EXPECT_EQ(bad->tableNameField()->text(), m_table) << "the design stays";
        if (target() == DatabaseTarget::mariadb) {
            // Its structure statements commit themselves: the table made
            // before the failing one stays made and leaves the buffer.
            EXPECT_EQ(columnsOf(m_second).size(), 1);
            EXPECT_EQ(pendingIds(), pending.mid(1));
            // The next case designs the same table again and would fail on its name instead of on
            // its own fault.
            admin("DROP TABLE " + qualified(m_second));
        } else {
            // PostgreSQL and SQLite undo structure statements with the transaction, so the good
            // table is gone too and both edits stay pending.
            EXPECT_TRUE(columnsOf(m_second).isEmpty());
            EXPECT_EQ(pendingIds(), pending);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, NewTableIntegrationTest,
                         testing::Values(Place{DatabaseTarget::postgres}, Place{DatabaseTarget::postgres, true},
                                         Place{DatabaseTarget::mariadb}, Place{DatabaseTarget::sqlite}),
                         placeName);

}  // namespace
}  // namespace vorn
