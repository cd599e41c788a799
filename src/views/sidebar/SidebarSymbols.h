#pragma once

#include <QColor>
#include <QPixmap>

namespace vorn {

// The sidebar's small line symbols, drawn here in one colour: a table grid,
// a database cylinder, a four-square schema grid, a check mark and an up-down chevron.
// Each is a square pixmap of the given size in device-independent pixels.
class SidebarSymbols {
public:
    static QPixmap tableCells(int size, const QColor& color, qreal devicePixelRatio);
    static QPixmap database(int size, const QColor& color, qreal devicePixelRatio);
    static QPixmap schemaGrid(int size, const QColor& color, qreal devicePixelRatio);
    static QPixmap checkmark(int size, const QColor& color, qreal devicePixelRatio);
    static QPixmap chevronUpDown(int size, const QColor& color, qreal devicePixelRatio);
};

}  // namespace vorn
