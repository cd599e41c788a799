/*
 * Drives a real, shown grid with synthetic mouse and key events and compares what it selects,
 * stores, signals and paints. The fixture ties one edit state to one grid of six rows and three
 * columns, so edits made through the view are read back from that state. Helpers turn a row and
 * column into a point in the viewport, while keys go to whichever widget has the focus, so a test
 * has to click a cell before it types. Commits and some selection reports may arrive through the
 * event loop, which is why several checks wait first.
 */
#include "views/grid/GridFixtures.h"
#include "support/TemporaryPreferences.h"
#include "support/TestEnvironment.h"
#include "models/AppSettings.h"
#include "views/grid/CustomTableHeaderView.h"
#include "views/grid/DataGridView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace vorn {
namespace {

using test::Cell;
using test::makeResult;

// Row r holds id r + 1 and the note "note r", so row 3 reads "4" and "note 3". The single NULL
// sits in row 1 of the flag column, and the tests of placeholders and copying depend on it being
// there.
QueryResult sampleResult(int rows = 6)
{
    std::vector<std::vector<Cell>> cells;
    for (int row = 0; row < rows; ++row)
        cells.push_back({QString::number(row + 1), row == 1 ? Cell() : Cell(u"t"_qs), QStringLiteral("note %1").arg(row)});
    return makeResult({{"id", "int4"}, {"flag", "bool"}, {"note", "text"}}, cells);
}

// Separators become "-", so one list comparison checks the actions, their order and where the
// dividing line falls.
QStringList actionTexts(const QMenu& menu)
{
    QStringList texts;
    for (QAction* action : menu.actions())
        texts << (action->isSeparator() ? u"-"_qs : action->text());
    return texts;
}

// Compares the whole text with case and gives nullptr when nothing fits. The callers trigger the
// result directly, so they ask just for actions that the menu of that cell offers.
QAction* actionNamed(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

class DataGridViewTest : public ::testing::Test {
protected:
    DataGridViewTest()
    {
        grid.setEditState(&state);
        grid.setResult(sampleResult(), test::postgresFormatter());
        grid.resize(700, 420);
        grid.show();
        grid.activateWindow();
        // Focus and key handling need an active window. A constructor cannot use the ASSERT
        // macros, which return from the function, so a failure here is recorded and the test body
        // still runs.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&grid));
    }

    // The point is in viewport coordinates, so it has to be sent to the viewport and not to the
    // grid, whose origin also spans the headers.
    QPoint cellCenter(int row, int column) const
    {
        return grid.visualRect(grid.gridModel()->index(row, column)).center();
    }
    void click(int row, int column, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, cellCenter(row, column));
    }
    // As a mouse gives it: a click, then a second press that is a double click.
    void doubleClick(QPoint position)
    {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, position);
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, position);
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, position);
    }
    // The button that changed is given as left for every type; buttons tells what is held down,
    // and a move counts as a drag while it contains the left button. sendEvent delivers at once,
    // so the selection can be checked on the next line.
    void mouseEvent(QEvent::Type type, QPoint position, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, position, grid.viewport()->mapToGlobal(position), Qt::LeftButton, buttons, {});
        QApplication::sendEvent(grid.viewport(), &event);
    }
    // Finds the editor through the focus, since an opened editor takes it. The result is null if
    // no line edit has the focus, and the expectation here does not stop the test, so callers
    // assert the pointer again before using it.
    QLineEdit* openEditor(int row, int column)
    {
        doubleClick(cellCenter(row, column));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        EXPECT_NE(editor, nullptr);
        return editor;
    }
    // The delegate commits on Return through a queued call.
    void pressReturn(QLineEdit* editor)
    {
        QTest::keyClick(editor, Qt::Key_Return);
        // Waiting for the edit to end lets callers read the edit state straight away; without it
        // they could look before the commit has run.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !grid.isEditing(); }));
    }
    // With a cell focused the key reaches the grid, but with an editor open it would reach the
    // editor, where the same key can mean something else.
    void key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }

    // Members are built in this order and destroyed in reverse, so the grid goes before the state
    // it was given a pointer to, and the preferences are in place for the grid's whole life.
    test::TemporaryPreferences preferences;
    DataGridEditState state;
    DataGridView grid;
};

TEST_F(DataGridViewTest, AClickSelectsTheRowAndFocusesTheCell)
{
    // The signal carries the selected rows first and the focused cell second; the cell is empty
    // when there is none.
    QSignalSpy reports(&grid, &DataGridView::rowSelectionChanged);
    click(2, 1);
    ASSERT_EQ(reports.size(), 1);  // at once, not later
    EXPECT_EQ(reports[0][0].value<RowRanges>(), RowRanges::single(2));
    EXPECT_EQ(reports[0][1].value<std::optional<CellEdit>>(), (CellEdit{2, 1}));
    EXPECT_EQ(grid.selectedCell(), (CellEdit{2, 1}));
    EXPECT_TRUE(grid.hasFocus());

    // Ctrl+click adds a row; two rows selected have no focused cell.
    click(4, 2, Qt::ControlModifier);
    EXPECT_EQ(grid.selectedRows().toSet(), (QSet<int>{2, 4}));
    EXPECT_EQ(grid.selectedCell(), std::nullopt);
    // The plain click above must have reported by the time it returns, while this report may come
    // later from the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return reports.size() == 2; }));
    EXPECT_EQ(reports[1][1].value<std::optional<CellEdit>>(), std::nullopt);
}

TEST_F(DataGridViewTest, DraggingExtendsTheSelectionWithinTheRows)
{
    const QPoint start = cellCenter(2, 2);
    mouseEvent(QEvent::MouseButtonPress, start, Qt::LeftButton);
    mouseEvent(QEvent::MouseMove, cellCenter(4, 1), Qt::LeftButton);
    // The pressed row 2 stays the anchor and the range is worked out anew for each move: the next
    // one, upwards, gives 0 to 2 and lets rows 3 and 4 go.
    EXPECT_EQ(grid.selectedRows(), RowRanges::span(2, 4));
    // The focused cell takes its row from the pointer but keeps the column of the press: the
    // pointer is over column 1, the cell is in column 2.
    EXPECT_EQ(grid.selectedCell(), (CellEdit{4, 2}));
    // A point above the viewport has no row under it, so the range is held at row 0. The move
    // after this one ends in the empty space under the rows and is held at row 5 in the same way.
    mouseEvent(QEvent::MouseMove, QPoint(start.x(), -30), Qt::LeftButton);
    EXPECT_EQ(grid.selectedRows(), RowRanges::span(0, 2));
    mouseEvent(QEvent::MouseMove, QPoint(start.x(), grid.viewport()->height() - 2), Qt::LeftButton);
    EXPECT_EQ(grid.selectedRows(), RowRanges::span(2, 5));
    mouseEvent(QEvent::MouseButtonRelease, start, Qt::NoButton);
    // A move after the release selects nothing more.
    mouseEvent(QEvent::MouseMove, cellCenter(3, 2), Qt::NoButton);
    EXPECT_EQ(grid.selectedRows(), RowRanges::span(2, 5));
}

TEST_F(DataGridViewTest, DoubleClickEditsAndReturnCommits)
{
    QLineEdit* editor = openEditor(0, 2);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), u"note 0"_qs);
    // The whole text is selected on opening, so the typed word replaces it instead of being added
    // to "note 0".
    EXPECT_EQ(editor->selectedText(), u"note 0"_qs);
    QTest::keyClicks(editor, u"changed"_qs);
    pressReturn(editor);
    EXPECT_EQ(state.pendingText({0, 2}), u"changed"_qs);
    EXPECT_TRUE(grid.hasFocus());
    // Seven typed letters make one undo step, because the history records the commit and not the
    // keys.
    EXPECT_EQ(state.undoHistory(), QList<UndoAction>{UndoAction::cellEdit({0, 2})});
}

TEST_F(DataGridViewTest, TheEndOfAnEditReportsOnlyChanges)
{
    // An empty field over the NULL placeholder, or an unchanged text: nothing.
    QLineEdit* editor = openEditor(1, 1);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), QString());
    EXPECT_EQ(editor->placeholderText(), u"<NULL>"_qs);
    pressReturn(editor);
    editor = openEditor(0, 2);
    ASSERT_TRUE(editor);
    pressReturn(editor);
    EXPECT_TRUE(state.editBuffer().isEmpty());

    // A loaded "Default" is a real value: clearing it stores the empty text.
    grid.setResult(makeResult({{"a", "text"}}, {{u"Default"_qs}}));
    editor = openEditor(0, 0);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), u"Default"_qs);
    editor->clear();
    pressReturn(editor);
    EXPECT_EQ(state.pendingText({0, 0}), QString());
    // The edit just stored would otherwise still be pending when the Escape check below expects an
    // empty buffer.
    state.clear();
    grid.setResult(sampleResult(), test::postgresFormatter());

    // Escape abandons the edit.
    editor = openEditor(0, 2);
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, u"typed"_qs);
    QTest::keyClick(editor, Qt::Key_Escape);
    // Gives a queued commit time to run, so that one wrongly started by Escape would show up in
    // the buffer.
    QTest::qWait(20);
    EXPECT_TRUE(state.editBuffer().isEmpty());
}

TEST_F(DataGridViewTest, ArrowsEndAnEditAtTheTextEdgesAndMoveTheFocusedCell)
{
    QLineEdit* editor = openEditor(2, 1);
    ASSERT_TRUE(editor);
    // Whole text selected: Left leaves the editor for the cell on the left.
    QTest::keyClick(editor, Qt::Key_Left);
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid.selectedCell() == CellEdit{2, 0}; }));
    EXPECT_TRUE(grid.hasFocus());

    editor = openEditor(2, 2);
    ASSERT_TRUE(editor);
    // End drops the selection and puts the caret behind "note 2". Left then steps in front of the
    // 2, so the typed x gives "note x2".
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClick(editor, Qt::Key_Left);  // inside the text: the caret moves
    EXPECT_EQ(QApplication::focusWidget(), editor);
    QTest::keyClicks(editor, u"x"_qs);
    QTest::keyClick(editor, Qt::Key_Down);  // commits and moves down
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid.selectedCell() == CellEdit{3, 2}; }));
    EXPECT_EQ(state.pendingText({2, 2}), u"note x2"_qs);
}

TEST_F(DataGridViewTest, GridArrowsStopAtTheEdgesAndEscapeClears)
{
    click(0, 0);
    key(Qt::Key_Up);
    key(Qt::Key_Left);
    EXPECT_EQ(grid.selectedCell(), (CellEdit{0, 0}));
    // Three steps right from column 0 and eight steps down from row 0 overshoot a grid of three
    // columns and six rows, so the focus has to stop at column 2 and row 5 rather than wrap or
    // vanish.
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    EXPECT_EQ(grid.selectedCell(), (CellEdit{0, 2}));
    for (int i = 0; i < 8; ++i)
        key(Qt::Key_Down);
    EXPECT_EQ(grid.selectedCell(), (CellEdit{5, 2}));
    EXPECT_EQ(grid.selectedRows(), RowRanges::single(5));

    // Ctrl+Up and Ctrl+Down jump to the first and the last row.
    key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(grid.selectedRows(), RowRanges::single(0));
    key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(grid.selectedRows(), RowRanges::single(5));
    // The arrow keys had carried the focus to column 2, yet the jump lands in column 0, where the
    // click at the start of the test was.
    EXPECT_EQ(grid.selectedCell(), (CellEdit{5, 0}));  // the column clicked last

    // Created only now, so the reports from the clicks and arrows above are not counted.
    QSignalSpy reports(&grid, &DataGridView::rowSelectionChanged);
    key(Qt::Key_Escape);
    EXPECT_TRUE(grid.selectedRows().isEmpty());
    EXPECT_EQ(grid.selectedCell(), std::nullopt);
    key(Qt::Key_Escape);  // nothing selected: still reported
    EXPECT_EQ(reports.size(), 2);
}

TEST_F(DataGridViewTest, ReturnEditsTheFocusedCell)
{
    click(3, 2);
    // The click gave the grid a focused cell, so Return opens an editor on it; once the editor has
    // the focus, the same key commits.
    key(Qt::Key_Return);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), u"note 3"_qs);
}

TEST_F(DataGridViewTest, DoubleClickBelowTheRowsAddsARowUnlessReadOnly)
{
    QSignalSpy inserted(&grid, &DataGridView::rowInserted);
    // Six rows of 36 pixels end at 216, far above this point. The seventh row ends at 252, so the
    // second double click still hits empty space and only the read-only flag can keep it from
    // adding a row.
    const QPoint below(40, grid.viewport()->height() - 5);
    doubleClick(below);
    EXPECT_EQ(grid.gridModel()->rowCount(), 7);
    // A new row takes the next index after the loaded ones, 0 to 5, and the selection moves to its
    // first cell.
    EXPECT_EQ(state.newRows().keys(), QList<int>{6});
    EXPECT_EQ(grid.selectedRows(), RowRanges::single(6));
    EXPECT_EQ(grid.selectedCell(), (CellEdit{6, 0}));
    EXPECT_EQ(inserted.size(), 1);

    grid.setReadOnly(true);
    doubleClick(below);
    EXPECT_EQ(grid.gridModel()->rowCount(), 7);
    // No editor in a read-only grid either.
    doubleClick(cellCenter(0, 2));
    EXPECT_EQ(QApplication::focusWidget(), &grid);
}

TEST_F(DataGridViewTest, TheContextMenuOffersWhatTheRowAllows)
{
    const struct {
        bool readOnly;
        bool deleted;
        QStringList items;
    } cases[] = {
        {false, false, {"Copy", "Set to NULL", "Set to Empty", "-", "Delete Row"}},
        {true, false, {"Copy"}},
        {false, true, {"Copy"}},
    };
    for (const auto& c : cases) {
        // Each case starts without pending edits, so a deletion made for one case cannot change
        // the menu of another.
        state.clear();
        grid.setReadOnly(c.readOnly);
        if (c.deleted)
            grid.deleteRow(1);
        // The cell asked about lies in row 1, the row that the last case deletes.
        std::unique_ptr<QMenu> menu = grid.contextMenuAt(cellCenter(1, 2));
        ASSERT_TRUE(menu);
        EXPECT_EQ(actionTexts(*menu), c.items);
    }
    EXPECT_EQ(grid.contextMenuAt(QPoint(5, grid.viewport()->height() - 5)), nullptr);
}

TEST_F(DataGridViewTest, ContextMenuActionsEditTheCell)
{
    // Puts the selection on another row first, so the checks below show that the action works on
    // the cell under the menu and takes the selection there.
    click(0, 0);
    std::unique_ptr<QMenu> menu = grid.contextMenuAt(cellCenter(3, 2));
    actionNamed(*menu, u"Set to NULL"_qs)->trigger();
    EXPECT_EQ(state.pendingText({3, 2}), u"NULL"_qs);
    EXPECT_EQ(grid.selectedRows(), RowRanges::single(3));
    EXPECT_EQ(grid.selectedCell(), (CellEdit{3, 2}));
    // This menu was built before the edit, so Copy has to read the cell when it is triggered: it
    // gives the pending text, not the loaded "note 3".
    actionNamed(*menu, u"Copy"_qs)->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), u"NULL"_qs);

    menu = grid.contextMenuAt(cellCenter(4, 1));
    actionNamed(*menu, u"Set to Empty"_qs)->trigger();
    EXPECT_EQ(state.pendingText({4, 1}), QString());
    actionNamed(*menu, u"Delete Row"_qs)->trigger();
    EXPECT_EQ(state.deletedRows(), QSet<int>{4});

    menu = grid.contextMenuAt(cellCenter(1, 1));
    actionNamed(*menu, u"Copy"_qs)->trigger();
    // A loaded NULL is copied as empty text. The clipboard held "NULL" until now, so a Copy that
    // did nothing would fail here.
    EXPECT_EQ(QApplication::clipboard()->text(), QString());
}

TEST_F(DataGridViewTest, CtrlCCopiesTheFocusedCellNeverAPlaceholder)
{
    grid.setReadOnly(true);
    // A known text in the clipboard tells a copy that writes empty text from one that writes
    // nothing.
    QApplication::clipboard()->setText(u"before"_qs);
    click(1, 1);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QString());
    click(2, 1);
    key(Qt::Key_C, Qt::ControlModifier);
    // The loaded value is "t"; the copy holds what the formatter makes of it for a bool column.
    EXPECT_EQ(QApplication::clipboard()->text(), u"true"_qs);
    // Two rows selected: no focused cell, nothing copied.
    click(3, 2, Qt::ShiftModifier);
    QApplication::clipboard()->setText(u"kept"_qs);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), u"kept"_qs);
}

TEST_F(DataGridViewTest, HeaderClicksAskForSortingDescendingFirst)
{
    QSignalSpy sorts(&grid, &DataGridView::sortRequested);
    QHeaderView* header = grid.horizontalHeader();
    const auto clickHeader = [&](int section) {
        // The middle of the section keeps the click away from the edges, where the header handles
        // resizing.
        const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    clickHeader(1);
    EXPECT_EQ(grid.columnHeader()->sortColumn(), u"flag"_qs);
    EXPECT_FALSE(grid.columnHeader()->sortAscending());
    // Waits past the double-click interval, or the next click could be taken for the second half
    // of a double click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    clickHeader(1);
    EXPECT_TRUE(grid.columnHeader()->sortAscending());
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    clickHeader(2);
    EXPECT_EQ(grid.columnHeader()->sortColumn(), u"note"_qs);
    // Another column starts at descending again; it does not inherit the ascending order that flag
    // had reached.
    EXPECT_FALSE(grid.columnHeader()->sortAscending());
    ASSERT_EQ(sorts.size(), 3);
    EXPECT_EQ(sorts[2][0].toString(), u"note"_qs);

    // The owner's state is what the header shows.
    grid.setSortState(u"id"_qs, SortDirection::ascending);
    EXPECT_EQ(grid.columnHeader()->sortColumn(), u"id"_qs);
    EXPECT_TRUE(grid.columnHeader()->sortAscending());
}

TEST_F(DataGridViewTest, OwnerSelectionIsShownWithoutBeingReported)
{
    QSignalSpy reports(&grid, &DataGridView::rowSelectionChanged);
    grid.setSelection(RowRanges::span(1, 3), std::nullopt);
    grid.setSelection(RowRanges::single(4), CellEdit{4, 1});
    // A report may be delayed, as for Ctrl+click, so the event loop gets time to deliver one
    // before the spy is expected to be empty.
    QTest::qWait(20);
    EXPECT_EQ(grid.selectedRows(), RowRanges::single(4));
    EXPECT_EQ(grid.selectedCell(), (CellEdit{4, 1}));
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(DataGridViewTest, SelectAllAndDeleteOnlyWhileTheGridHasFocus)
{
    QSignalSpy deleted(&grid, &DataGridView::rowsDeleted);
    int undos = 0;
    grid.setOnUndo([&] { ++undos; });
    click(0, 0);
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid.selectedRows(), RowRanges::span(0, 5));
    // Selecting everything keeps the focused cell, unlike a Ctrl+click that leaves two rows
    // selected.
    EXPECT_EQ(grid.selectedCell(), (CellEdit{0, 0}));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undos, 1);
    // With Shift added the key is no longer undo, so the count has to stay at 1.
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(undos, 1);
    key(Qt::Key_Backspace);
    EXPECT_EQ(state.deletedRows().size(), 6);
    EXPECT_TRUE(grid.selectedRows().isEmpty());
    // Six rows deleted by one key are announced by one signal, and the selection is emptied with
    // them.
    EXPECT_EQ(deleted.size(), 1);
    key(Qt::Key_Delete);  // nothing selected: nothing happens
    EXPECT_EQ(deleted.size(), 1);

    // The owner may give Ctrl+A an action of its own.
    int selectAlls = 0;
    grid.setOnSelectAll([&] { ++selectAlls; });
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selectAlls, 1);
    // The selection was already empty after the deletion, so it stays empty only if the callback
    // replaces the grid's own select-all.
    EXPECT_TRUE(grid.selectedRows().isEmpty());
}

// Two tabs with a grid each, one hidden, and a text field: the keys reach
// only the grid that has the focus, and win over window shortcuts there.
TEST(DataGridFocusTest, KeysActOnlyInTheFocusedGrid)
{
    test::TemporaryPreferences preferences;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* tabs = new QStackedWidget(&window);
    auto* shown = new DataGridView;
    auto* hidden = new DataGridView;
    // The stack shows the page added first, so the second grid stays hidden. Adding a page also
    // gives the stack ownership, which is why both grids are created without a parent.
    tabs->addWidget(shown);
    tabs->addWidget(hidden);
    layout->addWidget(field);
    layout->addWidget(tabs);
    int windowUndos = 0;
    auto* undoShortcut = new QShortcut(QKeySequence::Undo, &window);
    QObject::connect(undoShortcut, &QShortcut::activated, [&] { ++windowUndos; });
    int gridUndos = 0;
    for (DataGridView* grid : {shown, hidden}) {
        grid->setResult(sampleResult(), test::postgresFormatter());
        // Both grids have rows selected, so a Delete that reached the wrong one would leave a
        // trace in its deleted rows.
        grid->setSelection(RowRanges::span(0, 1), std::nullopt);
        grid->setOnUndo([&] { ++gridUndos; });
    }
    window.resize(600, 400);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    field->setFocus();
    field->setText(u"abc"_qs);
    // The caret is behind "abc": Backspace leaves "ab" and Delete finds nothing to remove.
    for (int key : {Qt::Key_Backspace, Qt::Key_Delete})
        QTest::keyClick(field, Qt::Key(key));
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(shown->editState()->deletedRows().isEmpty());
    EXPECT_TRUE(hidden->editState()->deletedRows().isEmpty());
    EXPECT_EQ(gridUndos, 0);
    EXPECT_EQ(field->text(), u"abc"_qs);  // Ctrl+Z undid the field's Backspace

    shown->focusTableViewRequested();
    ASSERT_TRUE(shown->hasFocus());
    QTest::keyClick(shown, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(gridUndos, 1);
    EXPECT_EQ(windowUndos, 0);
    QTest::keyClick(shown, Qt::Key_Delete);
    EXPECT_EQ(shown->editState()->deletedRows(), (QSet<int>{0, 1}));
    EXPECT_TRUE(hidden->editState()->deletedRows().isEmpty());

    // A read-only grid takes Delete without deleting and leaves Ctrl+Z to the window.
    shown->setReadOnly(true);
    // Rows 0 and 1 are already deleted, so a fresh row is selected; if the key still deleted, the
    // count would become 3.
    shown->setSelection(RowRanges::single(3), std::nullopt);
    QTest::keyClick(shown, Qt::Key_Delete);
    EXPECT_EQ(shown->editState()->deletedRows().size(), 2);
    QTest::keyClick(shown, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(gridUndos, 1);
    EXPECT_EQ(windowUndos, 1);
}

TEST_F(DataGridViewTest, EachResultFitsHeadersAndTheFirstHundredValues)
{
    DataGridView fresh;
    QSignalSpy widthsChanged(&fresh, &DataGridView::columnWidthsChanged);
    std::vector<std::vector<Cell>> rows;
    // The columns differ in where their wide text sits: "late" has it only at index 120, "long" in
    // every row. The first tests the limit on measured rows, the second the limit on width.
    for (int row = 0; row < 150; ++row)
        rows.push_back({u"x"_qs, QString(row == 120 ? 300 : 4, u'w'), QString(400, u'w'), u"short"_qs});
    // Widths are remembered by column name and given before the result, so they apply when the
    // columns appear. "other" has no column here and must still be kept.
    fresh.setColumnWidths({{u"remembered"_qs, 222}, {u"other"_qs, 99}});
    fresh.setResult(makeResult({{"a", "text"}, {"late", "text"}, {"long", "text"}, {"remembered", "text"}}, rows));

    QHeaderView* header = fresh.horizontalHeader();
    const QFontMetrics titles(CustomTableHeaderView::titleFont());
    EXPECT_EQ(header->sectionSize(0), 60);  // never narrower than 60
    EXPECT_NEAR(header->sectionSize(1), titles.horizontalAdvance(u"late"_qs) + 40, 2);  // row 121 not measured
    // Four hundred letters would need far more, so this is the upper limit of a fitted width.
    EXPECT_EQ(header->sectionSize(2), 450);
    EXPECT_EQ(header->sectionSize(3), 222);
    // Fitted widths are not the user's: they are not remembered.
    EXPECT_EQ(widthsChanged.size(), 0);
    EXPECT_FALSE(fresh.columnWidths().contains(u"long"_qs));
    EXPECT_EQ(fresh.columnWidths().value(u"other"_qs), 99);

    // Auto-size measures every row, up to 800.
    fresh.autoSizeColumn(1);
    EXPECT_GT(header->sectionSize(1), 450);
    EXPECT_LE(header->sectionSize(1), 800);
    // An auto-sized width counts as the user's choice and is remembered, unlike a fitted one.
    EXPECT_EQ(fresh.columnWidths().value(u"late"_qs), header->sectionSize(1));

    // A later result, another page or sort, is fitted again, but for the
    // columns the user sized.
    const int chosen = header->sectionSize(1);
    fresh.setResult(makeResult({{"a", "text"}, {"late", "text"}, {"long", "text"}, {"remembered", "text"}},
                               {{QString(300, u'w'), u"x"_qs, u"x"_qs, u"x"_qs}}));
    // The first column grows from the minimum of 60 to the limit of 450, and the third shrinks
    // from 450 to its title's width, so neither keeps its old fit.
    EXPECT_EQ(header->sectionSize(0), 450);
    EXPECT_EQ(header->sectionSize(1), chosen);
    EXPECT_NEAR(header->sectionSize(2), titles.horizontalAdvance(u"long"_qs) + 40, 2);
    EXPECT_EQ(header->sectionSize(3), 222);
}

TEST_F(DataGridViewTest, DoubleClickNearAHeaderEdgeAutoSizesThatColumn)
{
    auto* header = grid.columnHeader();
    header->resizeSection(2, 100);
    // The right edge of column 0 is also the left edge of column 1. An offset of 9 therefore lies
    // inside column 1 but still sizes column 0, and 10 is the first distance that does not.
    const int edge = header->sectionViewportPosition(0) + header->sectionSize(0);
    QSignalSpy autoSize(header, &CustomTableHeaderView::autoSizeRequested);
    const struct {
        int offset;
        bool sizes;
    } cases[] = {{9, true}, {-9, true}, {10, false}, {-10, false}};
    for (const auto& c : cases) {
        autoSize.clear();
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(edge + c.offset, 5));
        EXPECT_EQ(autoSize.size(), c.sizes ? 1 : 0) << c.offset;
        if (c.sizes) {
            EXPECT_EQ(autoSize[0][0].toInt(), 0);
        }
        // Keeps the next double click from being joined to this one.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
    }
}

TEST_F(DataGridViewTest, ColumnWidthsFollowTheUserAndTheColumnCount)
{
    QSignalSpy widthsChanged(&grid, &DataGridView::columnWidthsChanged);
    // A resize made on the header after the fit is taken as the user's, so it is remembered and
    // reported once.
    grid.horizontalHeader()->resizeSection(2, 321);
    EXPECT_EQ(grid.columnWidths().value(u"note"_qs), 321);
    EXPECT_EQ(widthsChanged.size(), 1);

    // Another result: the width the user chose, else fitted.
    grid.setResult(makeResult({{"note", "text"}, {"fresh", "text"}}, {{u"a"_qs, u"b"_qs}}));
    // The note column was at index 2 and is now at index 0: the width follows the name and not the
    // position.
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(0), 321);
    EXPECT_NEAR(grid.horizontalHeader()->sectionSize(1),
                QFontMetrics(CustomTableHeaderView::titleFont()).horizontalAdvance(u"fresh"_qs) + 40, 2);
}

TEST_F(DataGridViewTest, SettingsShapeTheRowsAndTheRowNumbers)
{
    EXPECT_TRUE(grid.verticalHeader()->isVisible());
    EXPECT_EQ(grid.rowHeight(0), 36);
    AppSettings::shared().setDataRowLineHeight(24);
    AppSettings::shared().setShowRowNumbers(false);
    // Both settings reach the open grid as soon as they are set, without loading a result again.
    EXPECT_EQ(grid.rowHeight(0), 24);
    EXPECT_FALSE(grid.verticalHeader()->isVisible());
}

// The base is a neutral grey with equal channels, so an excess of red or green in a sampled pixel
// comes from the row's state.
QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    palette.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Button, QColor(0x33, 0x33, 0x33));
    palette.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Highlight, QColor(0x2f, 0x65, 0xca));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(0x8a, 0x8a, 0x8a));
    return palette;
}

// Each row state has its own background, in a light and a dark palette. Set
// VORN_SCREENSHOT_DIR to keep the pictures.
TEST_F(DataGridViewTest, RowStatesPaintTheirBackgrounds)
{
    // Eight loaded rows take the indexes 0 to 7, so the created row is 8. Rows 2 and 8 are even
    // and so free of the stripe that row 3 shows.
    grid.setResult(sampleResult(8), test::postgresFormatter());
    grid.deleteRow(2);
    grid.createNewRow();
    grid.setSelection(RowRanges::single(4), CellEdit{4, 1});
    state.storeText({5, 2}, u"edited"_qs);
    grid.setSortState(u"note"_qs, SortDirection::descending);
    for (const auto& [name, palette] : {std::pair{"light", QPalette()}, std::pair{"dark", darkPalette()}}) {
        grid.setPalette(palette);
        const QImage image = grid.viewport()->grab().toImage();
        if (const QString folder = qEnvironmentVariable("VORN_SCREENSHOT_DIR"); !folder.isEmpty())
            grid.grab().save(QStringLiteral("%1/grid-%2.png").arg(folder, QString::fromUtf8(name)));
        const auto background = [&](int row) {
            // Samples just inside the top right corner, clear of the cell's border and of the
            // short note. Using view coordinates on the image assumes a device pixel ratio of 1.
            return image.pixelColor(grid.visualRect(grid.gridModel()->index(row, 2)).topRight() + QPoint(-3, 3));
        };
        const QColor base = palette.color(QPalette::Base);
        const QColor deleted = background(2);
        const QColor inserted = background(8);
        EXPECT_GT(deleted.red(), deleted.green() + 20) << name;
        EXPECT_GT(inserted.green(), inserted.red() + 20) << name;
        // The focused cell is in column 1 and the sample in column 2, so this tests the fill of
        // the selected row, not the look of the focused cell.
        EXPECT_EQ(background(4), palette.color(QPalette::Active, QPalette::Highlight)) << name;
        EXPECT_NE(background(3), base) << name;  // odd rows striped
        EXPECT_EQ(background(0), base) << name;
        const QColor edited = background(5);
        EXPECT_GT(edited.red(), edited.blue() + 10) << name;  // the orange mark over a stripe
    }
}

}  // namespace
}  // namespace vorn
