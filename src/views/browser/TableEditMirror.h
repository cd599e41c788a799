#pragma once

#include "views/grid/DataGridEditState.h"
#include "database/QueryResult.h"
#include "models/RowIdentifier.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace vorn {

class EditBuffer;

// The page a table tab's local edits were made on: the rows they refer to by
// position, those rows' identities, and where the page was read from.
struct EditedPage {
    QString tableName;
    std::optional<QString> schema;
    const QueryResult* result = nullptr;
    const QHash<int, RowIdentifier>* rowIdentifiers = nullptr;
};

// Puts a table tab's local edits into the window's edit buffer as the
// table's row edits (updates, then deletes, then inserts), replacing the row
// edits mirrored before and leaving the table's structure edits alone. It
// remembers which pending edit stands for which local row, so that the rows
// a commit carried out can be dropped from the local edits.
class TableEditMirror {
public:
    // The local rows behind some pending edits.
    struct Rows {
        QSet<int> loadedRows;
        QSet<int> newRows;

        bool isEmpty() const { return loadedRows.isEmpty() && newRows.isEmpty(); }
    };

    TableEditMirror(EditBuffer& buffer, const DataGridEditState& state)
        : m_buffer(buffer), m_state(state) {}

    void mirror(const EditedPage& page);
    Rows rowsOf(const QSet<QUuid>& editIds) const;

private:
    void mirrorCellEdits(const EditedPage& page);
    void mirrorDeletions(const EditedPage& page);
    void mirrorNewRows(const EditedPage& page);
    // The text a new row's column gets, if any: its typed text, else the
    // row's own value, when not empty.
    std::optional<QString> newRowText(int row, int column, const DataGridEditState::NewRow& values) const;

    EditBuffer& m_buffer;
    const DataGridEditState& m_state;
    QHash<QUuid, int> m_loadedRowOfEdit;
    QHash<QUuid, int> m_newRowOfEdit;
};

}  // namespace vorn
