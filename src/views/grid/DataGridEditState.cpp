/*
 * Holds local edits beside the loaded data, keyed by grid position, and announces them through
 * signals. Recording an edit also adds an undo entry, except for repeated edits of one cell;
 * undoLastChange() takes the newest entry and reverses it according to its kind. Because positions
 * are the keys, removing an inserted row has to renumber texts, history and undo entries together,
 * which removeOneNewRow() does. User edits and undo are refused while m_acceptsEdits is false, but
 * dropRows() and clear() work regardless.
 */
#include "views/grid/DataGridEditState.h"

#include <algorithm>
#include <limits>

namespace vorn {

DataGridEditState::DataGridEditState(QObject* parent)
    : QObject(parent)
{
}

bool DataGridEditState::hasUnsavedChanges() const
{
    // The histories do not count: an undo entry can outlast its text after dropText().
    return !m_editBuffer.isEmpty() || !m_deletedRows.isEmpty() || !m_newRows.isEmpty();
}

std::optional<QString> DataGridEditState::pendingText(CellEdit cell) const
{
    const auto found = m_editBuffer.constFind(cell);
    if (found == m_editBuffer.constEnd())
        return std::nullopt;
    return *found;
}

// Typing "a" and later "b" into one cell leaves a single undo entry, so one undo drops the pending
// text altogether rather than returning to "a".
void DataGridEditState::storeText(CellEdit cell, const QString& text)
{
    if (!m_acceptsEdits)
        return;
    m_editBuffer.insert(cell, text);
    recordFirstEdit(cell);
    Q_EMIT pendingTextChanged(cell);
    Q_EMIT changed();
}

void DataGridEditState::recordFirstEdit(CellEdit cell)
{
    if (m_editHistory.contains(cell))
        return;
    m_editHistory.append(cell);
    m_undoHistory.append(UndoAction::cellEdit(cell));
    Q_EMIT undoHistoryChanged();
}

void DataGridEditState::dropText(CellEdit cell)
{
    if (!m_acceptsEdits)
        return;
    const bool hadText = m_editBuffer.remove(cell) > 0;
    // Without its history entry, the cell's next text counts as a first edit again and gets a new
    // undo entry.
    m_editHistory.removeOne(cell);
    if (!hadText)
        return;
    Q_EMIT pendingTextChanged(cell);
    Q_EMIT changed();
}

void DataGridEditState::markDeleted(const QSet<int>& rows)
{
    // An empty set has to stop here, since the minimum and maximum below would have nothing to
    // point at.
    if (rows.isEmpty() || !m_acceptsEdits)
        return;
    m_deletedRows.unite(rows);
    m_undoHistory.append(UndoAction::rowDeletions(rows));
    // The signal carries the enclosing range: rows 2, 5 and 9 are announced as 2 to 9.
    const auto [first, last] = std::minmax_element(rows.begin(), rows.end());
    Q_EMIT deletedRowsChanged(*first, *last);
    Q_EMIT undoHistoryChanged();
    Q_EMIT changed();
}

bool DataGridEditState::appendNewRow(int row, int columnCount)
{
    if (!m_acceptsEdits)
        return false;
    // The row starts with columnCount absent values. The position must be free, as insert() would
    // replace a row already there.
    m_newRows.insert(row, NewRow(columnCount));
    m_undoHistory.append(UndoAction::rowInsertion(row));
    Q_EMIT newRowsChanged();
    Q_EMIT undoHistoryChanged();
    Q_EMIT changed();
    return true;
}

void DataGridEditState::removeNewRows(const QSet<int>& rows)
{
    if (m_acceptsEdits)
        removeNewRowsUnchecked(rows);
}

void DataGridEditState::removeNewRowsUnchecked(const QSet<int>& rows)
{
    // Positions without an inserted row are ignored, and if none is left no signal goes out.
    QList<int> present;
    for (int row : rows)
        if (m_newRows.contains(row))
            present.append(row);
    if (present.isEmpty())
        return;
    // From the highest down, so that moving later rows up never moves a row
    // that is still to be removed.
    std::sort(present.begin(), present.end(), std::greater<int>());
    for (int row : present)
        removeOneNewRow(row);
    Q_EMIT newRowsChanged();
    Q_EMIT undoHistoryChanged();
    Q_EMIT changed();
}

// Removing an inserted row leaves no gap: the rows after it move up with
// their texts, history and undo entries, so that a grid always shows every
// inserted row and the next one gets a fresh position. The removed
// row's history entries go too: they would otherwise claim the first edit
// of the row that moves into its place.
void DataGridEditState::removeOneNewRow(int row)
{
    const auto moved = [row](int index) { return index > row ? index - 1 : index; };

    QMap<int, NewRow> rowsAfter;
    // With rows 10, 11 and 12, removing 11 keeps 10 and turns 12 into 11. Later rows are set aside
    // under their new keys and merged back after the loop, when every key from the removed row
    // upwards is free.
    for (auto it = m_newRows.begin(); it != m_newRows.end();) {
        if (it.key() < row) {
            ++it;
            continue;
        }
        if (it.key() > row)
            rowsAfter.insert(it.key() - 1, it.value());
        it = m_newRows.erase(it);
    }
    m_newRows.insert(rowsAfter);

    // Hash keys cannot be changed in place, so the buffer is rebuilt with the shifted positions.
    QHash<CellEdit, QString> texts;
    texts.reserve(m_editBuffer.size());
    for (auto it = m_editBuffer.cbegin(); it != m_editBuffer.cend(); ++it)
        if (it.key().rowIndex != row)
            texts.insert({moved(it.key().rowIndex), it.key().columnIndex}, it.value());
    m_editBuffer = std::move(texts);

    // Removal must come before the shift: afterwards the next row's entries would carry this row's
    // number and be removed as well.
    m_editHistory.removeIf([row](const CellEdit& cell) { return cell.rowIndex == row; });
    for (CellEdit& cell : m_editHistory)
        cell.rowIndex = moved(cell.rowIndex);

    QList<UndoAction> undo;
    undo.reserve(m_undoHistory.size());
    for (const UndoAction& action : std::as_const(m_undoHistory)) {
        switch (action.kind()) {
        case UndoAction::Kind::cellEdit:
            if (action.cell().rowIndex != row)
                undo.append(UndoAction::cellEdit({moved(action.cell().rowIndex), action.cell().columnIndex}));
            break;
        case UndoAction::Kind::rowInsertion:
            if (action.rowIndex() != row)
                undo.append(UndoAction::rowInsertion(moved(action.rowIndex())));
            break;
        // Deletions name loaded rows, which lie before all inserted rows, so their numbers never
        // shift.
        case UndoAction::Kind::rowDeletions:
            undo.append(action);
            break;
        }
    }
    m_undoHistory = std::move(undo);
}

void DataGridEditState::undoLastChange()
{
    if (m_undoHistory.isEmpty() || !m_acceptsEdits)
        return;
    const UndoAction action = m_undoHistory.takeLast();
    // Sent before the reversal, so a slot on this signal can still find the text, mark or row that
    // is about to go.
    Q_EMIT undoHistoryChanged();
    switch (action.kind()) {
    case UndoAction::Kind::cellEdit: {
        const CellEdit cell = action.cell();
        // Forgetting the first edit lets a later edit of the cell be recorded anew. After
        // dropText() there may be neither an entry nor a text, and the undo then changes nothing
        // more.
        const qsizetype last = m_editHistory.lastIndexOf(cell);
        if (last >= 0)
            m_editHistory.removeAt(last);
        if (m_editBuffer.remove(cell) > 0) {
            Q_EMIT pendingTextChanged(cell);
            Q_EMIT changed();
        }
        break;
    }
    case UndoAction::Kind::rowDeletions:
        unmarkDeleted(action.rows());
        break;
    case UndoAction::Kind::rowInsertion:
        // The stored position is still right, because earlier removals renumbered this entry too.
        removeNewRowsUnchecked({action.rowIndex()});
        break;
    }
}

void DataGridEditState::unmarkDeleted(const QSet<int>& rows)
{
    // A last of -1 means that no row was actually marked, and nothing is announced.
    int first = std::numeric_limits<int>::max();
    int last = -1;
    for (int row : rows) {
        if (m_deletedRows.remove(row)) {
            first = std::min(first, row);
            last = std::max(last, row);
        }
    }
    if (last < 0)
        return;
    Q_EMIT deletedRowsChanged(first, last);
    Q_EMIT changed();
}

void DataGridEditState::dropRows(const QSet<int>& loadedRows, const QSet<int>& newRows)
{
    // Loaded rows keep their positions when their edits are dropped, so the numbers in newRows
    // still hold for the second step.
    dropLoadedRows(loadedRows);
    removeNewRowsUnchecked(newRows);
}

void DataGridEditState::dropLoadedRows(const QSet<int>& rows)
{
    if (rows.isEmpty())
        return;
    // The cells are collected first because removing entries would disturb the iteration, and they
    // are needed again for the signals at the end.
    QList<CellEdit> droppedCells;
    for (auto it = m_editBuffer.cbegin(); it != m_editBuffer.cend(); ++it)
        if (rows.contains(it.key().rowIndex))
            droppedCells.append(it.key());
    for (const CellEdit& cell : droppedCells)
        m_editBuffer.remove(cell);
    m_editHistory.removeIf([&rows](const CellEdit& cell) { return rows.contains(cell.rowIndex); });
    QList<UndoAction> undo;
    for (const UndoAction& action : std::as_const(m_undoHistory)) {
        if (action.kind() == UndoAction::Kind::cellEdit && rows.contains(action.cell().rowIndex))
            continue;
        if (action.kind() == UndoAction::Kind::rowDeletions) {
            // One deletion entry may cover more rows than are dropped: rows 1, 2 and 3 without 2
            // leave 1 and 3 to undo. An entry left with no rows disappears.
            const QSet<int> left = QSet<int>(action.rows()).subtract(rows);
            if (!left.isEmpty())
                undo.append(UndoAction::rowDeletions(left));
            continue;
        }
        undo.append(action);
    }
    m_undoHistory = std::move(undo);
    Q_EMIT undoHistoryChanged();
    // Sends its own changed() if a mark was removed, so a second one can follow for the dropped
    // texts.
    unmarkDeleted(rows);
    for (const CellEdit& cell : droppedCells)
        Q_EMIT pendingTextChanged(cell);
    if (!droppedCells.isEmpty())
        Q_EMIT changed();
}

void DataGridEditState::clear()
{
    // The histories are checked too, since they can hold entries when no unsaved change remains.
    if (!hasUnsavedChanges() && m_undoHistory.isEmpty() && m_editHistory.isEmpty())
        return;
    m_editBuffer.clear();
    m_editHistory.clear();
    m_deletedRows.clear();
    m_undoHistory.clear();
    m_newRows.clear();
    // Sent once everything is empty. No cell or row signals accompany it, so a listener has to
    // refresh the whole grid on this one.
    Q_EMIT cleared();
    Q_EMIT undoHistoryChanged();
    Q_EMIT changed();
}

}  // namespace vorn
