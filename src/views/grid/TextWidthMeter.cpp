#include "views/grid/TextWidthMeter.h"

namespace vorn {

TextWidthMeter::TextWidthMeter(const QFont& font)
    : m_metrics(font)
{
    m_advances.fill(-1);
}

qreal TextWidthMeter::advance(char16_t character)
{
    qreal& cached = m_advances[character];
    if (cached < 0) {
        // Control characters (line breaks, tabs) are drawn as spaces.
        cached = m_metrics.horizontalAdvance(character < 0x20 ? QChar(u' ') : QChar(character));
    }
    return cached;
}

qreal TextWidthMeter::width(QStringView text, qreal cap)
{
    qreal total = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t character = text[i].unicode();
        if (character >= cachedCharacters || (character >= 0x7F && character < 0xA0))
            return std::min(cap, total + measuredWidth(text.mid(i), cap - total));
        total += advance(character);
        if (total >= cap)
            return cap;
    }
    return total;
}

qreal TextWidthMeter::measuredWidth(QStringView text, qreal cap) const
{
    // No glyph is narrower than a pixel in practice, so a text cut to cap
    // characters still reaches cap when the whole would.
    const qsizetype reach = qsizetype(std::max<qreal>(cap, 0)) + 1;
    return m_metrics.horizontalAdvance(text.left(reach).toString());
}

}  // namespace vorn
