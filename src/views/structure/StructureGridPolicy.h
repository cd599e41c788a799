#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace vorn {

// What a structure grid row stands for besides its values: the ghost row in
// which a new item is typed, an item marked for drop, an item with pending
// changes.
struct StructureRowState {
    bool isGhostRow = false;
    bool isDeleted = false;
    bool isAltered = false;
};

// Where the structure grids differ: the column grid and the index grid name
// their items apart in the drop menu, give a row that is both dropped and
// altered a different colour, and tint altered rows more or less.
class StructureGridPolicy {
public:
    enum class Mark { ghost,
                      deleted,
                      altered };

    static const StructureGridPolicy& columns();
    static const StructureGridPolicy& indexes();
    // A new table's columns: no row marks, no line after the last column,
    // and Delete or Backspace remove rows whatever modifiers are held.
    static const StructureGridPolicy& newTableColumns();

    // "Drop Column "name"" for one item, "Drop 3 Columns" for several.
    QString dropMenuTitle(const QStringList& names) const;
    // The fill of the first mark that applies, in the twin's order; none
    // when the row carries no mark.
    std::optional<QColor> markColor(const StructureRowState& state) const;
    // The first mark that applies, in the twin's order.
    std::optional<Mark> markOf(const StructureRowState& state) const;

    QString singular;
    QString plural;
    std::array<Mark, 3> order;
    qreal alteredAlpha;
    // Rows take the colour of their mark.
    bool marksRows = true;
    bool rightBorder = true;
    // Delete and Backspace held with Ctrl, Alt or Meta ask to drop as well.
    bool deleteWithModifiers = false;
};

}  // namespace vorn
