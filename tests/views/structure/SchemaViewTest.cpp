// The Columns pane on real widgets over a SQLite file: the ghost row, the
// editor keys, the grid's own keys and menu, and what reaches the window's
// edit buffer.
#include "views/browser/TableBrowserFixture.h"

#include "views/browser/TableStatusBar.h"
#include "views/browser/TableStructureView.h"
#include "views/components/LoadErrorPanel.h"
#include "views/grid/CustomTableHeaderView.h"
#include "views/grid/DataGridEditState.h"
#include "views/grid/DataGridView.h"
#include "views/structure/SchemaTableModel.h"
#include "views/structure/SchemaTableView.h"
#include "views/structure/SchemaView.h"
#include "views/structure/StructureTableView.h"

#include "support/SqliteTestFile.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vorn {
namespace {

using Field = ColumnEditRules::Field;

// Sends real mouse and key events to the Columns pane and checks the edits that reach the shared
// buffer. Each test gets its own SQLite file from sqliteConnection(), and SetUp opens the items
// table in structure mode and keeps pointers to the pane, table and model. An unfinished column is
// visible through pane->pendingNewColumn(), while queued edits are read with pending(). The pane
// updates through the event loop, so tests wait for a state before they act on it.
Connection sqliteConnection()
{
    // Static, so the folder lasts until the program ends and outlives every connection to a file
    // in it; the UUID gives each call a separate file.
    static QTemporaryDir folder;
    const QString path = folder.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".db"));
    // The three columns of items take rows 0 to 2 (id, name, qty), which makes row 3 the ghost row
    // in the tests. notes serves as a second table whose edits share the buffer.
    test::makeSqliteFile(path, {QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, qty INTEGER)"), QStringLiteral("INSERT INTO items VALUES (1, 'one', 1), (2, 'two', 2)"), QStringLiteral("CREATE TABLE notes (body TEXT)"), QStringLiteral("INSERT INTO notes VALUES ('first')")});
    Connection connection;
    connection.id = QUuid::createUuid();
    connection.name = QStringLiteral("Items");
    connection.type = DatabaseType::sqlite;
    connection.filePath = path;
    connection.createdAt = QDateTime::currentDateTimeUtc();
    connection.pageSize = 100;
    return connection;
}

class SchemaViewTest : public ::testing::Test {
protected:
    // Only prepares the browser with its connection; connecting waits until SetUp, where a failed
    // assertion can stop the test.
    SchemaViewTest()
        : browser(sqliteConnection()) {}

    void SetUp() override
    {
        browser.connect();
        TableBrowserView& view = browser.open(QStringLiteral("items"));
        view.selectViewMode(TableBrowserViewMode::structure);
        pane = view.structureView()->schemaView();
        // The grid must exist, be the content on show and hold the three columns. The order of the
        // conditions keeps a null grid from being dereferenced.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return pane->grid() && pane->currentContent() == pane->grid() && pane->grid()->model()->rowCount() == 3;
        }));
        table = pane->grid()->table();
        model = pane->grid()->model();
        table->setFocus();
    }

    // The point is in viewport coordinates, so clicks must go to table->viewport() and not to the
    // table. Row 3 has a cell only while the ghost row is there.
    QPoint cellCentre(int row, Field field) const
    {
        return table->visualRect(model->index(row, model->columnOf(field))).center();
    }
    QWidget* focus() const { return QApplication::focusWidget(); }
    // Item views make their cell editors children of the viewport, so the parent test tells a cell
    // editor from a line edit elsewhere in the window. With no focus widget the cast gives null
    // and the wait goes on.
    bool waitForEditor() const
    {
        return QTest::qWaitFor([&] { return qobject_cast<QLineEdit*>(focus()) && focus()->parent() == table->viewport(); });
    }
    // Opens the entry by a double click below the rows; its name editor
    // takes the focus.
    void openEntry()
    {
        // Four pixels above the viewport's bottom edge lies in the empty space below the three
        // rows.
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, QPoint(40, table->viewport()->height() - 4));
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->hasGhostRow(); }));
        ASSERT_TRUE(waitForEditor());
    }
    // Double-clicks an existing column's cell as a mouse does: a click, then
    // the double click (QTest's double click alone carries no press).
    void editCell(int row, Field field)
    {
        table->setFocus();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cellCentre(row, field));
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cellCentre(row, field));
    }
    // Picks the pending edits of one type, in the buffer's order. The list is a snapshot, so call
    // it again after each action.
    template <class Edit>
    QList<std::shared_ptr<const Edit>> pending() const
    {
        QList<std::shared_ptr<const Edit>> edits;
        for (const DatabaseEditPtr& edit : browser.editBuffer.pendingEdits()) {
            if (auto typed = std::dynamic_pointer_cast<const Edit>(edit))
                edits.append(typed);
        }
        return edits;
    }

    test::TableBrowserFixture browser;
    // These three point to widgets and a model inside the browser's view, and are set only once
    // SetUp has seen the grid.
    SchemaView* pane = nullptr;
    StructureTableView* table = nullptr;
    SchemaTableModel* model = nullptr;
};

TEST_F(SchemaViewTest, ReturnQueuesTheNameAndTheDefaultTypedAfterIt)
{
    openEntry();
    QTest::keyClicks(focus(), QStringLiteral("note"));
    // Tab stores the name and moves to the type box. The click that follows leaves that box with
    // nothing typed, so the type stays TEXT.
    QTest::keyClick(focus(), Qt::Key_Tab);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cellCentre(3, Field::defaultValue));
    ASSERT_TRUE(waitForEditor()) << "ghost cells edit on one click";
    QTest::keyClicks(focus(), QStringLiteral("it's;\\"));
    QTest::keyClick(focus(), Qt::Key_Return);

    const auto added = pending<AddColumnEdit>();
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0]->column.name, "note");
    EXPECT_EQ(added[0]->column.type.toUpper(), "TEXT") << "Tab passed through the type box";
    ASSERT_TRUE(added[0]->column.defaultValue);
    // The edit holds the typed characters as a plain string value; no SQL quoting has been applied
    // at this stage.
    EXPECT_EQ(*added[0]->column.defaultValue, EditValue::string("it's;\\"));
    EXPECT_EQ(added[0]->table, "items");
    // A fresh entry is open and focused for the next column.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->pendingNewColumn() && pane->pendingNewColumn()->name.isEmpty(); }));
    EXPECT_TRUE(waitForEditor());

    // The keypad's Enter ends the edit without queuing.
    QTest::keyClicks(focus(), QStringLiteral("draft"));
    QTest::keyClick(focus(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane->pendingNewColumn() && pane->pendingNewColumn()->name == "draft"; }));
    // Still one: the draft name went into the open entry and not into the buffer.
    EXPECT_EQ(pending<AddColumnEdit>().size(), 1);

    // Escape closes the entry and its row.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cellCentre(3, Field::name));
    ASSERT_TRUE(waitForEditor());
    QTest::keyClick(focus(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model->hasGhostRow(); }));
    // The entry must go as well as its row, or the abandoned draft could still be queued later.
    EXPECT_FALSE(pane->pendingNewColumn());
    EXPECT_EQ(pending<AddColumnEdit>().size(), 1);
}

TEST_F(SchemaViewTest, DoubleClickOnTheGhostRowEditsItAndKeepsTheEntry)
{
    openEntry();
    QTest::keyClicks(focus(), QStringLiteral("half"));
    QTest::keyClick(focus(), Qt::Key_Tab);
    // The name reaches the entry only when its editor ends, so this waits before taking the
    // entry's id.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->pendingNewColumn()->name == "half"; }));
    // A double click below the rows opens an entry. The id shows whether the double click on the
    // ghost row was wrongly taken for that, even if the name looked the same.
    const QUuid entry = pane->pendingNewColumn()->id;
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cellCentre(3, Field::name));
    // Nothing should happen here, so there is no condition to wait for; the short pause gives an
    // unwanted change time to show.
    QTest::qWait(20);
    EXPECT_EQ(pane->pendingNewColumn()->id, entry);
    EXPECT_EQ(pane->pendingNewColumn()->name, "half");
}

TEST_F(SchemaViewTest, ReturnInAnExistingCellSendsItsChangeAndQueuesTheEntry)
{
    openEntry();
    QTest::keyClicks(focus(), QStringLiteral("extra"));
    QTest::keyClick(focus(), Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->pendingNewColumn()->name == "extra"; }));

    editCell(2, Field::name);
    ASSERT_TRUE(waitForEditor());
    auto* editor = qobject_cast<QLineEdit*>(focus());
    // Typing then replaces the old name instead of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("quantity"));
    QTest::keyClick(editor, Qt::Key_Return);

    // One Return gives two pending edits: the rename of qty from the cell and the new column from
    // the open entry.
    const auto altered = pending<AlterColumnEdit>();
    ASSERT_EQ(altered.size(), 1);
    EXPECT_EQ(altered[0]->columnName, "qty");
    EXPECT_EQ(altered[0]->alterations, QList<ColumnAlteration>{ColumnAlteration::rename("quantity")});
    ASSERT_EQ(pending<AddColumnEdit>().size(), 1);
    EXPECT_EQ(pending<AddColumnEdit>()[0]->column.name, "extra");

    // Typing the loaded name back takes the rename back, and only it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->data(model->index(2, 1), Qt::DisplayRole) == "quantity"; }));
    editCell(2, Field::name);
    ASSERT_TRUE(waitForEditor());
    editor = qobject_cast<QLineEdit*>(focus());
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("qty"));
    // Tab sends the cell's change without queuing the entry, so the count of added columns stays
    // at one.
    QTest::keyClick(editor, Qt::Key_Tab);
    // An alteration with nothing left to change is removed from the buffer, not kept as an empty
    // edit.
    EXPECT_TRUE(pending<AlterColumnEdit>().isEmpty());
    EXPECT_EQ(pending<AddColumnEdit>().size(), 1);
}

TEST_F(SchemaViewTest, GridKeysActOnlyWithTheFocusInTheGrid)
{
    // Row 1 is the column called name.
    table->selectRowList({1});
    table->setFocus();
    // With Ctrl or Alt held, these keys do not drop the column; Shift with Delete, below, does.
    QTest::keyClick(table, Qt::Key_Backspace, Qt::ControlModifier);
    QTest::keyClick(table, Qt::Key_Delete, Qt::AltModifier);
    EXPECT_TRUE(pending<DropColumnEdit>().isEmpty());
    QTest::keyClick(table, Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_EQ(pending<DropColumnEdit>().size(), 1);
    EXPECT_EQ(pending<DropColumnEdit>()[0]->columnName, "name");
    // The second key press takes the drop back, so the row must first be shown as deleted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowState(1).isDeleted; }));
    QTest::keyClick(table, Qt::Key_Backspace);
    EXPECT_TRUE(pending<DropColumnEdit>().isEmpty()) << "a second drop takes the first back";

    // Inside a cell editor the keys belong to the editor.
    editCell(2, Field::name);
    ASSERT_TRUE(waitForEditor());
    QTest::keyClick(focus(), Qt::Key_Backspace);
    QTest::keyClick(focus(), Qt::Key_Z, Qt::ControlModifier);
    // Backspace changed only the editor's text, and Ctrl+Z stayed with the editor, so no drop was
    // queued.
    EXPECT_TRUE(browser.editBuffer.pendingEdits().isEmpty());
    // Closes the editor without sending its altered text, which leaves the buffer empty for the
    // next part.
    QTest::keyClick(focus(), Qt::Key_Escape);

    // Ctrl+Z in the grid takes back the window's newest edit.
    table->selectRowList({0});
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Delete);
    ASSERT_EQ(pending<DropColumnEdit>().size(), 1);
    QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(browser.editBuffer.pendingEdits().isEmpty());
}

TEST_F(SchemaViewTest, RightClickDropsTheSelectedColumnsByTheNamesItShowed)
{
    table->selectRowList({0, 2});
    // The event lies over row 2, which is part of the selection, so the menu acts on both selected
    // rows and not on the clicked one alone.
    QContextMenuEvent event(QContextMenuEvent::Mouse, cellCentre(2, Field::type), table->viewport()->mapToGlobal(cellCentre(2, Field::type)));
    QApplication::sendEvent(table->viewport(), &event);
    // The menu is still there after sendEvent() returns, so the test can look at it and trigger
    // its action directly.
    QMenu* menu = table->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Drop 2 Columns");
    menu->actions()[0]->trigger();
    QStringList dropped;
    for (const auto& drop : pending<DropColumnEdit>())
        dropped.append(drop->columnName);
    EXPECT_EQ(dropped, QStringList({"id", "qty"}));
    menu->close();
}

TEST_F(SchemaViewTest, HeaderClicksReloadInTheAskedOrder)
{
    QHeaderView* header = table->horizontalHeader();
    // Section 0 holds the row numbers, so section 1 is Name. Twenty pixels in from its left edge
    // keeps the click off the border that resizes sections.
    const QPoint name(header->sectionViewportPosition(1) + 20, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, name);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->sortColumn() == "name" && !pane->isLoading(); }));
    EXPECT_TRUE(pane->sortAscending());
    // The names are already alphabetical in table order (id, name, qty), so the first click moves
    // no row; sortColumn() above is what shows that it worked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->itemName(0) == "id"; }));
    // Waiting past the double-click interval keeps the next click from being joined with this one
    // into a double click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, name);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->itemName(0) == "qty"; }));
    EXPECT_FALSE(pane->sortAscending());
    // qty is the third column of the table and keeps the number 3 although it is now in the first
    // row.
    EXPECT_EQ(model->data(model->index(0, 0), Qt::DisplayRole), "3") << "row numbers keep the table's order";
    EXPECT_EQ(table->columnHeader()->sortColumn(), "Name");

    // The row numbers' header sorts by position and shows no arrow.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(10, header->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->sortColumn() == "ordinal" && model->itemName(0) == "id"; }));
    EXPECT_EQ(table->columnHeader()->sortColumn(), std::nullopt);
}

TEST_F(SchemaViewTest, ARebuildKeepsTheEditorItDidNotCause)
{
    // Compares only the first nine characters, the length of "3 columns", so whatever the label
    // adds after them does not matter.
    EXPECT_EQ(browser.view->statusBar()->structureLabel()->text().left(9), "3 columns");
    openEntry();
    QTest::keyClicks(focus(), QStringLiteral("half typed"));
    // Kept so that the check after the rebuild can tell the same widget from a new editor with the
    // same text.
    QWidget* editor = focus();
    // Another tab's edit changes the buffer: the pane rebuilds its grid.
    browser.editBuffer.dropTable(
        std::make_shared<DropTableEdit>(DatabaseEdit::Header::fresh(QStringLiteral("notes"), std::nullopt), false, false));
    // Gives the rebuild time to run; without the pause the checks below could pass before anything
    // had happened.
    QTest::qWait(20);
    ASSERT_EQ(focus(), editor);
    EXPECT_EQ(qobject_cast<QLineEdit*>(editor)->text(), "half typed");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ(pending<AddColumnEdit>().size(), 1);
    EXPECT_EQ(pending<AddColumnEdit>()[0]->column.name, "half typed");
}

TEST_F(SchemaViewTest, AFailedLoadShowsTheErrorAndKeepsTheList)
{
    // With the session disconnected, the reload has nothing to read from and must fail.
    test::await(browser.session->disconnect(false));
    pane->reload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->errorMessage().has_value(); }));
    // The error can be set before the pane has switched its content, so queued events run first.
    QTest::qWait(0);
    EXPECT_EQ(pane->currentContent(), pane->errorPanel());
    // The session's own words for the failed read.
    EXPECT_FALSE(pane->errorMessage()->isEmpty());
    EXPECT_EQ(pane->errorPanel()->message(), *pane->errorMessage());
    // The columns of the earlier load are kept while the error panel is on show.
    EXPECT_EQ(pane->schema().size(), 3);

    // The session is connected again before the retry button is pressed, so the same load can now
    // succeed.
    browser.connect();
    QTest::mouseClick(pane->errorPanel()->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane->errorMessage() && pane->currentContent() == pane->grid(); }));
    // model was taken in SetUp, so this also requires that the pane still uses the same grid after
    // the failure.
    EXPECT_EQ(model->rowCount(), 3);
}

TEST_F(SchemaViewTest, UndoInAFocusedDataGridLeavesAHiddenPanesBuffer)
{
    auto other = browser.makeView(QStringLiteral("notes"));
    other->resize(900, 500);
    // The cell at {0, 0} exists only once the rows of notes have loaded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->binding().queryResult().has_value(); }));
    other->editState().storeText({0, 0}, QStringLiteral("typed"));
    // Moves the typed cell into the window's shared buffer. With the drop queued next, the buffer
    // holds two changes.
    other->syncLegacyToEditBuffer();
    // The structure pane's drop is the window's newest edit.
    pane->toggleDrop(QStringLiteral("qty"));
    ASSERT_EQ(browser.editBuffer.changeCount(), 2);

    browser.view->hide();
    other->show();
    // A widget gets the keyboard focus only in the active window, so the second view is activated
    // before its grid is focused.
    QApplication::setActiveWindow(other.get());
    other->grid()->setFocus();
    // The drop is the newest edit, so an undo taken from the shared buffer would remove it first;
    // the two checks below tell that apart from an undo of the cell.
    QTest::keyClick(other->grid(), Qt::Key_Z, Qt::ControlModifier);

    EXPECT_EQ(other->editState().pendingText({0, 0}), std::nullopt) << "the data grid undid its own cell";
    EXPECT_EQ(pending<DropColumnEdit>().size(), 1) << "the hidden pane's drop stays pending";
}

}  // namespace
}  // namespace vorn
