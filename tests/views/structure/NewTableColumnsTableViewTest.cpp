// The new-table column grid as a user drives it: rows, keys, check boxes and
// the type box, over a real tab model's state.
#include "views/structure/NewTableColumnsTableView.h"

#include "models/EditBuffer.h"
#include "views/structure/NewTableColumnsModel.h"
#include "views/structure/StructureTableView.h"
#include "views/tabs/NewTableTabBinding.h"
#include "views/tabs/TabModel.h"

#include "support/TemporaryPreferences.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace vorn {
namespace {

using Column = NewTableColumnsModel::Column;

// Drives the grid with mouse and keys and checks what reaches the tab's state, which is where the
// columns are stored. NewTableTabBinding links the two: an edit in the grid goes through it to
// TabModel, and a change made through TabModel shows up in the grid's model. rows() and names()
// read the tab, so they do not depend on what the grid displays. A spy on modelReset lets tests
// demand that changes arrive as single cells or rows, because a reset would close an open cell
// editor.
class NewTableColumnsTableViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tab comes first: its uuid is the key for setRows() and for the binding.
        tabs.openNewTableEditor();
        uuid = tabs.selectedTab()->uuid();
        setRows(3);
        // The grid is given the binding by reference, so the binding is made first and, by the
        // order of the members, destroyed after it.
        binding = std::make_unique<NewTableTabBinding>(tabs, uuid);
        grid = std::make_unique<NewTableColumnsTableView>(*binding);
        // Row numbers follow positions, which the model tester reads as a
        // fault after a removal: it watches the tests that remove no row.
        if (!QString(testing::UnitTest::GetInstance()->current_test_info()->name()).startsWith("Delete"))
            tester = std::make_unique<QAbstractItemModelTester>(grid->model(),
                                                                QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Three rows of 30 pixels fill 90 of the 400, which leaves empty space below them for the
        // double-click test.
        grid->setRowHeight(30);
        grid->resize(800, 400);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        // Created last, so resets during set-up are not counted.
        resets = std::make_unique<QSignalSpy>(grid->model(), &QAbstractItemModel::modelReset);
    }

    // Replaces the tab's columns with c0, c1 and so on, and leaves the rest of its state as it
    // was. After set-up this also acts as a change from outside the grid.
    void setRows(int count)
    {
        NewTableTabState state = tabs.newTableState(uuid);
        state.columns.clear();
        for (int index = 0; index < count; ++index) {
            NewTableColumn column;
            column.name = QString("c%1").arg(index);
            state.columns.append(column);
        }
        tabs.setNewTableState(uuid, state);
    }
    QList<NewTableColumn> rows() const { return tabs.newTableState(uuid).columns; }
    QStringList names() const
    {
        QStringList list;
        for (const NewTableColumn& column : rows())
            list.append(column.name);
        return list;
    }
    StructureTableView* table() const { return grid->table(); }
    // visualRect() gives viewport coordinates, so the clicks are sent to the viewport and not to
    // the table.
    QPoint cellCentre(int row, int column) const { return table()->visualRect(grid->model()->index(row, column)).center(); }
    // The centre of a check box as the delegate paints it.
    void clickCheck(int row, int column)
    {
        const QRect cell = table()->visualRect(grid->model()->index(row, column));
        // The box is found from the cell's left edge, so the column's width does not matter.
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 16, cell.center().y()));
    }
    // Focus goes to the table first so that the key is handled as a grid key.
    void pressInGrid(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        table()->setFocus();
        QTest::keyClick(table(), key, modifiers);
    }

    test::TemporaryPreferences preferences;
    EditBuffer buffer;
    // Keeps a pointer to buffer, which therefore has to be declared before it.
    TabModel tabs{&buffer};
    QUuid uuid;
    std::unique_ptr<NewTableTabBinding> binding;
    std::unique_ptr<NewTableColumnsTableView> grid;
    // Stays null in the tests whose names start with Delete.
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<QSignalSpy> resets;
};

TEST_F(NewTableColumnsTableViewTest, TheGridShowsItsColumnsAndTheFallbackTypes)
{
    NewTableColumnsModel& model = *grid->model();
    QStringList titles;
    for (int column = 0; column < model.columnCount(); ++column)
        titles.append(model.headerData(column, Qt::Horizontal).toString());
    EXPECT_EQ(titles, QStringList({"", "Name", "Type", "Nullable", "Primary Key", "Default"}));
    // Row numbers start at 1, so the model's row 2 shows 3.
    EXPECT_EQ(model.data(model.index(2, Column::rowNumberColumn), Qt::DisplayRole).toString(), "3");
    const QStringList types = model.data(model.index(0, Column::typeColumn), NewTableColumnsModel::choicesRole).toStringList();
    // Until setAvailableTypes() is called the model offers its own 14 types; the call below
    // replaces them all and adds nothing to them.
    ASSERT_EQ(types.size(), 14);
    EXPECT_EQ(types.first(), "TEXT");
    EXPECT_EQ(types.last(), "BIGSERIAL");
    grid->setAvailableTypes({"integer", "text"});
    EXPECT_EQ(model.data(model.index(0, Column::typeColumn), NewTableColumnsModel::choicesRole).toStringList(),
              QStringList({"integer", "text"}));
    EXPECT_EQ(table()->columnWidth(Column::nameColumn), 200);
}

TEST_F(NewTableColumnsTableViewTest, DeleteKeysRemoveSelectedRowsButNeverTheLast)
{
    // Rows are numbered from 0, so this selects c1. After its removal c2 moves up to row 1 and is
    // the one the next key press removes.
    table()->selectRowList({1});
    pressInGrid(Qt::Key_Delete);
    EXPECT_EQ(names(), QStringList({"c0", "c2"}));

    // Any modifiers, Backspace as Delete.
    table()->selectRowList({1});
    pressInGrid(Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(names(), QStringList({"c0"}));

    pressInGrid(Qt::Key_Delete);
    EXPECT_EQ(names(), QStringList({"c0"})) << "the last row stays";

    setRows(3);
    // With every row selected the first one is spared, because a table must keep at least one
    // column row.
    table()->selectAll();
    pressInGrid(Qt::Key_Delete);
    EXPECT_EQ(names(), QStringList({"c0"}));

    // Nothing selected: nothing removed.
    setRows(2);
    table()->clearSelection();
    pressInGrid(Qt::Key_Delete);
    EXPECT_EQ(rows().size(), 2);
    // Removals have to reach the view as removed rows; not even setRows() may reset the model.
    EXPECT_EQ(resets->count(), 0);
}

TEST_F(NewTableColumnsTableViewTest, DeleteInACellEditorEditsTheTextNotTheRows)
{
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, cellCentre(1, Column::nameColumn));
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }, 2000));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // With the cursor at the end and no selection, Backspace takes just the 1 from c1, and typing
    // x then makes cx.
    editor->end(false);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, "x");
    EXPECT_EQ(names(), QStringList({"c0", "c1", "c2"})) << "a name arrives when its editor ends";
    // Tab ends the editor, and that is when the name is written to the tab.
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(names(), QStringList({"c0", "cx", "c2"}));
}

TEST_F(NewTableColumnsTableViewTest, DoubleClickBelowTheRowsAppendsAFreshRowAndOnARowAddsNone)
{
    // Five pixels above the viewport's lower edge, well below the last row.
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, QPoint(100, table()->viewport()->height() - 5));
    ASSERT_EQ(rows().size(), 4);
    const NewTableColumn added = rows().last();
    EXPECT_EQ(added.name, "");
    EXPECT_EQ(added.type, "TEXT");
    EXPECT_TRUE(added.nullable);
    EXPECT_FALSE(added.isPrimaryKey);
    EXPECT_EQ(added.defaultValue, "");
    // The new row has to appear in the view as well as in the tab's state.
    EXPECT_EQ(table()->model()->rowCount(), 4);

    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, cellCentre(0, Column::rowNumberColumn));
    EXPECT_EQ(rows().size(), 4);
}

// Follows one row through ticking and unticking its key. Ticking changes two fields, unticking
// only one, so the earlier Nullable value is not brought back.
TEST_F(NewTableColumnsTableViewTest, PrimaryKeyTurnsNullableOffAndDisablesIt)
{
    NewTableColumnsModel& model = *grid->model();
    clickCheck(0, Column::primaryKeyColumn);
    ASSERT_TRUE(rows()[0].isPrimaryKey);
    EXPECT_FALSE(rows()[0].nullable);
    EXPECT_FALSE(model.flags(model.index(0, Column::nullableColumn)).testFlag(Qt::ItemIsUserCheckable));
    // The click lands on the box although it is disabled, and must change nothing.
    clickCheck(0, Column::nullableColumn);
    EXPECT_FALSE(rows()[0].nullable) << "a key's Nullable cannot be ticked";

    clickCheck(0, Column::primaryKeyColumn);
    EXPECT_FALSE(rows()[0].isPrimaryKey);
    EXPECT_FALSE(rows()[0].nullable) << "unticking the key leaves Nullable off";
    EXPECT_TRUE(model.flags(model.index(0, Column::nullableColumn)).testFlag(Qt::ItemIsUserCheckable));
    clickCheck(0, Column::nullableColumn);
    EXPECT_TRUE(rows()[0].nullable);
    EXPECT_EQ(resets->count(), 0);
}

TEST_F(NewTableColumnsTableViewTest, TheTypeIsWrittenOnEveryKeystrokeWithTheEditorOpen)
{
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, cellCentre(1, Column::typeColumn));
    // Item views make their editors children of the viewport, so the combo box is looked up there.
    const auto openBox = [this] { return table()->viewport()->findChild<QComboBox*>(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return openBox() && openBox()->isVisible(); }, 2000));
    // A QPointer turns null when the box is deleted, so editorOpen() then gives false and does not
    // touch a dead widget.
    const QPointer<QComboBox> box = openBox();
    const auto editorOpen = [&] {
        // The focus may be on the combo box itself or on the line edit inside it; both count as
        // open.
        return box && box->isVisible() && QApplication::focusWidget() && (QApplication::focusWidget() == box || box->isAncestorOf(QApplication::focusWidget()));
    };
    ASSERT_TRUE(editorOpen());
    // Selecting the old type lets the first key replace it, so the first value seen is v alone.
    box->lineEdit()->selectAll();
    QStringList seen;
    for (const QChar character : QStringLiteral("varchar(40)")) {
        QTest::keyClick(box->lineEdit(), character.toLatin1());
        // Read after each key, while the editor is still open: v, va, var and so on up to
        // varchar(40).
        seen.append(rows()[1].type);
    }
    EXPECT_EQ(seen.first(), "v");
    EXPECT_EQ(seen.last(), "varchar(40)");
    EXPECT_EQ(rows()[1].type, "varchar(40)");
    EXPECT_EQ(box->currentText(), "varchar(40)");
    EXPECT_TRUE(editorOpen()) << "the editor stays open";
    EXPECT_EQ(resets->count(), 0);
    // A change from elsewhere arrives as changed cells, the editor still open.
    NewTableTabState state = tabs.newTableState(uuid);
    // Row 2 is changed while row 1 is being edited, so the update must leave the editor and its
    // text alone.
    state.columns[2].name = "elsewhere";
    tabs.setNewTableState(uuid, state);
    EXPECT_EQ(grid->model()->data(grid->model()->index(2, Column::nameColumn), Qt::DisplayRole).toString(), "elsewhere");
    ASSERT_TRUE(editorOpen());
    EXPECT_EQ(box->currentText(), "varchar(40)");
}

}  // namespace
}  // namespace vorn
