#pragma once

#include <QChar>

namespace vorn {

// The characters of unquoted names as the servers read them: letters, "_"
// and every character beyond ASCII that is not a blank may start one; digits
// and "$" may follow. The formatter's tokenizer and its dialect trackers must
// agree on these.
inline bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

inline bool isSqlNameStart(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || (u >= 0x80 && !c.isSpace());
}

inline bool isSqlNameCharacter(QChar c)
{
    return isSqlNameStart(c) || isAsciiDigit(c) || c == u'$';
}

}  // namespace vorn
