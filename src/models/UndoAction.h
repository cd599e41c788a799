#pragma once

#include "CellEdit.h"

#include <QSet>

namespace vorn {

// One entry of a grid's local undo history.
class UndoAction {
public:
    enum class Kind { cellEdit,
                      rowDeletions,
                      rowInsertion };

    // A cell received its first pending text.
    static UndoAction cellEdit(CellEdit cell);
    // Loaded rows marked deleted in one step.
    static UndoAction rowDeletions(QSet<int> rows);
    // A new row was created at this row position.
    static UndoAction rowInsertion(int rowIndex);

    Kind kind() const { return m_kind; }
    const CellEdit& cell() const { return m_cell; }
    const QSet<int>& rows() const { return m_rows; }
    int rowIndex() const { return m_cell.rowIndex; }

    bool operator==(const UndoAction& other) const = default;

private:
    explicit UndoAction(Kind kind)
        : m_kind(kind) {}

    Kind m_kind;
    CellEdit m_cell;
    QSet<int> m_rows;
};

}  // namespace vorn
