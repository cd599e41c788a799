#pragma once

#include <QColor>
#include <QIcon>

namespace vorn {

// The few symbols of the table tab and of the SQL completion list, drawn as
// line art in a given colour so they follow the palette (no image files, no
// image-format plugin).
enum class Symbol {
    plus,
    chevronLeft,
    chevronRight,
    pageSizeLines,
    warningTriangle,
    letterKSquare,
    letterF,
    letterTSquare,
    tableCells,
    threeLines
};

QIcon symbolIcon(Symbol symbol, const QColor& color, int size);

}  // namespace vorn
