#pragma once

#include <QColor>

namespace vorn {

// Every text meets this contrast against what lies under it (WCAG AA).
constexpr double minimumTextContrast = 4.5;

// The WCAG contrast ratio of two colours (1 to 21), alpha ignored.
double contrastRatio(const QColor& a, const QColor& b);

// `over` painted on the opaque `under`, as one opaque colour.
QColor composited(const QColor& over, const QColor& under);

// The colour as painted on the opaque background, its hue kept and its
// lightness moved just as far as it takes to reach the ratio: further the way
// it already differs from the background (a lighter colour lightened, a darker
// one darkened), the other way only where that cannot reach it. A colour that
// reads already is left as it is.
QColor readableOn(const QColor& color, const QColor& background, double ratio = minimumTextContrast);

}  // namespace vorn
