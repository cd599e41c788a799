#include "views/components/ReadableColor.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {
double relativeLuminance(const QColor& color)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}
}  // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double first = relativeLuminance(a), second = relativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor readableOn(const QColor& color, const QColor& background, double ratio)
{
    if (contrastRatio(color, background) >= ratio)
        return color;
    const bool darken = relativeLuminance(background) > 0.18;
    QColor candidate = color.toHsl();
    for (int step = 0; step < 100 && contrastRatio(candidate, background) < ratio; ++step) {
        const float lightness = candidate.lightnessF();
        const float next = darken ? std::max(0.0f, lightness - 0.01f) : std::min(1.0f, lightness + 0.01f);
        candidate.setHslF(candidate.hslHueF(), candidate.hslSaturationF(), next, candidate.alphaF());
    }
    return candidate.toRgb();
}

}  // namespace vorn
