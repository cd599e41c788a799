/*
 * Decides where one user-perceived character ends and the next begins, from the code points on
 * either side of a UTF-16 position. The two stepping methods move one code unit at a time until
 * isBoundary() agrees, and trimmed() uses them to walk inward from both ends of a range. No state
 * is kept between calls; offsets that delimit a range must lie within the text.
 */
#include "GraphemeClusters.h"

#include <QChar>

namespace vorn {

namespace {

// Prepended_Concatenation_Mark and the other Prepend characters of UAX #29.
bool isPrepend(char32_t c)
{
    return (c >= 0x0600 && c <= 0x0605) || c == 0x06DD || c == 0x070F || c == 0x0890 || c == 0x0891 || c == 0x08E2 || c == 0x0D4E || c == 0x110BD || c == 0x110CD || c == 0x111C2 || c == 0x111C3 || c == 0x1193F || c == 0x11941 || c == 0x11A3A || (c >= 0x11A84 && c <= 0x11A89) || c == 0x11D46 || c == 0x11F02;
}

// Control, CR and LF: a character of their own.
bool isControl(char32_t c)
{
    // U+200C, U+200D and several prepended marks have the category Other_Format, so they must
    // leave before the switch would class them as controls.
    if (c == 0x200C || c == 0x200D || isPrepend(c))
        return false;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return true;
    default: return false;
    }
}

// Extend, ZWJ and SpacingMark: never the start of a character.
bool joinsPrevious(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing: return true;
    default: break;
    }
    return c == 0x200C || c == 0x200D || c == 0x0E33 || c == 0x0EB3 || c == 0xFF9E || c == 0xFF9F || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F);
}

// Needs position >= 1. A surrogate without its partner comes back as its own value.
char32_t codePointBefore(QStringView text, qsizetype position)
{
    const QChar last = text[position - 1];
    if (last.isLowSurrogate() && position >= 2 && text[position - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[position - 2], last);
    return last.unicode();
}

char32_t codePointAt(QStringView text, qsizetype position)
{
    const QChar first = text[position];
    if (first.isHighSurrogate() && position + 1 < text.size() && text[position + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(first, text[position + 1]);
    return first.unicode();
}

}  // namespace

bool GraphemeClusters::isBoundary(QStringView text, qsizetype position)
{
    if (position <= 0 || position >= text.size())
        return true;
    // Comes before the code points are read: inside a surrogate pair the two helpers would each
    // see a lone half.
    if (text[position - 1].isHighSurrogate() && text[position].isLowSurrogate())
        return false;
    const char32_t before = codePointBefore(text, position), after = codePointAt(text, position);
    // Must precede the control test, which would split the pair because CR and LF are both
    // controls.
    if (before == u'\r' && after == u'\n')
        return false;
    // Tested before the joining rules, so a combining mark after a line break does not attach to
    // it.
    if (isControl(before) || isControl(after))
        return true;
    return !joinsPrevious(after) && !isPrepend(before);
}

qsizetype GraphemeClusters::nextBoundary(QStringView text, qsizetype position)
{
    qsizetype next = position + 1;
    // For "e" followed by U+0301, starting at 0, position 1 is refused and the result is 2.
    while (next < text.size() && !isBoundary(text, next))
        ++next;
    return std::min(next, text.size());
}

qsizetype GraphemeClusters::previousBoundary(QStringView text, qsizetype position)
{
    qsizetype previous = position - 1;
    while (previous > 0 && !isBoundary(text, previous))
        --previous;
    // From position 0 the step gives -1, which is raised to 0.
    return std::max<qsizetype>(previous, 0);
}

bool GraphemeClusters::isWhiteSpace(QStringView text, qsizetype start, qsizetype end)
{
    for (qsizetype i = start; i < end; ++i) {
        if (!text[i].isSpace())
            return false;
    }
    return start < end;
}

std::pair<qsizetype, qsizetype> GraphemeClusters::trimmed(QStringView text, qsizetype start, qsizetype end)
{
    while (start < end) {
        const qsizetype next = std::min(nextBoundary(text, start), end);
        // A space carrying a combining mark is one character that is not all white space, so
        // trimming stops there.
        if (!isWhiteSpace(text, start, next))
            break;
        start = next;
    }
    while (end > start) {
        const qsizetype previous = std::max(previousBoundary(text, end), start);
        if (!isWhiteSpace(text, previous, end))
            break;
        end = previous;
    }
    // A range of white space only ends up empty, with both offsets at the original end.
    return {start, end};
}

}  // namespace vorn
