#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>

class QPainter;

namespace vorn {

// Every symbol of the program, drawn as line art in the colour given so it
// follows the palette (no image files, no image-format plugin).
enum class Symbol {
    // The table tab's status bar and its load error.
    plus,
    chevronLeft,
    chevronRight,
    pageSizeLines,
    warningTriangle,
    // The SQL completion list: keyword, function, table, column.
    letterKSquare,
    letterF,
    letterTSquare,
    tableCells,
    threeLines,
    // The sidebar and its breadcrumb.
    sidebarTable,
    database,
    schemaGrid,
    checkmark,
    chevronUpDown,
    // The table palette.
    magnifyingGlass,
    clearCircle,
    paletteTable,
    // The kind of a tab: a terminal, a grid, a framed plus, a page of text.
    queryTab,
    tableTab,
    newTableTab,
    queryLogTab,
    // Filled orange with a white exclamation mark, whatever the colour.
    filledWarning,
    // The query log's Clear button.
    trash,
};

class SymbolPainter {
public:
    SymbolPainter() = delete;

    // Fills the square centred in rect whose side is the smaller of its sides.
    static void paint(QPainter& painter, const QRectF& rect, Symbol symbol, const QColor& color);
    // A square of `side` device-independent pixels.
    static QPixmap pixmap(Symbol symbol, const QColor& color, int side, qreal devicePixelRatio);
    // The pixmaps at one and two device pixels per pixel.
    static QIcon icon(Symbol symbol, const QColor& color, int side);
};

}  // namespace vorn
