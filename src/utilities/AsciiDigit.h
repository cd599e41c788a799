#pragma once

#include <QChar>

namespace vorn {

// "0" to "9" only: QChar::isDigit() also takes the digits of other scripts,
// which no SQL text, number or colour code reads as one.
inline bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

}  // namespace vorn
