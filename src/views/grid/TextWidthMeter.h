#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QStringView>
#include <array>

namespace vorn {

// Measures single-line texts for column sizing. Latin texts add up cached
// advances per character; any other text goes through the font metrics.
// Measuring stops once a text is known to be at least `cap` wide.
class TextWidthMeter {
public:
    explicit TextWidthMeter(const QFont& font);

    // The text's width, or `cap` when it is at least that wide.
    qreal width(QStringView text, qreal cap);

private:
    static constexpr char16_t cachedCharacters = 0x250;

    qreal advance(char16_t character);
    qreal measuredWidth(QStringView text, qreal cap) const;

    QFontMetricsF m_metrics;
    std::array<qreal, cachedCharacters> m_advances;
};

}  // namespace vorn
