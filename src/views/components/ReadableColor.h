#pragma once

#include <QColor>

namespace vorn {

// The WCAG contrast ratio of two colours (1 to 21), alpha ignored.
double contrastRatio(const QColor& a, const QColor& b);

// The colour with its hue kept, darkened on a light background or lightened
// on a dark one until its text reaches the ratio against the background.
QColor readableOn(const QColor& color, const QColor& background, double ratio = 4.5);

}  // namespace vorn
