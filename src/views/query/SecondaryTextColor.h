#pragma once

#include <QColor>

namespace vorn {

// A dimmed text colour for secondary text (line numbers, tags) that still
// reads well: the text colour moved 40 % of the way towards the background,
// which keeps a contrast above 4.5:1 on the light and the dark palettes.
QColor secondaryTextColor(const QColor& text, const QColor& background);

}  // namespace vorn
