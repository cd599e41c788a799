#pragma once

#include "views/structure/StructureGridPolicy.h"

#include <QAbstractTableModel>

namespace vorn {

// The model side of a structure grid. Column 0 holds the row numbers; the
// items (columns or indexes) come first, then the ghost row while the grid
// has one. Cells tell the delegate how to look and edit through the roles.
class StructureGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Role {
        // bool: the shown value is a pending change (drawn in orange).
        pendingRole = Qt::UserRole + 1,
        // Editor: how the cell edits.
        editorRole,
        // QString: shown dimmed while the value is empty.
        placeholderRole,
        // QStringList: what a choice editor offers.
        choicesRole,
        // bool: the editor hands its text over on every keystroke.
        liveEditRole,
    };
    enum Editor { noEditor,
                  textEditor,
                  choiceEditor };

    using QAbstractTableModel::QAbstractTableModel;

    // The rows that stand for items, the ghost row not counted.
    virtual int itemCount() const = 0;
    virtual bool hasGhostRow() const = 0;
    // The name a drop of the item at row names.
    virtual QString itemName(int row) const = 0;
    virtual StructureRowState rowState(int row) const = 0;

    bool isGhostRow(int row) const { return hasGhostRow() && row == itemCount(); }
    // Whether the row's cells start editing on one click.
    virtual bool editsOnClick(int row) const { return isGhostRow(row); }
};

}  // namespace vorn
