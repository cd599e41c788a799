/*
 * Rebuilds one table's row edits in the edit buffer from the grid's local state, in full on each
 * call instead of by difference. Three passes over the loaded page make the updates, deletes and
 * inserts, and note for each resulting edit id the local row it came from. rowsOf reads these
 * notes to turn edit ids back into rows, so its answers hold only for the latest mirroring.
 */
#include "views/browser/TableEditMirror.h"

#include "models/EditBuffer.h"
#include "models/InsertRowEdit.h"

namespace vorn {

void TableEditMirror::mirror(const EditedPage& page)
{
    // Without a page the row positions mean nothing. Leaving before the clear keeps the edits
    // mirrored earlier and their row notes.
    if (!page.result)
        return;
    // Lives to the end of the function, so it spans the clear and all three passes.
    EditBuffer::ChangeBatch batch(m_buffer);
    m_buffer.clearRowEditsForTable(page.tableName);
    m_loadedRowOfEdit.clear();
    m_newRowOfEdit.clear();
    mirrorCellEdits(page);
    mirrorDeletions(page);
    mirrorNewRows(page);
}

TableEditMirror::Rows TableEditMirror::rowsOf(const QSet<QUuid>& editIds) const
{
    Rows rows;
    for (const QUuid& id : editIds) {
        // An id in neither hash is passed over, so the set may also hold ids that were not
        // mirrored here.
        if (const auto loaded = m_loadedRowOfEdit.constFind(id); loaded != m_loadedRowOfEdit.constEnd())
            rows.loadedRows.insert(*loaded);
        else if (const auto inserted = m_newRowOfEdit.constFind(id); inserted != m_newRowOfEdit.constEnd())
            rows.newRows.insert(*inserted);
    }
    return rows;
}

// A row that is also deleted gets no update: its delete wins.
void TableEditMirror::mirrorCellEdits(const EditedPage& page)
{
    const QueryResult& result = *page.result;
    QHash<int, RowMap> originalRows;
    // One entry per row: three edited cells of a row leave the id that editCell returned last.
    QHash<int, QUuid> updateOfRow;
    for (auto it = m_state.editBuffer().cbegin(); it != m_state.editBuffer().cend(); ++it) {
        const CellEdit cell = it.key();
        const auto identifier = page.rowIdentifiers->constFind(cell.rowIndex);
        // Positions count from 0, so on a page of 100 rows a cell at row 100 is skipped. Typed
        // text of new rows is picked up in newRowText.
        if (cell.rowIndex >= result.rowCount() || identifier == page.rowIdentifiers->constEnd()
            || m_state.isDeleted(cell.rowIndex) || cell.columnIndex >= result.columnCount())
            continue;
        auto original = originalRows.find(cell.rowIndex);
        // The loaded values are built once per row and reused for its other edited cells.
        if (original == originalRows.end()) {
            const RowMap loaded = rowToDictionary(result.rowTexts(cell.rowIndex), result.columns);
            original = originalRows.insert(cell.rowIndex, loaded);
        }
        const QString& column = result.columns[cell.columnIndex].name;
        const EditValue value = EditValue::from(it.value(), m_buffer.columnType(page.tableName, column));
        updateOfRow.insert(cell.rowIndex,
                           m_buffer.editCell(page.tableName, page.schema, *identifier, column, value, *original));
    }
    for (auto it = updateOfRow.cbegin(); it != updateOfRow.cend(); ++it)
        m_loadedRowOfEdit.insert(it.value(), it.key());
}

// mirrorCellEdits leaves deleted rows out, so a loaded row ends with either an update or a delete.
void TableEditMirror::mirrorDeletions(const EditedPage& page)
{
    const QueryResult& result = *page.result;
    for (const int row : m_state.deletedRows()) {
        const auto identifier = page.rowIdentifiers->constFind(row);
        if (row >= result.rowCount() || identifier == page.rowIdentifiers->constEnd())
            continue;
        const RowMap original = rowToDictionary(result.rowTexts(row), result.columns);
        m_loadedRowOfEdit.insert(m_buffer.deleteRow(page.tableName, page.schema, *identifier, original), row);
    }
}

void TableEditMirror::mirrorNewRows(const EditedPage& page)
{
    const QueryResult& result = *page.result;
    for (auto it = m_state.newRows().cbegin(); it != m_state.newRows().cend(); ++it) {
        auto insert = std::make_shared<const InsertRowEdit>(DatabaseEdit::Header::fresh(page.tableName, page.schema),
                                                            ColumnValues());
        // Read before the move below, which leaves the pointer empty.
        const QUuid id = insert->id;
        m_buffer.addEdit(std::move(insert));
        m_newRowOfEdit.insert(id, it.key());
        // The smaller size keeps both lookups in range: 5 values against 3 result columns fill 3
        // columns.
        const qsizetype columns = std::min<qsizetype>(it.value().size(), result.columnCount());
        for (int column = 0; column < columns; ++column) {
            // A column without text is not set, and a row with no text at all still becomes an
            // insert.
            if (const std::optional<QString> text = newRowText(it.key(), column, it.value()))
                m_buffer.editNewRowCell(id, result.columns[column].name, *text);
        }
    }
}

// Typed "a" over an own value "b" gives "a", and an empty typed text falls back to "b". The column
// must be within values; mirrorNewRows sees to that.
std::optional<QString> TableEditMirror::newRowText(int row, int column, const DataGridEditState::NewRow& values) const
{
    if (const std::optional<QString> typed = m_state.pendingText({row, column}); typed && !typed->isEmpty())
        return typed;
    if (const std::optional<QString>& own = values[column]; own && !own->isEmpty())
        return own;
    return std::nullopt;
}

}  // namespace vorn
