/*
 * Converts between QColor and hexadecimal text. Reading trims the text, folds its digits into one
 * integer and cuts the channels out of that by shifting; the length of the trimmed text picks the
 * layout. Writing goes the other way, from colour components to bytes to digits, and drops the
 * alpha.
 */
#include "ColorHex.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {
QStringView trimNonAlphanumeric(QStringView text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && !text[begin].isLetterOrNumber())
        ++begin;
    while (end > begin && !text[end - 1].isLetterOrNumber())
        --end;
    return text.sliced(begin, end - begin);
}

int hexDigitValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// Reads hexadecimal digits from the start, after an optional "0x"; stops at
// the first other character. No digits read as 0.
quint64 leadingHexValue(QStringView text)
{
    if (text.startsWith(u"0x", Qt::CaseInsensitive))
        text = text.sliced(2);
    quint64 value = 0;
    for (QChar c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            break;
        // Eight digits fill 32 of the 64 bits, so no digit is shifted out for the lengths fromHex
        // accepts.
        value = (value << 4) | quint64(digit);
    }
    return value;
}

int channelByte(float component)
{
    // Rounds to the nearest byte, so 0.5 becomes 127.5 and then 128; the clamp keeps the result
    // within two hexadecimal digits.
    return std::clamp(int(std::lround(component * 255.0f)), 0, 255);
}
}  // namespace

std::optional<QColor> ColorHex::fromHex(const QString& text)
{
    const QStringView trimmed = trimNonAlphanumeric(text);
    const quint64 value = leadingHexValue(trimmed);
    const auto byte = [value](int shift) { return int((value >> shift) & 0xFF); };
    switch (trimmed.size()) {
    case 6: return QColor(byte(16), byte(8), byte(0), 255);
    // For "80FF0000", shift 24 gives alpha 128 and shift 16 gives red 255.
    case 8: return QColor(byte(16), byte(8), byte(0), byte(24));
    default: return std::nullopt;
    }
}

QString ColorHex::toHex(const QColor& color)
{
    if (!color.isValid())
        return QStringLiteral("000000");
    const QColor rgb = color.toRgb();
    QString text;
    // The zero fill keeps two digits per channel: 10 becomes "0A".
    for (float component : {rgb.redF(), rgb.greenF(), rgb.blueF()})
        text += QStringLiteral("%1").arg(channelByte(component), 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

}  // namespace vorn
