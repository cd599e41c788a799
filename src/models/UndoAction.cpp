/*
 * Builds undo entries through one factory per kind; each fills only the members its kind uses and
 * leaves the others at their defaults.
 */
#include "UndoAction.h"

namespace vorn {

UndoAction UndoAction::cellEdit(CellEdit cell)
{
    UndoAction action(Kind::cellEdit);
    action.m_cell = cell;
    return action;
}

UndoAction UndoAction::rowDeletions(QSet<int> rows)
{
    UndoAction action(Kind::rowDeletions);
    action.m_rows = std::move(rows);
    return action;
}

UndoAction UndoAction::rowInsertion(int rowIndex)
{
    UndoAction action(Kind::rowInsertion);
    // An insertion has no cell of its own, so it borrows the cell's rowIndex, which rowIndex()
    // reads back.
    action.m_cell.rowIndex = rowIndex;
    return action;
}

}  // namespace vorn
