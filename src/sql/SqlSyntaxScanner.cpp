/*
 * Cuts SQL text into spans for colouring in one forward pass. scan first finishes a comment or
 * string that the line before left open, then picks a rule by the character at p; each branch
 * moves p past what it took, so spans come out in text order and never overlap. The state it
 * returns has to be handed in with the next line. Words are looked up in two sets, built on first
 * use from the upper-case lists.
 */
#include "sql/SqlSyntaxScanner.h"

#include "utilities/AsciiDigit.h"

#include <QString>
#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_set>

namespace vorn {

namespace {

// Entries must be in upper case, since wordKind raises a word to upper case before it looks it up.
constexpr std::u16string_view keywords[] = {
    u"SELECT",
    u"FROM",
    u"WHERE",
    u"INSERT",
    u"UPDATE",
    u"DELETE",
    u"CREATE",
    u"DROP",
    u"ALTER",
    u"TABLE",
    u"INDEX",
    u"VIEW",
    u"JOIN",
    u"LEFT",
    u"RIGHT",
    u"INNER",
    u"OUTER",
    u"ON",
    u"AND",
    u"OR",
    u"NOT",
    u"IN",
    u"EXISTS",
    u"LIKE",
    u"BETWEEN",
    u"IS",
    u"NULL",
    u"AS",
    u"ORDER",
    u"BY",
    u"GROUP",
    u"HAVING",
    u"LIMIT",
    u"OFFSET",
    u"UNION",
    u"ALL",
    u"DISTINCT",
    u"COUNT",
    u"SUM",
    u"AVG",
    u"MIN",
    u"MAX",
    u"CASE",
    u"WHEN",
    u"THEN",
    u"ELSE",
    u"END",
    u"IF",
    u"PRIMARY",
    u"KEY",
    u"FOREIGN",
    u"REFERENCES",
    u"CASCADE",
    u"SET",
    u"VALUES",
    u"INTO",
    u"DEFAULT",
    u"CONSTRAINT",
    u"UNIQUE",
    u"CHECK",
    u"WITH",
    u"RECURSIVE",
    u"OVER",
    u"PARTITION",
    u"WINDOW",
    u"ROWS",
    u"RANGE",
};

constexpr std::u16string_view functions[] = {
    u"COUNT",
    u"SUM",
    u"AVG",
    u"MIN",
    u"MAX",
    u"COALESCE",
    u"NULLIF",
    u"CAST",
    u"SUBSTRING",
    u"TRIM",
    u"UPPER",
    u"LOWER",
    u"LENGTH",
    u"CONCAT",
    u"REPLACE",
    u"NOW",
    u"CURRENT_DATE",
    u"CURRENT_TIME",
    u"CURRENT_TIMESTAMP",
    u"DATE",
    u"TIME",
    u"TIMESTAMP",
    u"INTERVAL",
    u"EXTRACT",
};

// Sizes the buffer in wordKind and lets longer ASCII words skip the lookup. A longer entry in
// either list needs a larger value here, or its ASCII spelling is never found.
constexpr qsizetype longestListedWord = 17;  // CURRENT_TIMESTAMP

using WordSet = std::unordered_set<std::u16string_view>;

const WordSet& keywordSet()
{
    // The views point at string literals, which last as long as the program, so the set needs no
    // copies of the words.
    static const WordSet set(std::begin(keywords), std::end(keywords));
    return set;
}

const WordSet& functionSet()
{
    static const WordSet set(std::begin(functions), std::end(functions));
    return set;
}

// QPlainTextEdit keeps Shift+Return breaks inside a block as U+2028; the
// editor's plain text has a line feed there.
bool endsLine(QChar c)
{
    return c == u'\n' || c == QChar::LineSeparator;
}

bool isOperatorCharacter(QChar c)
{
    switch (c.unicode()) {
    case '=':
    case '<':
    case '>':
    case '!':
    case '+':
    case '-':
    case '*':
    case '/':
    case '%':
    case '(':
    case ')':
    case ',':
    case ';':
    case '.':
    case '[':
    case ']':
        return true;
    default:
        return false;
    }
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool startsWord(QChar c)
{
    if (c.unicode() < 0x80)
        return c == u'_' || isAsciiLetter(c);
    // A surrogate is half a character, so a letter beyond U+FFFF neither starts nor continues a
    // word.
    return !c.isSurrogate() && c.isLetter();
}

bool continuesWord(QChar c)
{
    if (c.unicode() < 0x80)
        return c == u'_' || isAsciiLetter(c) || isAsciiDigit(c);
    // Marks count, so a combining accent does not cut a word in two.
    return !c.isSurrogate() && (c.isLetterOrNumber() || c.isMark());
}

}  // namespace

SqlSyntaxScanner::State SqlSyntaxScanner::scan(QStringView text, State state, QList<Span>& spans)
{
    qsizetype p = 0;
    if (state != State::code) {
        // What the previous line left open runs on from the start of this one.
        const qsizetype close = state == State::blockComment ? blockCommentClose(text, 0) : stringClose(text, 0);
        const qsizetype end = close < 0 ? text.size() : close;
        // An empty line inside an open comment or string adds no span and passes the state on
        // unchanged.
        if (end > 0)
            spans.append({0, end, state == State::blockComment ? Kind::comment : Kind::string});
        if (close < 0)
            return state;
        p = end;
    }
    while (p < text.size()) {
        const QChar c = text[p];
        // At the last character next is a null QChar, so the two-character tests fail without
        // reading past the end.
        const QChar next = p + 1 < text.size() ? text[p + 1] : QChar();
        // Both comment tests must come before the operator test, which would otherwise take "-"
        // and "/" one by one.
        if (c == u'-' && next == u'-') {
            // A line comment stops before the line break and carries no state over; in a text of
            // several lines the scan goes on there as code.
            const qsizetype end = lineCommentEnd(text, p);
            spans.append({p, end - p, Kind::comment});
            p = end;
        } else if (c == u'/' && next == u'*') {
            // The search for the end starts at the opening slash itself, so
            // "/*/" is a whole comment.
            const qsizetype close = blockCommentClose(text, p);
            const qsizetype end = close < 0 ? text.size() : close;
            spans.append({p, end - p, Kind::comment});
            if (close < 0)
                return State::blockComment;
            p = end;
        } else if (c == u'\'') {
            // The search starts after the opening apostrophe, which would otherwise be taken for
            // the closing one. A string carried over from the line before has no such mark and is
            // searched from 0.
            const qsizetype close = stringClose(text, p + 1);
            const qsizetype end = close < 0 ? text.size() : close;
            spans.append({p, end - p, Kind::string});
            if (close < 0)
                return State::string;
            p = end;
        } else if (isAsciiDigit(c)) {
            const qsizetype end = numberEnd(text, p);
            spans.append({p, end - p, Kind::number});
            p = end;
        } else if (startsWord(c)) {
            const qsizetype end = wordEnd(text, p);
            // A word in neither list gets no span, but p still passes all of it, so the "select"
            // in "selected" is not coloured.
            if (const std::optional<Kind> kind = wordKind(text.sliced(p, end - p)))
                spans.append({p, end - p, *kind});
            p = end;
        } else if (isOperatorCharacter(c)) {
            spans.append({p, 1, Kind::operatorCharacter});
            ++p;
        } else {
            ++p;
        }
    }
    return State::code;
}

qsizetype SqlSyntaxScanner::blockCommentClose(QStringView text, qsizetype searchFrom)
{
    const qsizetype marker = text.indexOf(u"*/", searchFrom);
    return marker < 0 ? -1 : marker + 2;
}

// A doubled apostrophe is skipped as a pair. In 'it''s' the search from 1 meets the pair at 3 and
// 4, then the closing mark at 6, and returns 7.
qsizetype SqlSyntaxScanner::stringClose(QStringView text, qsizetype searchFrom)
{
    for (qsizetype i = searchFrom; i < text.size(); ++i) {
        if (text[i] != u'\'')
            continue;
        if (i + 1 < text.size() && text[i + 1] == u'\'')
            ++i;  // '' stands for one apostrophe
        else
            return i + 1;
    }
    return -1;
}

qsizetype SqlSyntaxScanner::lineCommentEnd(QStringView text, qsizetype start)
{
    qsizetype end = start;
    while (end < text.size() && !endsLine(text[end]))
        ++end;
    return end;
}

// Takes every dot along with the digits, so "1.5" is one span, and so is "1.2.3". A sign is not
// part of it: "-5" gives an operator and a number.
qsizetype SqlSyntaxScanner::numberEnd(QStringView text, qsizetype start)
{
    qsizetype end = start;
    while (end < text.size() && (isAsciiDigit(text[end]) || text[end] == u'.'))
        ++end;
    return end;
}

qsizetype SqlSyntaxScanner::wordEnd(QStringView text, qsizetype start)
{
    qsizetype end = start + 1;
    while (end < text.size() && continuesWord(text[end]))
        ++end;
    return end;
}

std::optional<SqlSyntaxScanner::Kind> SqlSyntaxScanner::wordKind(QStringView word)
{
    char16_t buffer[longestListedWord];
    std::u16string_view upper;
    QString unicodeUpper;
    const bool ascii = std::all_of(word.begin(), word.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        // Keeps the loop below within the buffer; no listed word is longer, so nothing is missed.
        if (word.size() > longestListedWord)
            return std::nullopt;
        for (qsizetype i = 0; i < word.size(); ++i) {
            const char16_t c = word[i].unicode();
            buffer[i] = c >= 'a' && c <= 'z' ? char16_t(c - 'a' + 'A') : c;
        }
        upper = std::u16string_view(buffer, std::size_t(word.size()));
    } else {
        // Full case mapping, as for any other word: "ſelect" reads SELECT.
        unicodeUpper = word.toString().toUpper();
        // The view points into unicodeUpper, which is declared outside this branch so that it
        // still exists at the lookups below.
        upper = std::u16string_view(reinterpret_cast<const char16_t*>(unicodeUpper.utf16()), std::size_t(unicodeUpper.size()));
    }
    // The order decides for COUNT, SUM, AVG, MIN and MAX, which stand in both lists: they come out
    // as keywords.
    if (keywordSet().contains(upper))
        return Kind::keyword;
    if (functionSet().contains(upper))
        return Kind::function;
    return std::nullopt;
}

}  // namespace vorn
