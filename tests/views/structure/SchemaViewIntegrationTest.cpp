// The Columns pane end to end against the real PostgreSQL and MariaDB test
// servers and a SQLite file: changes made in the column grid, committed by
// the window's Ctrl+Shift+S, read back from the database's own catalogue and
// shown again by the refreshed grid.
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
#include "views/structure/SchemaTableModel.h"
#include "views/structure/SchemaTableView.h"
#include "views/structure/SchemaView.h"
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
using Field = ColumnEditRules::Field;

// Runs column edits against each database by holding two connections: the window's own session,
// which is under test, and m_admin, which creates the tables, reads the catalogue and cleans up.
// SetUp ends with the structure pane open, and only then are m_pane and m_model set, so the edit
// helpers depend on it. Edits go through the grid's model into the window's edit buffer,
// saveFromTheGrid() commits them, and storedColumns() and constraints() read the outcome over
// m_admin. That way a wrong grid cannot confirm itself.
class SchemaViewIntegrationTest : public testing::TestWithParam<Target> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // Ten hex digits of a fresh UUID keep the names apart from those of other runs on the same
        // server.
        const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
        m_table = "items_" + suffix;
        m_teams = "teams_" + suffix;
        m_schema = "sales_" + suffix;

        const std::optional<Connection> target =
            targetConnection(GetParam(), "Columns test", m_folder.filePath("columns.sqlite"), &m_address);
        VORN_REQUIRE(target, "The test server");
        const Connection& connection = *target;
        // Only the two servers need a password. The session below receives the connection but not
        // m_address, so the password is stored under the connection's id before that session is
        // made.
        if (GetParam() != Target::sqlite) {
            VORN_REQUIRE(TestEnvironment::hasSecretService(), "The Secret Service");
            await(KeychainService::savePassword(m_address.password, connection.id));
            // Set only after the save has finished; TearDown deletes the entry only when this
            // holds a value.
            m_passwordId = connection.id;
        }
        // Must come before the first admin() or quoted() call, since both work through m_admin.
        m_admin = connectedAdmin(connection, m_address);
        // Starts with a space because it is appended directly to a quoted table name. The six
        // columns are the count openStructure() waits for.
        const QString create = " (id INTEGER PRIMARY KEY, label VARCHAR(50), qty INTEGER, code VARCHAR(20) "
                               "DEFAULT 'x', team INTEGER, obsolete INTEGER)";
        if (isPostgres()) {
            // The table lives in another schema beside a same-named public one.
            admin("CREATE SCHEMA " + quoted(m_schema));
            // m_prefix is still empty here, so this twin lands in the default schema. Setting the
            // prefix afterwards sends the later statements to the new schema.
            admin("CREATE TABLE " + quoted(m_table) + create);
            m_prefix = quoted(m_schema) + ".";
        }
        // The primary key makes id a valid target for the foreign key a test adds later.
        admin("CREATE TABLE " + m_prefix + quoted(m_teams) + " (id INTEGER PRIMARY KEY)");
        admin("CREATE TABLE " + m_prefix + quoted(m_table) + create);
        // qty has a value that satisfies both NOT NULL and qty >= 0, so those changes can be
        // applied to existing data. team stays NULL, which a foreign key accepts.
        admin("INSERT INTO " + m_prefix + quoted(m_table) + " (id, label, qty) VALUES (1, 'one', 1)");

        m_session = std::make_shared<DatabaseSession>(connection);
        m_view = std::make_unique<MainDatabaseView>(m_session, m_manager, AppSettings::shared(), std::function<void()>{});
        m_view->resize(1200, 800);
        m_view->show();
        QApplication::setActiveWindow(m_view.get());
        // Waits for the load as well as the connection, because the table list is read below.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_session->isConnected() && !m_session->isLoading(); }, 15000));
        // Switching the schema is followed by a second wait, so that tables() is read for m_schema
        // and not for the schema the session started in.
        if (isPostgres()) {
            await(m_session->setActiveSchema(m_schema));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !m_session->isLoading(); }, 15000));
        }
        ASSERT_TRUE(m_session->tables().contains(m_table));
        openStructure();
    }

    void TearDown() override
    {
        // The view goes before the session it uses is disconnected. m_pane and m_model dangle from
        // here on.
        m_view.reset();
        // TearDown also runs when SetUp stopped early, so the session, the admin connection and
        // the password id may each be unset.
        if (m_session)
            await(m_session->disconnect(false));
        if (m_admin) {
            readyAdminForCleanUp(*m_admin);
            // m_table goes first: once the foreign key is committed it refers to m_teams, and the
            // servers refuse to drop a table that is still referenced.
            for (const QString& table : {m_table, m_teams})
                admin("DROP TABLE IF EXISTS " + m_prefix + quoted(table));
            if (isPostgres()) {
                // The loop used m_prefix, so the twin in the default schema needs its own
                // statement without it.
                admin("DROP TABLE IF EXISTS " + quoted(m_table));
                admin("DROP SCHEMA IF EXISTS " + quoted(m_schema) + " CASCADE");
            }
            await(m_admin->disconnect());
        }
        if (m_passwordId)
            await(KeychainService::deletePassword(*m_passwordId));
    }

    bool isPostgres() const { return GetParam() == Target::postgres; }
    bool isMariaDB() const { return GetParam() == Target::mariadb; }
    QString quoted(const QString& name) const { return EditSqlText(m_admin->dialect()).identifier(name); }
    QueryResult admin(const QString& sql) { return await(m_admin->executeQuery(sql)); }
    EditBuffer& buffer() const { return m_view->editBuffer(); }

    // Returns void because gtest's ASSERT macros leave the function with a plain return; the same
    // holds for the other helpers that use them.
    void openStructure()
    {
        m_view->tabModel().openTablePermanently(m_table);
        auto* browser = qobject_cast<TableBrowserView*>(m_view->contentArea().viewFor(DatabaseTab::table(m_table)));
        ASSERT_NE(browser, nullptr);
        browser->selectViewMode(TableBrowserViewMode::structure);
        ASSERT_NE(browser->structureView(), nullptr);
        m_pane = browser->structureView()->schemaView();
        // The grid can be null until the pane has loaded, so it is tested before its model is
        // asked for the six columns.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_pane->grid() && m_pane->grid()->model()->itemCount() == 6; }, 15000));
        m_model = m_pane->grid()->model();
    }

    // Finds the row by its current name and gives -1 when there is none. Row numbers are looked up
    // anew for each edit and not kept across reloads.
    int rowOf(const QString& column) const
    {
        for (int row = 0; row < m_model->itemCount(); ++row) {
            if (m_model->itemName(row) == column)
                return row;
        }
        return -1;
    }
    // An edit as the grid's cell editor ends it.
    void edit(const QString& column, Field field, const QVariant& value, int role = Qt::EditRole)
    {
        ASSERT_GE(rowOf(column), 0) << column.toStdString();
        const QModelIndex cell = m_model->index(rowOf(column), m_model->columnOf(field));
        // Either flag will do: text cells are editable, while the nullable cell is a check box and
        // is changed through Qt::CheckStateRole.
        ASSERT_TRUE(m_model->flags(cell).testAnyFlags(Qt::ItemIsEditable | Qt::ItemIsUserCheckable))
            << column.toStdString();
        ASSERT_TRUE(m_model->setData(cell, value, role));
        // Lets queued events run before the next edit looks up its row.
        QTest::qWait(0);
    }
    void addColumnThroughTheGhostRow(const QString& name, const QString& type, const QString& defaultValue)
    {
        m_pane->openFreshEntry();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_model->hasGhostRow(); }));
        // The ghost row follows the last real one, so its index equals the item count: with six
        // columns it is row 6.
        const int ghost = m_model->itemCount();
        m_model->setData(m_model->index(ghost, m_model->columnOf(Field::name)), name);
        m_model->setData(m_model->index(ghost, m_model->columnOf(Field::type)), type);
        m_model->setData(m_model->index(ghost, m_model->columnOf(Field::defaultValue)), defaultValue);
        // Takes the path of the Return key, which turns the filled-in entry into a pending edit.
        m_model->queueEntryOnReturn();
    }
    // The window's Ctrl+Shift+S, pressed with the focus in the grid.
    void saveFromTheGrid()
    {
        StructureTableView* table = m_pane->grid()->table();
        table->setFocus();
        QTest::keyClick(table, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        // The wait ends after a failed commit too, so callers check commitFailedAlert()
        // themselves.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_view->isCommitting(); }, 15000));
    }
    // Gives null when no such alert is showing; the visibility test passes over boxes that were
    // closed but still exist as children.
    QMessageBox* commitFailedAlert() const
    {
        for (QMessageBox* box : m_view->findChildren<QMessageBox*>()) {
            if (box->isVisible() && box->windowTitle() == "Commit Failed")
                return box;
        }
        return nullptr;
    }

    struct StoredColumn {
        QString type;
        bool nullable = true;
        // A NULL in the catalogue, meaning no default, is read as an empty string.
        QString defaultValue;
        bool operator==(const StoredColumn&) const = default;
    };
    // Name to type (lower case), nullability and default, from the
    // database's own catalogue.
    QMap<QString, StoredColumn> storedColumns(const QString& schemaPrefixTable)
    {
        QMap<QString, StoredColumn> columns;
        QueryResult result;
        if (GetParam() == Target::sqlite) {
            result = admin("SELECT name, lower(type), \"notnull\" = 0, dflt_value FROM pragma_table_xinfo('" + schemaPrefixTable + "')");
        } else if (isPostgres()) {
            // PostgreSQL keeps a row for a dropped column and marks it attisdropped, so without
            // that filter "obsolete" would still be listed. attnum > 0 leaves out system columns,
            // and the LEFT JOIN keeps columns that have no default.
            result = admin("SELECT a.attname, format_type(a.atttypid, a.atttypmod), NOT a.attnotnull, "
                           "pg_get_expr(d.adbin, d.adrelid) FROM pg_attribute a LEFT JOIN pg_attrdef d ON "
                           "d.adrelid = a.attrelid AND d.adnum = a.attnum WHERE a.attrelid = '"
                           + schemaPrefixTable + "'::regclass AND a.attnum > 0 AND NOT a.attisdropped");
        } else {
            result = admin("SELECT COLUMN_NAME, LOWER(COLUMN_TYPE), IS_NULLABLE = 'YES', COLUMN_DEFAULT FROM "
                           "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '"
                           + schemaPrefixTable + "'");
        }
        for (qint64 row = 0; row < result.rowCount(); ++row) {
            // The databases spell a boolean differently, for example 1 or t, so the accepted forms
            // are compared in lower case. NULL counts as false.
            const QString truth = result.cellText(row, 2).value_or("").toLower();
            columns.insert(result.cellText(row, 0).value_or(""),
                           {result.cellText(row, 1).value_or(""), truth == "1" || truth == "t" || truth == "true",
                            result.cellText(row, 3).value_or("")});
        }
        return columns;
    }
    // Left unquoted, which works because the generated names hold only lower-case letters, digits
    // and underscores.
    QString qualifiedName() const { return isPostgres() ? m_schema + "." + m_table : m_table; }
    // Each text starts with c: for a check or f: for a foreign key, so the sorting puts checks
    // first and callers can index the list. There is no SQLite query here; call it for the two
    // servers only.
    QStringList constraints()
    {
        QueryResult result;
        if (isPostgres()) {
            result = admin("SELECT contype::text || ':' || pg_get_constraintdef(oid) FROM pg_constraint WHERE conrelid = '" + qualifiedName() + "'::regclass AND contype IN ('c', 'f') ORDER BY 1");
        } else {
            // KEY_COLUMN_USAGE also lists the primary key, whose referenced table is NULL; the
            // last condition leaves it out.
            result = admin("SELECT CONCAT('c:', CHECK_CLAUSE) FROM information_schema.CHECK_CONSTRAINTS WHERE "
                           "CONSTRAINT_SCHEMA = DATABASE() AND TABLE_NAME = '"
                           + m_table + "' UNION ALL "
                                       "SELECT CONCAT('f:', COLUMN_NAME, '->', REFERENCED_TABLE_NAME) FROM "
                                       "information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '"
                           + m_table + "' AND REFERENCED_TABLE_NAME IS NOT NULL ORDER BY 1");
        }
        QStringList texts;
        for (qint64 row = 0; row < result.rowCount(); ++row)
            texts.append(result.cellText(row, 0).value_or(""));
        return texts;
    }

    TemporaryPreferences m_preferences;
    // Holds the SQLite file. Members are destroyed in reverse order, so the folder outlives the
    // connections and the view declared after it.
    QTemporaryDir m_folder;
    ConnectionManager m_manager;
    ServerAddress m_address;
    std::optional<QUuid> m_passwordId;
    std::shared_ptr<DatabaseDriver> m_admin;
    std::shared_ptr<DatabaseSession> m_session;
    std::unique_ptr<MainDatabaseView> m_view;
    // This and m_model point into m_view's widgets and are valid only while the view exists.
    SchemaView* m_pane = nullptr;
    SchemaTableModel* m_model = nullptr;
    QString m_table;
    QString m_teams;
    QString m_schema;
    // Empty except on PostgreSQL, where it is the quoted schema and a dot, ready to stand before a
    // quoted table name.
    QString m_prefix;
};

TEST_P(SchemaViewIntegrationTest, ColumnChangesMadeInTheGridCommitAndShowAgain)
{
    // The quote could end a SQL literal, the semicolon could split a statement, and MariaDB reads
    // a backslash as an escape, so each must survive the round trip.
    const QString awkward = "it's;\\";
    addColumnThroughTheGhostRow("added", "varchar(30)", awkward);
    edit("label", Field::name, "title");
    const bool sqlite = GetParam() == Target::sqlite;
    // SQLite's ALTER TABLE has no statement for changing a column's type, so there the test keeps
    // to adding, renaming and dropping.
    if (!sqlite) {
        edit("qty", Field::type, "BIGINT");
        edit("qty", Field::nullable, Qt::Unchecked, Qt::CheckStateRole);
        edit("code", Field::defaultValue, "y");
        edit("qty", Field::check, "qty >= 0");
        // The reference is the user's own SQL: on PostgreSQL it names the schema.
        edit("team", Field::foreignKey, (isPostgres() ? m_schema + "." : QString()) + m_teams + "(id)");
    }
    m_pane->toggleDrop("obsolete");
    const int pendingBefore = buffer().changeCount();
    // Changes to one column share one pending edit. On the servers eight actions make six: added,
    // label, qty (type, nullability and check together), code, team and obsolete. SQLite has
    // added, label and obsolete.
    ASSERT_EQ(pendingBefore, sqlite ? 3 : 6);

    saveFromTheGrid();
    // The streamed text is evaluated only when the assertion fails, so a null alert is not
    // dereferenced.
    ASSERT_EQ(commitFailedAlert(), nullptr) << commitFailedAlert()->informativeText().toStdString();
    EXPECT_TRUE(buffer().pendingEdits().isEmpty());

    // An edit queued while the panes reload after the commit stays pending.
    buffer().dropTable(std::make_shared<DropTableEdit>(
        DatabaseEdit::Header::fresh(m_teams, isPostgres() ? std::optional(m_schema) : std::nullopt), false, false));

    const QMap<QString, StoredColumn> stored = storedColumns(sqlite || isMariaDB() ? m_table : qualifiedName());
    EXPECT_FALSE(stored.contains("obsolete"));
    EXPECT_FALSE(stored.contains("label"));
    ASSERT_TRUE(stored.contains("title"));
    ASSERT_TRUE(stored.contains("added"));
    // The catalogue returns the default as a SQL literal with its quote doubled. PostgreSQL also
    // appends a cast, and MariaDB, checked separately below, doubles the backslash as well.
    const QString awkwardLiteral = isPostgres() ? "'it''s;\\'::character varying" : "'it''s;\\'";
    if (isMariaDB())
        EXPECT_EQ(stored["added"].defaultValue, "'it''s;\\\\'") << stored["added"].defaultValue.toStdString();
    else
        EXPECT_EQ(stored["added"].defaultValue, awkwardLiteral);
    if (!sqlite) {
        // Only the start is compared, since MariaDB may add a display width, as in bigint(20).
        EXPECT_TRUE(stored["qty"].type.startsWith("bigint")) << stored["qty"].type.toStdString();
        EXPECT_FALSE(stored["qty"].nullable);
        EXPECT_TRUE(stored["code"].defaultValue.contains("'y'")) << stored["code"].defaultValue.toStdString();
        const QStringList checks = constraints();
        ASSERT_EQ(checks.size(), 2) << checks.join(" | ").toStdString();
        // The servers rewrite the clause with their own brackets or quotes, so its parts are
        // looked for instead of the whole text.
        EXPECT_TRUE(checks[0].startsWith("c:") && checks[0].contains("qty") && checks[0].contains(">= 0"));
        EXPECT_TRUE(checks[1].startsWith("f:") && checks[1].contains(m_teams));
    }
    if (isPostgres()) {
        // The same-named public table is left as it was.
        const QMap<QString, StoredColumn> publicTable = storedColumns("public." + m_table);
        EXPECT_TRUE(publicTable.contains("label") && publicTable.contains("obsolete"));
        EXPECT_FALSE(publicTable.contains("added"));
    }

    // The refreshed grid shows the table as it is now.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf("title") >= 0 && rowOf("added") >= 0; }, 15000));
    EXPECT_EQ(rowOf("obsolete"), -1);
    const QModelIndex addedDefault = m_model->index(rowOf("added"), m_model->columnOf(Field::defaultValue));
    // For SQLite the grid shows the stored literal with its quotes; for the servers it shows the
    // plain value that was typed.
    EXPECT_EQ(m_model->data(addedDefault, Qt::DisplayRole).toString(), isMariaDB() || isPostgres() ? awkward : "'it''s;\\'");
    EXPECT_FALSE(m_model->data(addedDefault, StructureGridModel::pendingRole).toBool());
    ASSERT_EQ(buffer().changeCount(), 1) << "the load after the commit leaves the buffer alone";
    EXPECT_EQ(buffer().pendingEdits().first()->kind(), DatabaseEdit::Kind::dropTable);
}

TEST_P(SchemaViewIntegrationTest, ARejectedAlterationFailsTheCommitAndStaysPending)
{
    // The valid drop is queued before the edit that will fail, so that its fate shows whether the
    // database rolled back.
    m_pane->toggleDrop("obsolete");
    // The type edit is not used on SQLite; renaming label to the existing name qty fails there as
    // a duplicate column.
    if (GetParam() == Target::sqlite)
        edit("label", Field::name, "qty");
    else
        edit("qty", Field::type, "no_such_type");
    const QList<DatabaseEditPtr> edits = buffer().pendingEdits();
    ASSERT_EQ(edits.size(), 2);

    saveFromTheGrid();
    QMessageBox* alert = commitFailedAlert();
    ASSERT_NE(alert, nullptr);
    const QMap<QString, StoredColumn> stored = storedColumns(isPostgres() ? qualifiedName() : m_table);
    EXPECT_TRUE(stored.contains("label"));
    // The unchanged type reads integer on PostgreSQL and SQLite and int with a possible width on
    // MariaDB; the first three letters are common to them.
    EXPECT_EQ(stored["qty"].type.left(3), "int");
    if (isMariaDB()) {
        // MariaDB committed the drop by itself before the failing statement.
        EXPECT_FALSE(stored.contains("obsolete"));
        ASSERT_EQ(buffer().changeCount(), 1);
        // edits[1] is the type change, queued after the drop. Only the statement that did take
        // effect has left the buffer.
        EXPECT_EQ(buffer().pendingEdits().first()->id, edits[1]->id);
    } else {
        EXPECT_TRUE(stored.contains("obsolete")) << "rolled back";
        ASSERT_EQ(buffer().changeCount(), 2);
    }
    alert->close();
}

// Runs both tests once for each database, six runs in all, with targetName supplying the ending of
// each test's name.
INSTANTIATE_TEST_SUITE_P(Databases, SchemaViewIntegrationTest,
                         testing::Values(Target::postgres, Target::mariadb, Target::sqlite), targetName);

}  // namespace
}  // namespace vorn
