/*
 * Computes WCAG contrast and adjusts a colour until it can be read on a given background.
 * readableOn() flattens the colour onto the background, tests it, and if needed has shifted()
 * search for the smallest lightness change that is enough, in one direction and then in the other.
 */
#include "views/components/ReadableColor.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {
double relativeLuminance(const QColor& color)
{
    const auto linear = [](double channel) {
        // Undoes the sRGB transfer curve, because luminance is a weighted sum of linear light.
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

// The colour with its lightness moved towards `target` (0 or 1) by `share`.
QColor towards(const QColor& color, double target, double share)
{
    float hue = 0;
    float saturation = 0;
    float lightness = 0;
    color.getHslF(&hue, &saturation, &lightness);
    // Share 0 keeps the lightness and 1 reaches the target: 0.4 moved towards 1 by 0.5 gives 0.7.
    // A grey has hue -1, which fromHslF() accepts.
    return QColor::fromHslF(hue, saturation, float(lightness + (target - lightness) * share)).toRgb();
}

// The least move towards `target` that reaches the ratio, a little above it
// so that rounding to whole channel values keeps it; the full move when none
// does.
QColor shifted(const QColor& color, const QColor& background, double target, double ratio)
{
    const double aim = ratio + 0.05;
    double low = 0;
    double high = 1;
    // Twenty halvings narrow the share to about a millionth. Only shares that meet the aim are
    // stored in high, so it ends as a passing share or stays at 1.
    for (int step = 0; step < 20; ++step) {
        const double middle = (low + high) / 2;
        if (contrastRatio(towards(color, target, middle), background) >= aim)
            high = middle;
        else
            low = middle;
    }
    return towards(color, target, high);
}
}  // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double first = relativeLuminance(a), second = relativeLuminance(b);
    // The larger luminance goes on top, so argument order does not matter. White against black
    // gives 1.05 / 0.05 = 21.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor composited(const QColor& over, const QColor& under)
{
    const QColor top = over.toRgb();
    const QColor bottom = under.toRgb();
    const float alpha = top.alphaF();
    return QColor::fromRgbF(top.redF() * alpha + bottom.redF() * (1 - alpha),
                            top.greenF() * alpha + bottom.greenF() * (1 - alpha),
                            top.blueF() * alpha + bottom.blueF() * (1 - alpha));
}

QColor readableOn(const QColor& color, const QColor& background, double ratio)
{
    const QColor painted = composited(color, background);
    // The test uses the flattened colour, but a colour that passes is returned with its own alpha.
    if (contrastRatio(painted, background) >= ratio)
        return color;
    // Equal luminance counts as not lighter, so darkening is tried first.
    const double lighten = relativeLuminance(painted) > relativeLuminance(background) ? 1 : 0;
    const QColor away = shifted(painted, background, lighten, ratio);
    if (contrastRatio(away, background) >= ratio)
        return away;
    const QColor other = shifted(painted, background, 1 - lighten, ratio);
    // If neither direction reaches the ratio, the one with more contrast wins, and a tie keeps the
    // first.
    return contrastRatio(other, background) > contrastRatio(away, background) ? other : away;
}

}  // namespace vorn
