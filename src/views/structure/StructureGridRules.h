#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vorn {

// The decisions of the structure grids that need no widget: the placeholder
// rows below the last row, the one-time column widths, the selection kept
// across a rebuild, the sort a header click asks for and the rows a right
// click offers to drop.
class StructureGridRules {
public:
    struct PlaceholderRows {
        // The tinted placeholder rows (odd row numbers).
        QList<QRectF> stripes;
        // A thin line at the bottom of every placeholder row.
        QList<QRectF> lines;
    };
    // The rows that continue the grid's striping from `top` (the bottom of
    // its last real row, row number `rowCount`) down to `bottom`. Nothing
    // when alternating rows are off.
    static PlaceholderRows placeholderRows(int rowCount, qreal rowHeight, qreal top, qreal bottom, qreal width,
                                           bool alternatingRows);

    struct ColumnToFit {
        QString title;
        int minimumWidth = 60;
        // The texts of the column's first cells, as loaded.
        QStringList cells;
    };
    static constexpr int cellsMeasured = 100;
    static constexpr int widestFit = 600;
    // Each column's width: its title + 40 or its widest cell + 32, whichever
    // is wider, at least its minimum and at most 600. `measure` gives a
    // text's width, in the header font when `isTitle`.
    static QList<int> fittedWidths(const QList<ColumnToFit>& columns,
                                   const std::function<qreal(const QString& text, bool isTitle)>& measure);

    // The selection after a rebuild to rowCount rows: the rows that still
    // exist, or the last row when none does; nothing stays nothing.
    static QList<int> restoredSelection(const QList<int>& selectedRows, int rowCount);

    struct SortRequest {
        QString key;
        bool ascending = true;
        bool operator==(const SortRequest&) const = default;
    };
    // A click on header `section`: section 0 (the row numbers) sorts by
    // "ordinal", section k by the key of data column k - 1. The current key
    // clicked again turns its direction; another key starts ascending.
    static std::optional<SortRequest> sortRequest(int section, const QStringList& dataColumnKeys,
                                                  const std::optional<QString>& currentKey, bool currentAscending);

    struct DropMenu {
        // The selection the menu is shown for (the clicked row alone when it
        // was not selected).
        QList<int> selection;
        // The item rows it drops, ascending, without the ghost row.
        QList<int> rows;
    };
    // A right click on `clickedRow` (-1 below the rows) of a grid with
    // `itemCount` items: none on the ghost row, below the rows or when drops
    // are off.
    static std::optional<DropMenu> dropMenu(int clickedRow, const QList<int>& selectedRows, int itemCount,
                                            bool dropsAllowed);
};

}  // namespace vorn
