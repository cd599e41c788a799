/*
 * Blends each RGB channel separately and returns an opaque colour: black text on white becomes a
 * grey of 0.4.
 */
#include "views/query/SecondaryTextColor.h"

namespace vorn {

QColor secondaryTextColor(const QColor& text, const QColor& background)
{
    const auto mix = [](float from, float to) { return from + (to - from) * 0.4f; };
    const QColor a = text.toRgb(), b = background.toRgb();
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()));
}

}  // namespace vorn
