// The new-table tab over a real tab model, edit buffer and SQLite session:
// what its design queues in the window's buffer, and when.
#include "views/structure/NewTableEditorView.h"

#include "models/AppSettings.h"
#include "models/CreateTableEdit.h"
#include "models/EditBuffer.h"
#include "models/UpdateRowEdit.h"
#include "services/DatabaseSession.h"
#include "views/structure/NewTableColumnsTableView.h"
#include "views/tabs/NewTableTabBinding.h"
#include "views/tabs/TabModel.h"

#include "support/AwaitTask.h"
#include "support/SqliteTestFile.h"
#include "support/TemporaryPreferences.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace vorn {
namespace {

// Nullability is not a parameter: it is the opposite of the key flag, so row("id", true, "",
// "INTEGER") comes out of describe() as "id INTEGER NOT NULL PK", and a row that is no key has no
// NOT NULL.
NewTableColumn row(const QString& name, bool primaryKey = false, const QString& defaultValue = {},
                   const QString& type = QStringLiteral("TEXT"))
{
    NewTableColumn column;
    column.name = name;
    column.type = type;
    column.isPrimaryKey = primaryKey;
    column.nullable = !primaryKey;
    column.defaultValue = defaultValue;
    return column;
}

// "name type [NOT NULL] [DEFAULT kind:text] [PK]" of each column.
QStringList describe(const CreateTableEdit& edit)
{
    QStringList columns;
    for (const ColumnDefinition& column : edit.columns) {
        QString text = column.name + " " + column.type;
        if (!column.nullable)
            text += " NOT NULL";
        // The kind is printed as its number, so the expected texts in the tests depend on the
        // order of that enum. A default typed as NULL reads "DEFAULT 0:NULL" here; a column
        // without a default adds nothing, which keeps it apart from one whose default is an empty
        // text.
        if (column.defaultValue)
            text += QString(" DEFAULT %1:%2").arg(int(column.defaultValue->kind())).arg(column.defaultValue->text());
        if (column.isPrimaryKey)
            text += " PK";
        columns.append(text);
    }
    return columns;
}

// The fixture holds what a window would: one session, one buffer and one tab model that writes to
// that buffer. Members are destroyed in reverse order, so the views go before the tabs, and the
// tabs before the buffer they point to.
class NewTableEditorViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath("shop.db");
        test::makeSqliteFile(path, {"CREATE TABLE customers (id INTEGER PRIMARY KEY)"});
        Connection connection;
        connection.id = QUuid::createUuid();
        connection.name = "Shop";
        connection.type = DatabaseType::sqlite;
        connection.filePath = path;
        session = std::make_shared<DatabaseSession>(connection);
        test::await(session->connect());
        // A fatal failure in SetUp keeps the test body from running, so the tests can take a
        // connected session for granted.
        ASSERT_TRUE(session->isConnected());
    }

    void TearDown() override
    {
        // The views share the session and work on the buffer and the tabs, so they are destroyed
        // before the session disconnects.
        views.clear();
        test::await(session->disconnect(false));
    }

    // Opens a new-table tab and shows its view.
    NewTableEditorView& openTab()
    {
        // Opening a tab also selects it, and the next line relies on that to find the new tab's
        // uuid.
        tabs.openNewTableEditor();
        return showView(tabs.selectedTab()->uuid());
    }
    // The uuid need not belong to a tab of the model:
    // FirstShowStepsRunOncePerViewAndATabWithoutStateGetsOne passes a random one to get a view
    // whose tab has no stored state yet.
    NewTableEditorView& showView(const QUuid& uuid)
    {
        auto view = std::make_unique<NewTableEditorView>(new NewTableTabBinding(tabs, uuid), session, buffer,
                                                         AppSettings::shared());
        view->resize(900, 500);
        view->show();
        views.push_back(std::move(view));
        // The reference outlives later calls, because a growing vector moves the owning pointers
        // and not the views. Tests rely on this when they keep a first view while opening a
        // second.
        return *views.back();
    }
    // The binding made in showView() is found again among the view's children, so tests change the
    // design through the same object the view uses.
    NewTableTabBinding& binding(NewTableEditorView& view) { return *view.findChild<NewTableTabBinding*>(); }
    void design(NewTableEditorView& view, const QString& tableName, const QList<NewTableColumn>& columns)
    {
        // The whole state is read, changed in two fields and written back, so the id under which
        // the edit is queued stays the same across designs. Both changes travel in one setState()
        // call.
        NewTableTabState state = binding(view).state();
        state.tableName = tableName;
        state.columns = columns;
        binding(view).setState(state);
    }
    // Returns null when no pending edit has this id. The pointer is borrowed from an edit that the
    // buffer holds, so fetch it again after a change to the design, which may replace that edit.
    const CreateTableEdit* createEdit(const QUuid& id) const
    {
        for (const DatabaseEditPtr& edit : buffer.pendingEdits()) {
            if (edit->id == id)
                return edit->as<CreateTableEdit>();
        }
        return nullptr;
    }
    // Queues an edit of another kind that belongs to no tab. It is never committed, so its empty
    // row and values do not matter; it serves as a mark in the buffer's order.
    void addOtherEdit()
    {
        buffer.addEdit(std::make_shared<UpdateRowEdit>(DatabaseEdit::Header::fresh("customers", std::nullopt),
                                                       RowIdentifier{}, ColumnValues{}, ColumnValues{}));
    }

    test::TemporaryPreferences preferences;
    QTemporaryDir folder;
    std::shared_ptr<DatabaseSession> session;
    EditBuffer buffer;
    TabModel tabs{&buffer};
    std::vector<std::unique_ptr<NewTableEditorView>> views;
};

TEST_F(NewTableEditorViewTest, AFreshTabShowsOneDefaultRowFocusesTheNameAndQueuesNothing)
{
    NewTableEditorView& view = openTab();
    const NewTableTabState state = binding(view).state();
    ASSERT_EQ(state.columns.size(), 1);
    const NewTableColumn& first = state.columns.first();
    EXPECT_EQ(first.name, "");
    EXPECT_EQ(first.type, "TEXT");
    EXPECT_TRUE(first.nullable);
    EXPECT_FALSE(first.isPrimaryKey);
    EXPECT_EQ(first.defaultValue, "");
    EXPECT_EQ(view.primaryKeyLabel()->text(), "None");
    // The default row has no name and neither has the table, so there is nothing to create yet.
    EXPECT_TRUE(buffer.pendingEdits().isEmpty());
    // Focus can arrive through the event loop after show() has returned, so the check polls for up
    // to two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.tableNameField()->hasFocus(); }, 2000));
}

TEST_F(NewTableEditorViewTest, TheDesignQueuesOneEditAsTrimmedAndTyped)
{
    // The fields after the columns are the expectations: definitions are in the format of
    // describe(), an absent primaryKey means the edit carries no key list, and panel is the text
    // of the key label.
    struct Case {
        const char* what;
        QString tableName;
        QList<NewTableColumn> columns;
        // Absent: nothing queued.
        std::optional<QString> table;
        QStringList definitions;
        std::optional<QStringList> primaryKey;
        QString panel;
    };
    // Tab, space, no-break space and ideographic space: trimming has to cover blanks outside ASCII
    // too.
    const QString blanks = QString::fromUtf8("\t \u00a0\u3000");
    // Names are trimmed for the edit but not for the label, so " id " gives the key "id" and the
    // panel " id ". The label joins the key rows with a comma, hence "a, " when the second is
    // unnamed. "e " ends in a space because describe() puts one before the empty type.
    const QList<Case> cases = {
        {"every row unnamed", "users", {row(""), row("  ")}, std::nullopt, {}, std::nullopt, "None"},
        {"a name of blanks", blanks, {row("id")}, std::nullopt, {}, std::nullopt, "None"},
        {"one named row of two", "users", {row(""), row("email")}, "users", {"email TEXT"}, std::nullopt, "None"},
        {"Unicode spaces and tabs trimmed, key list trimmed, panel as typed",
         blanks + "users" + blanks,
         {row(" id ", true, "", "INTEGER"), row("note", false, "NULL")},
         "users",
         {"id INTEGER NOT NULL PK", "note TEXT DEFAULT 0:NULL"},
         QStringList{"id"},
         " id "},
        {"line breaks are not trimmed", "users\n", {row("a")}, "users\n", {"a TEXT"}, std::nullopt, "None"},
        {"an unnamed key row counts in the panel only",
         "t",
         {row("a", true), row("", true)},
         "t",
         {"a TEXT NOT NULL PK"},
         QStringList{"a"},
         "a, "},
        {"defaults and types as typed",
         "t",
         {row("n", false, "0", "numeric(10, 2)"), row("e", false, "", ""), row("d", false, " DEFAULT ")},
         "t",
         {"n numeric(10, 2) DEFAULT 0:0", "e ", "d TEXT DEFAULT 0: DEFAULT "},
         std::nullopt,
         "None"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Tabs and views of earlier cases stay open, so the buffer is emptied to let the count
        // below cover this case's edit alone.
        buffer.clear();
        NewTableEditorView& view = openTab();
        design(view, c.tableName, c.columns);
        const QUuid id = binding(view).state().id;
        EXPECT_EQ(view.primaryKeyLabel()->text(), c.panel);
        // There is no wait between the design and this lookup: the edit has to be in the buffer by
        // the time setState() returns.
        const CreateTableEdit* edit = createEdit(id);
        // Compares presence with presence, so it fails both for a missing edit and for one that
        // should not be there.
        ASSERT_EQ(edit != nullptr, c.table.has_value());
        EXPECT_EQ(buffer.pendingEdits().size(), c.table ? 1 : 0);
        if (!edit)
            continue;
        EXPECT_EQ(edit->table, c.table);
        // The tab names no schema itself; "main" is the current schema of an SQLite session.
        EXPECT_EQ(edit->schema, std::optional<QString>("main"));
        EXPECT_EQ(describe(*edit), c.definitions);
        EXPECT_EQ(edit->primaryKey, c.primaryKey);
        EXPECT_FALSE(edit->ifNotExists);
    }
}

TEST_F(NewTableEditorViewTest, EachChangeRequeuesAfterOtherEditsAndClearingTheNameWithdraws)
{
    NewTableEditorView& first = openTab();
    NewTableEditorView& second = openTab();
    design(first, "a", {row("id")});
    design(second, "b", {row("id")});
    const QUuid firstId = binding(first).state().id;
    const QUuid secondId = binding(second).state().id;
    // The buffer now holds a, b and the row update, in that order.
    addOtherEdit();

    // The changed design leaves its first place and goes to the end: a, b, update becomes b,
    // update, a2. The count stays at 3 because the old edit is replaced, not joined by a second
    // one.
    design(first, "a2", {row("id")});
    ASSERT_EQ(buffer.pendingEdits().size(), 3);
    EXPECT_EQ(buffer.pendingEdits()[0]->id, secondId) << "the other tab's edit stays where it was";
    EXPECT_EQ(buffer.pendingEdits()[2]->id, firstId);
    EXPECT_EQ(createEdit(firstId)->table, std::optional<QString>("a2"));

    // The columns are still valid here, so the missing table name alone is what withdraws the
    // edit.
    design(first, "", {row("id")});
    EXPECT_EQ(createEdit(firstId), nullptr);
    EXPECT_NE(createEdit(secondId), nullptr);

    // A closed tab's last edit stays pending.
    tabs.closeTab(*tabs.selectedTab());
    // The second tab was opened last and is therefore the selected one, so the tab just closed is
    // the one that owns this edit.
    EXPECT_NE(createEdit(secondId), nullptr);
}

TEST_F(NewTableEditorViewTest, AnEmptyCurrentSchemaGivesNoSchema)
{
    // An empty schema name has to become an absent one, or the edit would carry a schema whose
    // name is empty.
    test::await(session->setActiveSchema(QString()));
    ASSERT_EQ(session->currentSchema(), "");
    NewTableEditorView& view = openTab();
    design(view, "t", {row("id")});
    const CreateTableEdit* edit = createEdit(binding(view).state().id);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->schema, std::nullopt);
}

TEST_F(NewTableEditorViewTest, FirstShowStepsRunOncePerViewAndATabWithoutStateGetsOne)
{
    const QUuid uuid = QUuid::createUuid();
    NewTableEditorView& view = showView(uuid);
    // Showing the view has stored a state for a uuid the model did not know.
    ASSERT_TRUE(tabs.newTableStates().contains(uuid));
    const QUuid id = tabs.newTableState(uuid).id;
    design(view, "t", {row("id")});
    EXPECT_NE(createEdit(id), nullptr) << "the stored id is the edit's id";

    // This edit is now last. If showing the view again queued the design once more, the create
    // edit would move behind it and last() would return that one instead.
    addOtherEdit();
    view.hide();
    view.show();
    EXPECT_EQ(buffer.pendingEdits().last()->kind(), DatabaseEdit::Kind::updateRow) << "showing again syncs nothing";
    // The step that adds the default row must not run again either, or the design would have two
    // columns.
    EXPECT_EQ(tabs.newTableState(uuid).columns.size(), 1);
}

TEST_F(NewTableEditorViewTest, AChangeDuringACommitIsQueuedWhenTheCommitEnds)
{
    NewTableEditorView& view = openTab();
    design(view, "t", {row("id")});
    const QUuid id = binding(view).state().id;
    {
        // Holding the lock stands in for a running commit. The inner block sets its length: the
        // lock is released at the closing brace, and that is when the held-back change gets
        // queued.
        std::optional<DatabaseSession::CommitLock> lock = session->tryLockCommit();
        ASSERT_TRUE(lock);
        design(view, "t", {row("id"), row("name")});
        EXPECT_EQ(describe(*createEdit(id)), QStringList({"id TEXT"})) << "the running commit's edit is left alone";
        // What the commit carried out leaves the buffer.
        buffer.removeCommittedEdits({id});
    }
    // The edit with this id was removed inside the block, so one found here can only have been
    // queued after the lock was released. It carries both columns, the design as it stood at the
    // end.
    ASSERT_NE(createEdit(id), nullptr);
    EXPECT_EQ(describe(*createEdit(id)), QStringList({"id TEXT", "name TEXT"}));
}

}  // namespace
}  // namespace vorn
