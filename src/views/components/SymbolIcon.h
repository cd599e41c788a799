#pragma once

#include <QColor>
#include <QIcon>

namespace vorn {

// The few symbols of the table tab, drawn as line art in a given colour so
// they follow the palette (no image files, no image-format plugin).
enum class Symbol { plus, chevronLeft, chevronRight, pageSizeLines, warningTriangle };

QIcon symbolIcon(Symbol symbol, const QColor& color, int size);

}  // namespace vorn
