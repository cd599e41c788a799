#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>

class QPainter;

namespace vorn {

// The palette's symbols, drawn as simple line art in one colour: a
// magnifying glass, a filled circle with a cross cut out (the clear button)
// and a table of cells.
class PaletteSymbols {
public:
    enum class Symbol { magnifyingGlass, clearCircle, tableCells };

    PaletteSymbols() = delete;

    // Fills the square centred in rect whose side is the smaller of its sides.
    static void paint(QPainter& painter, const QRectF& rect, Symbol symbol, const QColor& color);
    static QPixmap pixmap(Symbol symbol, const QColor& color, int side, qreal devicePixelRatio);
};

}  // namespace vorn
