/*
 * Works out layout, selection, sorting and drop choices for the structure grids from plain values,
 * keeping no state between calls. StructureTableView passes in its row counts, pixel positions and
 * selected rows, then paints, selects or emits signals by the result. An empty optional tells the
 * caller to do nothing.
 */
#include "views/structure/StructureGridRules.h"

#include <algorithm>
#include <cmath>

namespace vorn {

StructureGridRules::PlaceholderRows StructureGridRules::placeholderRows(int rowCount, qreal rowHeight, qreal top,
                                                                        qreal bottom, qreal width,
                                                                        bool alternatingRows)
{
    PlaceholderRows rows;
    // A row height of zero or less would keep y from ever reaching bottom, and the loop below
    // would not end.
    if (!alternatingRows || rowHeight <= 0)
        return rows;
    qreal y = top;
    // With 3 rows of height 20, top 60 and bottom 100, row 3 gets a stripe at 60 and a line at
    // 79.5, and row 4 only a line at 99.5. The last row may reach past bottom.
    for (int row = rowCount; y < bottom; ++row) {
        if (row % 2 == 1)
            rows.stripes.append(QRectF(0, y, width, rowHeight));
        y += rowHeight;
        rows.lines.append(QRectF(0, y - 0.5, width, 0.5));
    }
    return rows;
}

QList<int> StructureGridRules::fittedWidths(const QList<ColumnToFit>& columns,
                                            const std::function<qreal(const QString& text, bool isTitle)>& measure)
{
    QList<int> widths;
    for (const ColumnToFit& column : columns) {
        qreal widest = measure(column.title, true) + 40;
        const qsizetype cells = std::min<qsizetype>(column.cells.size(), cellsMeasured);
        for (qsizetype index = 0; index < cells; ++index)
            widest = std::max(widest, measure(column.cells[index], false) + 32);
        // A title measuring 12 gives 52 and is raised to a minimum of 60; a cell measuring 700
        // gives 732 and is cut to 600. The cap is applied last, so it also beats a larger minimum.
        widths.append(std::min(widestFit, std::max(column.minimumWidth, int(std::ceil(widest)))));
    }
    return widths;
}

QList<int> StructureGridRules::restoredSelection(const QList<int>& selectedRows, int rowCount)
{
    if (selectedRows.isEmpty() || rowCount < 1)
        return {};
    QList<int> kept;
    for (int row : selectedRows) {
        if (row >= 0 && row < rowCount)
            kept.append(row);
    }
    // Of rows 2 and 5, a rebuild to 4 rows keeps only 2; row 5 alone falls back to row 3.
    if (kept.isEmpty())
        kept.append(rowCount - 1);
    return kept;
}

std::optional<StructureGridRules::SortRequest> StructureGridRules::sortRequest(int section,
                                                                               const QStringList& dataColumnKeys,
                                                                               const std::optional<QString>& currentKey,
                                                                               bool currentAscending)
{
    QString key;
    if (section == 0)
        key = QStringLiteral("ordinal");
    else if (section > 0 && section - 1 < dataColumnKeys.size())
        key = dataColumnKeys[section - 1];
    else
        return std::nullopt;
    // An empty currentKey equals no key, so the first click sorts ascending.
    const bool ascending = currentKey == key ? !currentAscending : true;
    return SortRequest{key, ascending};
}

std::optional<StructureGridRules::DropMenu> StructureGridRules::dropMenu(int clickedRow, const QList<int>& selectedRows,
                                                                         int itemCount, bool dropsAllowed)
{
    if (clickedRow < 0 || !dropsAllowed || clickedRow >= itemCount)
        return std::nullopt;
    DropMenu menu;
    // With 5 items, a click on row 1 of the selection 3, 1, 5 gives the selection 1, 3, 5 but the
    // rows 1, 3, as row 5 is the ghost row. A click on unselected row 2 drops only row 2.
    menu.selection = selectedRows.contains(clickedRow) ? selectedRows : QList<int>{clickedRow};
    std::sort(menu.selection.begin(), menu.selection.end());
    for (int row : menu.selection) {
        if (row >= 0 && row < itemCount)
            menu.rows.append(row);
    }
    if (menu.rows.isEmpty())
        return std::nullopt;
    return menu;
}

}  // namespace vorn
