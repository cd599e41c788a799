#pragma once

#include <QString>
#include <QStringView>

namespace vorn {

// UTF-16 units in code-point order: surrogates (beyond U+FFFF) after
// U+E000–U+FFFF. The order fits in 16 bits.
inline char16_t codePointRank(char16_t unit)
{
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return char16_t(unit + 0x2000);
    if (unit >= 0xE000)
        return char16_t(unit - 0x800);
    return unit;
}

// Negative, zero or positive as a comes before, with or after b by code
// points; a proper prefix comes first.
int compareByCodePoints(QStringView a, QStringView b);

inline bool precedesByCodePoints(QStringView a, QStringView b)
{
    return compareByCodePoints(a, b) < 0;
}

}  // namespace vorn
