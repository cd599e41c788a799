/*
 * Splits SQL into tokens that can be laid out anew without changing how the given dialects read
 * them. next skips whitespace, lets lexAt propose a token by one common set of rules, then asks
 * one quoting tracker per dialect about the place where it ends. While some tracker is still
 * inside a literal or comment there, the following token is merged into this one. The position and
 * the trackers advance together, so a lexer goes through its text once, front to back. readsApart
 * runs a second lexer over two adjoining token texts to tell whether they stay separate.
 */
#include "sql/SqlFormatterLexer.h"

#include "sql/SqlNameCharacters.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace vorn {

using Kind = SQLFormatter::TokenKind;

namespace {

// The words that become keyword tokens (compared in upper case).
constexpr std::u16string_view allKeywords[] = {
    u"ALL",
    u"ALTER",
    u"AND",
    u"AS",
    u"ASC",
    u"AVG",
    u"BETWEEN",
    u"BY",
    u"CASCADE",
    u"CASE",
    u"CHECK",
    u"COALESCE",
    u"CONSTRAINT",
    u"COUNT",
    u"CREATE",
    u"CROSS",
    u"CURRENT",
    u"DATABASE",
    u"DEFAULT",
    u"DELETE",
    u"DESC",
    u"DISTINCT",
    u"DROP",
    u"ELSE",
    u"END",
    u"EXCEPT",
    u"EXISTS",
    u"FETCH",
    u"FIRST",
    u"FOLLOWING",
    u"FOREIGN",
    u"FROM",
    u"FULL",
    u"GROUP",
    u"HAVING",
    u"IN",
    u"INDEX",
    u"INNER",
    u"INSERT",
    u"INTERSECT",
    u"INTO",
    u"IS",
    u"JOIN",
    u"KEY",
    u"LAST",
    u"LEFT",
    u"LIKE",
    u"LIMIT",
    u"MAX",
    u"MIN",
    u"NEXT",
    u"NOT",
    u"NULL",
    u"NULLIF",
    u"NULLS",
    u"OFFSET",
    u"ON",
    u"ONLY",
    u"OR",
    u"ORDER",
    u"OUTER",
    u"OVER",
    u"PARTITION",
    u"PRECEDING",
    u"PRIMARY",
    u"RANGE",
    u"RECURSIVE",
    u"REFERENCES",
    u"RESTRICT",
    u"RIGHT",
    u"ROW",
    u"ROWS",
    u"SCHEMA",
    u"SELECT",
    u"SET",
    u"SUM",
    u"TABLE",
    u"THEN",
    u"UNBOUNDED",
    u"UNION",
    u"UNIQUE",
    u"UPDATE",
    u"USING",
    u"VALUES",
    u"VIEW",
    u"WHEN",
    u"WHERE",
    u"WINDOW",
    u"WITH",
};
// The length of CONSTRAINT and REFERENCES. It sizes the buffer in isKeyword, so a longer word
// added to the table is not recognised until this grows with it.
constexpr qsizetype longestKeyword = 10;

bool isQuote(QChar c)
{
    return c == u'\'' || c == u'"' || c == u'`';
}

bool isOperatorCharacter(QChar c)
{
    return QStringView(u"+-*/<>=~!@#%^&|?").contains(c);
}

// Whether a full stop right after this character qualifies a name rather
// than starting a number such as .5.
bool endsOperand(QChar c)
{
    return isSqlNameCharacter(c) || isQuote(c) || c == u')' || c == u']';
}

// Upper-cases into a fixed buffer, so looking up a word allocates no string. The length test has
// to come first, because it keeps the loop within the buffer.
bool isKeyword(QStringView word)
{
    if (word.size() > longestKeyword)
        return false;
    char16_t upper[longestKeyword];
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t c = word[i].unicode();
        if (c >= 0x80)
            return false;  // only ASCII spellings: "ſelect" is a name, not SELECT
        upper[i] = c >= 'a' && c <= 'z' ? char16_t(c - 'a' + 'A') : c;
    }
    static const std::unordered_set<std::u16string_view> keywords(std::begin(allKeywords), std::end(allKeywords));
    return keywords.contains(std::u16string_view(upper, std::size_t(word.size())));
}

// PostgreSQL's rule: an operator of several characters may end in + or -
// only when it holds one of these.
bool mayEndInPlusOrMinus(QStringView op)
{
    return std::any_of(op.begin(), op.end(), [](QChar c) { return QStringView(u"~!@#%^&|`?").contains(c); });
}

}  // namespace

// Backslashes escape in ordinary literals only when MySQL is the sole dialect. With several
// dialects the lexer takes the plain reading, and MySQL's tracker extends the token where MySQL
// reads on. With an empty list there are no trackers, and lexAt alone decides.
SqlFormatterLexer::SqlFormatterLexer(QStringView text, qsizetype start, const QList<SqlDialect>& dialects)
    : text(text), position(start), backslashEscapes(dialects == QList<SqlDialect>{SqlDialect::mysql}), readsPostgres(dialects.contains(SqlDialect::postgres))
{
    for (SqlDialect dialect : dialects)
        trackers.emplace_back(dialect, text, start);
}

QList<SqlDialect> SqlFormatterLexer::allDialects()
{
    return {SqlDialect::postgres, SqlDialect::mysql, SqlDialect::sqlite};
}

// The result keeps the order of allDialects. SQLFormatter::format compares such lists with ==,
// which would fail for the same dialects in another order.
QList<SqlDialect> SqlFormatterLexer::dialectsReadingToTheEnd(QStringView text)
{
    QList<SqlDialect> dialects;
    for (SqlDialect dialect : allDialects()) {
        if (SqlQuotingTracker(dialect, text, 0).readsToTheEnd())
            dialects.append(dialect);
    }
    return dialects;
}

// Gives a null character past the end, so look-ahead needs no bounds check of its own. A negative
// index is not caught.
QChar SqlFormatterLexer::at(qsizetype index) const
{
    return index < text.size() ? text[index] : QChar();
}

void SqlFormatterLexer::skipWhitespace()
{
    while (position < text.size() && text[position].isSpace())
        ++position;
}

std::optional<SqlFormatterLexer::Span> SqlFormatterLexer::next()
{
    skipWhitespace();
    if (position >= text.size())
        return std::nullopt;
    const Lexed first = lexAt(position);
    Lexed last = first;
    bool endsLine = first.endsLine;
    for (;;) {
        bool everywhereCode = true;
        for (SqlQuotingTracker& tracker : trackers) {
            // Asks at lineEnd, not end: a line comment's trailing blanks are cut from the token,
            // but the comment lasts until the line feed. Later tokens start at or after lineEnd,
            // so the places asked about keep moving forward.
            const SqlQuotingTracker::Place place = tracker.placeAt(last.lineEnd);
            everywhereCode = everywhereCode && place != SqlQuotingTracker::Place::insideText;
            endsLine = endsLine || place == SqlQuotingTracker::Place::lineCommentEnd;
        }
        position = last.end;
        if (everywhereCode)
            break;
        // Some server reads on inside a literal or comment: take the next
        // token into this one, whitespace and all.
        skipWhitespace();
        if (position >= text.size())
            break;
        last = lexAt(position);
        // Starts afresh from the newest piece. A line end between merged pieces is now inside the
        // token's text, and only the last piece decides whether a line feed must follow.
        endsLine = last.endsLine;
    }
    if (last.start == first.start)
        return Span{first.kind, first.start, first.end, endsLine};
    // A merged token must not stay a keyword, since SQLFormatter writes keywords in upper case and
    // would alter text that some server reads as part of a literal or comment.
    const bool keepsKind = first.kind == Kind::string || first.kind == Kind::comment || first.kind == Kind::number;
    return Span{keepsKind ? first.kind : Kind::identifier, first.start, last.end, endsLine};
}

// The order of the tests matters. Comments, variables and ?1 parameters begin with characters that
// are also operator characters, and the prefix of E'...' is a letter that lexWord would take as a
// name. Each branch consumes at least one character, which keeps next moving.
SqlFormatterLexer::Lexed SqlFormatterLexer::lexAt(qsizetype start) const
{
    const QChar c = text[start];
    const QChar next = at(start + 1);
    // The rest of the line becomes one token even where another server sees an operator: in a #>>
    // b the token is "#>> b". MySQL reads # as a comment, so nothing after it may move to another
    // line.
    if ((c == u'-' && next == u'-') || c == u'#' || c == u'\\')
        return lexToLineEnd(start);
    if (c == u'/' && next == u'*') {
        if (const qsizetype markerEnd = mysqlCodeCommentMarkerEnd(start); markerEnd > start)
            return {Kind::comment, start, markerEnd, markerEnd, false};
        const qsizetype end = blockCommentEnd(start);
        return {Kind::comment, start, end, end, false};
    }
    if (startsLiteralPrefix(start)) {
        // The quote is one character on in E'...' and two in U&'...'. Of these prefixes only E
        // turns on backslash escapes whatever the dialects are.
        const qsizetype quote = next == u'&' ? start + 2 : start + 1;
        const qsizetype end = quotedEnd(quote, c == u'E' || c == u'e');
        return {text[quote] == u'"' ? Kind::identifier : Kind::string, start, end, end, false};
    }
    if (isQuote(c)) {
        const qsizetype end = withAtSuffixes(quotedEnd(start, followsEscapePrefix(start)));
        return {c == u'\'' ? Kind::string : Kind::identifier, start, end, end, false};
    }
    if (c == u'$')
        return lexDollar(start);
    if (startsNumber(start))
        return lexNumber(start);
    if (isSqlNameStart(c))
        return lexWord(start);
    if (c == u'@' && (isSqlNameStart(next) || isQuote(next) || (next == u'@' && isSqlNameStart(at(start + 2)))))
        return lexVariable(start);
    if (c == u':')
        return lexColon(start);
    if (c == u'?' && isAsciiDigit(next)) {
        qsizetype end = start + 1;
        while (isAsciiDigit(at(end)))
            ++end;
        return {Kind::identifier, start, end, end, false};
    }
    if (isOperatorCharacter(c))
        return lexOperator(start);
    // Everything not matched so far is a single character. Full stops and square brackets end up
    // as operators, and SQLFormatter tells them apart by their text.
    const Kind kind = c == u',' ? Kind::comma
        : c == u'('             ? Kind::openParen
        : c == u')'             ? Kind::closeParen
        : c == u';'             ? Kind::semicolon
                                : Kind::operator_;
    return {kind, start, start + 1, start + 1, false};
}

// For "-- a" followed by two blanks and a line feed, end is 4 and lineEnd is 6 from the start.
// Cutting the blanks also drops a carriage return before the line feed.
SqlFormatterLexer::Lexed SqlFormatterLexer::lexToLineEnd(qsizetype start) const
{
    qsizetype lineEnd = text.indexOf(u'\n', start);
    if (lineEnd < 0)
        lineEnd = text.size();
    qsizetype end = lineEnd;
    while (end > start && text[end - 1].isSpace())
        --end;
    return {Kind::comment, start, end, lineEnd, true};
}

qsizetype SqlFormatterLexer::blockCommentEnd(qsizetype start) const
{
    int depth = 1;
    qsizetype i = start + 2;
    while (i < text.size()) {
        if (text[i] == u'*' && at(i + 1) == u'/') {
            i += 2;
            if (--depth == 0)
                return i;
        } else if (text[i] == u'/' && at(i + 1) == u'*') {
            i += 2;
            ++depth;
        } else {
            ++i;
        }
    }
    return text.size();
}

// MySQL runs what /*! ... */ holds as code. Its opening marker is a comment
// token of its own, and "*/" ends up an operator. Where another server reads
// a comment, its tracker joins the pieces again.
qsizetype SqlFormatterLexer::mysqlCodeCommentMarkerEnd(qsizetype start) const
{
    return vorn::mysqlCodeCommentMarkerEnd(text, start);
}

// Returns the index after the closing quote, or the text's end if there is none. A doubled quote
// is content: 'it''s' skips from 3 to 5 and returns 7. A backslash as the last character takes i
// past the end, which the loop condition and the final return absorb.
qsizetype SqlFormatterLexer::quotedEnd(qsizetype quote, bool escapeLiteral) const
{
    const QChar mark = text[quote];
    const bool escapes = escapeLiteral || (backslashEscapes && mark != u'`');
    qsizetype i = quote + 1;
    while (i < text.size()) {
        if (escapes && text[i] == u'\\') {
            i += 2;
        } else if (text[i] == mark) {
            if (at(i + 1) != mark)
                return i + 1;
            i += 2;
        } else {
            ++i;
        }
    }
    return text.size();
}

qsizetype SqlFormatterLexer::wordEnd(qsizetype start) const
{
    qsizetype end = start;
    while (end < text.size() && isSqlNameCharacter(text[end]))
        ++end;
    return end;
}

// Asked at the start of a token, so the e in name'x' is not taken for a prefix: lexWord has
// already consumed it with its word.
bool SqlFormatterLexer::startsLiteralPrefix(qsizetype start) const
{
    const QChar c = text[start];
    if (at(start + 1) == u'\'')
        return QStringView(u"EeXxBbNn").contains(c);
    return (c == u'U' || c == u'u') && at(start + 1) == u'&' && (at(start + 2) == u'\'' || at(start + 2) == u'"');
}

// A quote right after a lone E that ended the token before (@E'...'):
// PostgreSQL reads the two as an escape literal.
bool SqlFormatterLexer::followsEscapePrefix(qsizetype quote) const
{
    if (!readsPostgres || text[quote] != u'\'' || quote < 1 || (text[quote - 1] != u'E' && text[quote - 1] != u'e'))
        return false;
    // The character before the E must not belong to a name, or the E is just the end of a longer
    // word. With the quote at index 1 the E opens the text and nothing precedes it.
    return quote < 2 || !isSqlNameCharacter(text[quote - 2]);
}

// The full stop in .5 starts a number, but in t.5 it does not. This looks at the character before
// start, which is why a lexer can begin in the middle of its text.
bool SqlFormatterLexer::startsNumber(qsizetype start) const
{
    const QChar c = text[start];
    if (isAsciiDigit(c))
        return true;
    return c == u'.' && isAsciiDigit(at(start + 1)) && !(start > 0 && endsOperand(text[start - 1]));
}

SqlFormatterLexer::Lexed SqlFormatterLexer::lexNumber(qsizetype start) const
{
    qsizetype end = start;
    if (text[start] == u'0' && QStringView(u"xXbBoO").contains(at(start + 1))) {
        end = wordEnd(start + 2);
        return {Kind::number, start, end, end, false};
    }
    while (end < text.size() && (isAsciiDigit(text[end]) || text[end] == u'.' || text[end] == u'_'))
        ++end;
    // Takes the sign into the number only when a digit follows: 1.5e+3 is one token of six
    // characters, while 1e+x gives 1e, + and x. Without this step wordEnd would stop at the sign
    // and split 1.5e+3.
    if (at(end) == u'e' || at(end) == u'E') {
        const qsizetype sign = at(end + 1) == u'+' || at(end + 1) == u'-' ? 1 : 0;
        if (isAsciiDigit(at(end + 1 + sign))) {
            end += 1 + sign;
            while (isAsciiDigit(at(end)))
                ++end;
        }
    }
    // Letters straight after the digits stay with them: MySQL names may begin
    // with a digit, and PostgreSQL rejects 2x rather than reading 2 x.
    end = wordEnd(end);
    return {Kind::number, start, end, end, false};
}

SqlFormatterLexer::Lexed SqlFormatterLexer::lexWord(qsizetype start) const
{
    qsizetype end = wordEnd(start);
    if (isKeyword(text.sliced(start, end - start)))
        return {Kind::keyword, start, end, end, false};
    end = withAtSuffixes(end);
    return {Kind::identifier, start, end, end, false};
}

// MySQL account names and the like: 'user'@'host' and name@host are one
// token, since the "@" must stay next to both parts.
qsizetype SqlFormatterLexer::withAtSuffixes(qsizetype end) const
{
    // An "@" followed by neither a name nor a quote is left for lexOperator, so a@>b gives a, @>
    // and b.
    while (at(end) == u'@') {
        const qsizetype name = end + 1;
        if (isQuote(at(name)))
            end = quotedEnd(name);
        else if (isSqlNameStart(at(name)))
            end = wordEnd(name);
        else
            break;
    }
    return end;
}

// A variable: @name, @@name, @'name'.
SqlFormatterLexer::Lexed SqlFormatterLexer::lexVariable(qsizetype start) const
{
    const qsizetype name = at(start + 1) == u'@' ? start + 2 : start + 1;
    const qsizetype end = isQuote(at(name)) ? quotedEnd(name) : wordEnd(name);
    return {Kind::identifier, start, end, end, false};
}

// Keeps a colon with the name after it, since a blank in between would break the variable. The
// slice a[1:n] is lexed the same way, with ":n" as one token, which leaves its text unchanged.
SqlFormatterLexer::Lexed SqlFormatterLexer::lexColon(qsizetype start) const
{
    const QChar next = at(start + 1);
    if (next == u':' || next == u'=')
        return {Kind::operator_, start, start + 2, start + 2, false};
    // psql variables: :name, :'name', :"name"
    if (isSqlNameStart(next) || next == u'\'' || next == u'"') {
        const qsizetype end = isSqlNameStart(next) ? wordEnd(start + 1) : quotedEnd(start + 1);
        return {Kind::identifier, start, end, end, false};
    }
    return {Kind::operator_, start, start + 1, start + 1, false};
}

SqlFormatterLexer::Lexed SqlFormatterLexer::lexDollar(qsizetype start) const
{
    const QChar next = at(start + 1);
    if (isAsciiDigit(next)) {  // a parameter: $1
        const qsizetype end = wordEnd(start + 1);
        return {Kind::identifier, start, end, end, false};
    }
    // Digits may appear in a tag but not begin it. For $$ the loop stops at once and the tag is
    // those two characters.
    qsizetype tagEnd = start + 1;
    while (tagEnd < text.size() && (isSqlNameStart(text[tagEnd]) || (tagEnd > start + 1 && isAsciiDigit(text[tagEnd]))))
        ++tagEnd;
    if (at(tagEnd) == u'$') {  // a dollar-quoted body: $tag$ ... $tag$
        const QStringView tag = text.sliced(start, tagEnd + 1 - start);
        // The search starts after the opening tag and wants the identical text, so quotes and
        // other tags inside the body do not end it. Without a closing tag the body runs to the
        // end.
        const qsizetype close = text.indexOf(tag, tagEnd + 1);
        const qsizetype end = close < 0 ? text.size() : close + tag.size();
        return {Kind::string, start, end, end, false};
    }
    if (isSqlNameStart(next)) {  // a name that begins with "$" (MySQL, SQLite)
        const qsizetype end = wordEnd(start + 1);
        return {Kind::identifier, start, end, end, false};
    }
    return {Kind::operator_, start, start + 1, start + 1, false};
}

// A run of operator characters, read the way PostgreSQL reads it, so that
// operators such as ||, @>, #>> or <=> stay whole.
SqlFormatterLexer::Lexed SqlFormatterLexer::lexOperator(qsizetype start) const
{
    qsizetype end = start + 1;
    while (end < text.size() && isOperatorCharacter(text[end])) {
        // The run stops before a comment or parameter: "+-- note" gives + and then the comment,
        // and =?1 gives = and ?1.
        const bool startsComment = (text[end] == u'-' && at(end + 1) == u'-') || (text[end] == u'/' && at(end + 1) == u'*');
        const bool startsParameter = text[end] == u'?' && isAsciiDigit(at(end + 1));
        if (startsComment || startsParameter)
            break;
        ++end;
    }
    // Applies PostgreSQL's rule: "=-" gives up its minus, so a=-1 has the operators = and -, while
    // "@-" stays whole because it holds an @. The first character is always kept.
    if (end - start > 1 && !mayEndInPlusOrMinus(text.sliced(start, end - start))) {
        while (end - start > 1 && (text[end - 1] == u'+' || text[end - 1] == u'-'))
            --end;
    }
    // An operator that ends in "@" before a name: PostgreSQL reads <@b as
    // <@ b, MySQL as < @b; only keeping it together means the same to both.
    if (text[end - 1] == u'@' && (isSqlNameStart(at(end)) || isQuote(at(end))))
        end = isQuote(at(end)) ? quotedEnd(end) : wordEnd(end);
    return {Kind::operator_, start, end, end, false};
}

// Joins the two texts as they would stand in the output and lexes them again. They read apart if a
// token ends exactly where they meet and the next one covers all of the second text with the
// expected kind. For "-" and "-" the joined text is one comment that crosses the boundary, so the
// answer is false.
bool SqlFormatterLexer::readsApart(QChar before, QStringView first, QStringView second, Kind secondKind,
                                   const QList<SqlDialect>& dialects)
{
    QString joined;
    joined.reserve(1 + first.size() + second.size());
    if (!before.isNull())
        joined.append(before);
    const qsizetype start = joined.size();
    joined.append(first);
    const qsizetype boundary = joined.size();
    joined.append(second);
    // Starting after the extra character leaves it visible to checks that look back, such as
    // startsNumber, without lexing it as a token.
    SqlFormatterLexer lexer(joined, start, dialects);
    // The first text may hold several tokens, as "GROUP BY" does, so the loop goes on until one of
    // them ends at the boundary or crosses it.
    while (const std::optional<Span> span = lexer.next()) {
        if (span->end == boundary)
            break;
        if (span->end > boundary)
            return false;
    }
    const std::optional<Span> rest = lexer.next();
    return rest && rest->start == boundary && rest->end == joined.size() && rest->kind == secondKind;
}

}  // namespace vorn
