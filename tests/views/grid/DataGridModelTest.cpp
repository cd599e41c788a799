/*
 * Checks how the grid model and its edit state work together: what cells show, which edits are
 * kept, and how inserted and deleted rows are numbered and recorded for undo. The model combines a
 * loaded result with the pending changes held in a separate DataGridEditState. Tests change cells
 * and rows mostly through the model and then read the state directly, and one changes the state to
 * see the model follow. Loaded rows come first and inserted rows are numbered after them.
 */
#include "views/grid/GridFixtures.h"
#include "support/TestEnvironment.h"
#include "views/grid/DataGridEditState.h"
#include "views/grid/DataGridModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vorn {
namespace {

using test::Cell;
using test::makeResult;

// id int, flag bool, note text, data bytea; row 1 holds NULLs and empty texts.
QueryResult sampleResult()
{
    // Row 2 stores the text "Default", the word that an untouched cell of an inserted row shows,
    // so the tests can tell a value from a placeholder.
    return makeResult({{"id", "int4"}, {"flag", "bool"}, {"note", "text"}, {"data", "bytea"}},
                      {{u"1"_qs, u"t"_qs, u"first"_qs, u"\\x0102"_qs},
                       {u"2"_qs, std::nullopt, u""_qs, u""_qs},
                       {u"3"_qs, u"f"_qs, u"Default"_qs, std::nullopt}});
}

class DataGridModelTest : public ::testing::Test {
protected:
    DataGridModelTest()
    {
        model.setEditState(&state);
        model.setResult(sampleResult(), test::postgresFormatter());
    }

    QString shown(int row, int column) const { return model.index(row, column).data().toString(); }

    // The model keeps working on this object, so it is declared first and destroyed after the
    // model.
    DataGridEditState state;
    DataGridModel model;
    // Built before the constructor's body runs, so it also watches the first setResult(). In Fatal
    // mode a row change that the model announces wrongly ends the run at once.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(DataGridModelTest, CellsShowThroughTheirColumnRenderer)
{
    // NULL and empty are decided before the column's type: the empty bytea at (1, 3) shows
    // "<EMPTY>" and not "<binary>", and the NULL at (1, 1) is not taken for false.
    const struct {
        int row;
        int column;
        const char* shown;
    } cases[] = {
        {0, 0, "1"},
        {0, 1, "true"},
        {0, 2, "first"},
        {0, 3, "<binary>"},
        {1, 1, "<NULL>"},
        {1, 2, "<EMPTY>"},
        {1, 3, "<EMPTY>"},
        {2, 1, "false"},
        {2, 2, "Default"},
        {2, 3, "<NULL>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(c.row, c.column), QString::fromUtf8(c.shown)) << c.row << "," << c.column;

    // A grid without a session shows plain text.
    model.setResult(sampleResult());
    // Without the formatter the boolean shows as stored, "t", while the markers for NULL and empty
    // stay.
    EXPECT_EQ(shown(0, 1), u"t"_qs);
    EXPECT_EQ(shown(1, 1), u"<NULL>"_qs);
    EXPECT_EQ(shown(1, 2), u"<EMPTY>"_qs);
}

TEST_F(DataGridModelTest, PlaceholdersAndEditorTexts)
{
    const QModelIndex null = model.index(1, 1);
    // The editor of a NULL cell starts blank and gets the marker only as a placeholder, so the
    // marker is not part of the text being edited.
    EXPECT_EQ(null.data(Qt::EditRole).toString(), QString());
    EXPECT_EQ(null.data(DataGridModel::PlaceholderRole).toString(), u"<NULL>"_qs);
    // "Default" is a placeholder only in an inserted row.
    const QModelIndex realDefault = model.index(2, 2);
    EXPECT_EQ(realDefault.data(Qt::EditRole).toString(), u"Default"_qs);
    EXPECT_FALSE(realDefault.data(DataGridModel::PlaceholderRole).isValid());
    const int row = *model.createNewRow();
    EXPECT_EQ(model.index(row, 0).data().toString(), u"Default"_qs);
    EXPECT_EQ(model.index(row, 0).data(DataGridModel::PlaceholderRole).toString(), u"Default"_qs);
    EXPECT_TRUE(model.index(row, 0).data(DataGridModel::IsNewRowRole).toBool());
}

TEST_F(DataGridModelTest, AnEditIsComparedWithTheTextShown)
{
    // Typed text equal to what the cell shows is no edit. Cell (0, 1) stores "t" but shows "true":
    // typing "true" leaves no trace, while typing "t" is kept and then shown as "t".
    const struct {
        CellEdit cell;
        const char* typed;
        bool stored;
    } cases[] = {
        {{1, 1}, "<NULL>", false},  // exactly the NULL cell's text
        {{0, 1}, "true", false},  // the boolean as shown
        {{0, 1}, "t", true},  // the stored value differs from what is shown
        {{0, 2}, "first", false},
        {{0, 2}, "second", true},
        {{1, 2}, "<EMPTY>", false},
    };
    for (const auto& c : cases) {
        // Each case has to start from an empty state, or the undo count would include earlier
        // cases.
        state.clear();
        model.editCell(c.cell, QString::fromUtf8(c.typed));
        EXPECT_EQ(state.editBuffer().contains(c.cell), c.stored) << c.typed;
        EXPECT_EQ(state.undoHistory().size(), c.stored ? 1 : 0) << c.typed;
        if (c.stored) {
            EXPECT_EQ(shown(c.cell.rowIndex, c.cell.columnIndex), QString::fromUtf8(c.typed));
        }
    }
}

TEST_F(DataGridModelTest, RepeatedEditsKeepOneHistoryAndUndoEntry)
{
    const CellEdit cell{0, 2};
    model.editCell(cell, u"a"_qs);
    model.editCell(cell, u"b"_qs);
    model.editCell(cell, u"c"_qs);
    // Only the first of the three edits adds an entry to either history; the later ones just
    // replace the pending text.
    EXPECT_EQ(state.editHistory(), QList<CellEdit>{cell});
    EXPECT_EQ(state.undoHistory(), QList<UndoAction>{UndoAction::cellEdit(cell)});
    EXPECT_EQ(state.pendingText(cell), u"c"_qs);
    EXPECT_TRUE(model.index(0, 2).data(DataGridModel::IsEditedRole).toBool());

    // Editing it back drops the text and the history entry; the undo entry stays.
    model.editCell(cell, u"first"_qs);
    EXPECT_TRUE(state.editBuffer().isEmpty());
    EXPECT_TRUE(state.editHistory().isEmpty());
    // The undo history can therefore name a cell that has no pending text any more.
    EXPECT_EQ(state.undoHistory().size(), 1);
    EXPECT_FALSE(model.index(0, 2).data(DataGridModel::IsEditedRole).toBool());
}

TEST_F(DataGridModelTest, NewRowCellsAreStoredWithoutComparing)
{
    const int row = *model.createNewRow();
    // The result has rows 0 to 2, so the first inserted row is 3.
    EXPECT_EQ(row, 3);
    // An inserted row has no loaded value to compare with, so an empty text and even "Default",
    // which the cell shows already, are kept as edits.
    model.editCell({row, 2}, QString());
    EXPECT_EQ(state.pendingText({row, 2}), QString());
    model.editCell({row, 0}, u"Default"_qs);
    EXPECT_EQ(state.pendingText({row, 0}), u"Default"_qs);
    EXPECT_EQ(state.undoHistory(),
              (QList<UndoAction>{UndoAction::rowInsertion(3), UndoAction::cellEdit({3, 2}), UndoAction::cellEdit({3, 0})}));
}

TEST_F(DataGridModelTest, CopyGivesThePendingOrShownTextWithPlaceholdersBlank)
{
    const int newRow = *model.createNewRow();
    // Pending text is copied as it is, so this "NULL" comes out as "NULL". A loaded NULL is only
    // shown by a marker and copies as blank.
    model.storeCellText({0, 2}, u"NULL"_qs);
    model.storeCellText({2, 2}, QString());
    const struct {
        CellEdit cell;
        const char* copied;
    } cases[] = {
        {{1, 1}, ""},  // NULL shown as <NULL>
        {{1, 2}, ""},  // empty text shown as <EMPTY>
        {{0, 1}, "true"},  // the text shown, not the stored "t"
        {{0, 2}, "NULL"},  // set to NULL
        {{2, 2}, ""},  // set to empty
        {{newRow, 1}, ""},  // untouched cell of a new row
        {{0, 3}, "<binary>"},  // a binary value as shown
    };
    for (const auto& c : cases)
        EXPECT_EQ(model.copyText(c.cell), QString::fromUtf8(c.copied)) << c.cell.rowIndex << "," << c.cell.columnIndex;
}

TEST_F(DataGridModelTest, DeletingLoadedAndNewRowsTogether)
{
    const int newRow = *model.createNewRow();
    model.editCell({newRow, 0}, u"9"_qs);
    model.editCell({0, 2}, u"changed"_qs);
    QSignalSpy deleted(&model, &DataGridModel::rowsDeleted);

    // Loaded rows 0 and 2 are only marked as deleted and stay in the model; the inserted row is
    // really removed, which takes the count from 4 to 3.
    model.deleteRows({0, 2, newRow});

    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_TRUE(state.newRows().isEmpty());
    EXPECT_EQ(state.deletedRows(), (QSet<int>{0, 2}));
    EXPECT_FALSE(state.editBuffer().contains({newRow, 0}));
    // Deleting a loaded row does not discard its pending text.
    EXPECT_EQ(state.pendingText({0, 2}), u"changed"_qs);
    // The insertion of row 3 and the edit in it leave the history along with the row. The edit of
    // (0, 2) stays, and the two loaded rows share one entry.
    EXPECT_EQ(state.undoHistory(),
              (QList<UndoAction>{UndoAction::cellEdit({0, 2}), UndoAction::rowDeletions({0, 2})}));
    // One call sends one signal, however many rows it covers.
    EXPECT_EQ(deleted.size(), 1);
    EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(model.index(0, 0).data(DataGridModel::IsDeletedRole).toBool());

    // Rows deleted before are in the new undo entry again.
    model.deleteRows({0});
    EXPECT_EQ(state.undoHistory().last(), UndoAction::rowDeletions({0}));
}

// The rows after a removed inserted row move up with their texts and undo
// entries, so the grid shows every inserted row and the next one is new.
TEST_F(DataGridModelTest, InsertedRowsStayDenseWhenOneIsRemoved)
{
    // These become rows 3, 4 and 5.
    const int first = *model.createNewRow();
    const int second = *model.createNewRow();
    const int third = *model.createNewRow();
    model.editCell({second, 1}, u"true"_qs);
    model.editCell({third, 2}, u"kept"_qs);

    // Row 5 becomes row 4 and its edit moves from (5, 2) to (4, 2), in the edit history and the
    // undo history alike. What belonged to the old row 4, its text and its insertion entry, is
    // dropped and must not show up under the new one.
    model.deleteRow(second);

    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(state.newRows().keys(), (QList<int>{first, second}));
    EXPECT_EQ(state.pendingText({second, 2}), u"kept"_qs);
    EXPECT_EQ(state.editHistory(), (QList<CellEdit>{CellEdit{second, 2}}));
    EXPECT_EQ(state.undoHistory(), (QList<UndoAction>{UndoAction::rowInsertion(first), UndoAction::rowInsertion(second), UndoAction::cellEdit({second, 2})}));
    EXPECT_EQ(model.index(second, 2).data().toString(), u"kept"_qs);
    EXPECT_EQ(model.createNewRow(), third);
    // Row 5 is in use again and must not find the text that once stood at (5, 2).
    EXPECT_EQ(model.index(third, 2).data().toString(), u"Default"_qs);
}

TEST_F(DataGridModelTest, FollowsChangesTheOwnerMakes)
{
    model.createNewRow();
    model.editCell({0, 2}, u"x"_qs);
    model.deleteRows({1});
    QSignalSpy reset(&model, &QAbstractItemModel::rowsRemoved);

    // The state is cleared directly, not through the model, so the model has to notice and remove
    // its one inserted row with a proper rowsRemoved; otherwise views would keep a row that is
    // gone.
    state.clear();

    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(shown(0, 2), u"first"_qs);
    EXPECT_FALSE(model.index(1, 0).data(DataGridModel::IsDeletedRole).toBool());
}

TEST_F(DataGridModelTest, RowNumbersCountFromThePageOffsetAndEditingFollowsReadOnly)
{
    model.setRowOffset(200);
    // Offset 200 plus row 0 plus 1, as the numbers shown start at 1.
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toString(), u"201"_qs);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), u"note"_qs);
    EXPECT_TRUE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
    model.setReadOnly(true);
    EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
    // Read-only is enforced in setData() as well as in the flags, so a caller that does not look
    // at the flags changes nothing either.
    EXPECT_FALSE(model.setData(model.index(0, 2), u"x"_qs));
    EXPECT_TRUE(state.editBuffer().isEmpty());
}

TEST_F(DataGridModelTest, AnEmptyResultHasNoRows)
{
    model.setResult(makeResult({{"a", "text"}}, {}), test::postgresFormatter());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 1);
    // With no loaded rows, the numbering of inserted rows starts at 0.
    EXPECT_EQ(model.createNewRow(), 0);
}

}  // namespace
}  // namespace vorn
