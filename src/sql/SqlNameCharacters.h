#pragma once

#include "utilities/AsciiDigit.h"

#include <QChar>
#include <QStringView>

namespace vorn {

// What the formatter's tokenizer and its dialect trackers must agree on.
//
// The characters of unquoted names as the servers read them: letters, "_"
// and every character beyond ASCII that is not a blank may start one; digits
// and "$" may follow.
inline bool isSqlNameStart(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || (u >= 0x80 && !c.isSpace());
}

inline bool isSqlNameCharacter(QChar c)
{
    return isSqlNameStart(c) || isAsciiDigit(c) || c == u'$';
}

// Where the marker of a MySQL code comment that starts at `start` ends: "/*!"
// or MariaDB's "/*M!" with the server version that may follow (/*!50001,
// /*M!100100). `start` itself when no marker starts there. MySQL reads the
// marker as one piece, so nothing may be put inside it.
inline qsizetype mysqlCodeCommentMarkerEnd(QStringView text, qsizetype start)
{
    const auto at = [&](qsizetype i) { return i < text.size() ? text[i] : QChar(); };
    if (at(start) != u'/' || at(start + 1) != u'*')
        return start;
    const qsizetype bang = at(start + 2) == u'M' ? start + 3 : start + 2;
    if (at(bang) != u'!')
        return start;
    qsizetype end = bang + 1;
    while (isAsciiDigit(at(end)))
        ++end;
    return end;
}

}  // namespace vorn
