/*
 * Cuts SQL text into tokens in one forward pass. next() skips blanks, chooses a branch from the
 * first one or two characters and lets a helper find the token's end; the helpers work on offsets
 * and change nothing, so m_position is the only state that moves. Tokens carry offsets, not text,
 * so isKeyword() and isSymbol() must be given tokens that came from the same text. The scanner
 * holds a view, and the text behind it has to outlive the scanner.
 */
#include "sql/SqlScanner.h"

#include "utilities/AsciiDigit.h"

namespace vorn {

namespace {

bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The servers read every character beyond ASCII as part of a name.
bool isWordStart(char16_t c)
{
    return isAsciiLetter(c) || c == u'_' || c >= 0x80;
}

bool isWordPart(char16_t c)
{
    // With "$" counted in, a$b$c is read as one word and its $b$ opens no dollar-quoted body.
    return isWordStart(c) || isAsciiDigit(c) || c == u'$';
}

bool isDollarTagPart(char16_t c)
{
    // "$" is left out here, unlike in isWordPart(), because it has to stop the tag: in $a$ the
    // second "$" closes the delimiter.
    return isWordStart(c) || isAsciiDigit(c);
}

// The servers' white space is ASCII only.
bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

char16_t asciiUpper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
}

}  // namespace

SqlScanner::SqlScanner(QStringView text, std::optional<SqlDialect> dialect)
    : m_text(text), m_dialect(dialect)
{
}

std::optional<SqlScanner::Token> SqlScanner::next()
{
    while (m_position < m_text.size() && isSpace(m_text[m_position].unicode()))
        ++m_position;
    if (m_position >= m_text.size())
        return std::nullopt;

    const qsizetype start = m_position;
    const char16_t c = m_text[start].unicode();
    const char16_t following = start + 1 < m_text.size() ? m_text[start + 1].unicode() : u'\0';
    // The fallback when no branch below applies: one code unit, as for digits, operators, a
    // backtick on PostgreSQL or a "$" that opens no body.
    Token token{TokenKind::symbol, start, start + 1};
    if (startsLineComment(start)) {
        token = {TokenKind::comment, start, lineCommentEnd(start)};
    } else if (c == u'/' && following == u'*') {
        token = {TokenKind::comment, start, blockCommentEnd(start + 2)};
    } else if (c == u'\'' || c == u'"') {
        // Without a dialect is() is false for every server, so a backslash is then an ordinary
        // character and 'a\' is a complete literal.
        token = {TokenKind::quoted, start, quotedEnd(start + 1, c, is(SqlDialect::mysql))};
    } else if (c == u'`' && !is(SqlDialect::postgres)) {
        token = {TokenKind::quoted, start, quotedEnd(start + 1, c, false)};
    } else if (c == u'[' && is(SqlDialect::sqlite)) {
        token = {TokenKind::quoted, start, bracketedEnd(start + 1)};
    } else if (c == u'$' && (!m_dialect || is(SqlDialect::postgres))) {
        if (const auto end = dollarQuotedEnd(start))
            token = {TokenKind::quoted, start, *end};
    } else if (isWordStart(c)) {
        token = {TokenKind::word, start, wordEnd(start)};
        // The E must be the whole word: in nameE'x' the quote starts a token of its own. For
        // E'a\'b' reading resumes at start + 2, behind the quote, and the whole text becomes one
        // token.
        const bool escapeStringPrefix = token.end == start + 1 && (c == u'E' || c == u'e');
        if (is(SqlDialect::postgres) && escapeStringPrefix && following == u'\'')
            token = {TokenKind::quoted, start, quotedEnd(start + 2, u'\'', true)};
    }
    // Each branch ends at least one unit past start, so a loop over next() always finishes.
    m_position = token.end;
    return token;
}

bool SqlScanner::isKeyword(const Token& token, QLatin1String keyword) const
{
    // Equal lengths keep the indexing below inside the token, and the kind test keeps a quoted
    // "begin" from matching the keyword.
    if (token.kind != TokenKind::word || token.end - token.start != keyword.size())
        return false;
    for (qsizetype i = 0; i < keyword.size(); ++i) {
        if (asciiUpper(m_text[token.start + i].unicode()) != asciiUpper(char16_t(keyword[i].unicode())))
            return false;
    }
    return true;
}

bool SqlScanner::isSymbol(const Token& token, char16_t symbol) const
{
    return token.kind == TokenKind::symbol && m_text[token.start] == symbol;
}

bool SqlScanner::startsLineComment(qsizetype at) const
{
    const auto unitAt = [this](qsizetype i) { return i < m_text.size() ? m_text[i].unicode() : u'\0'; };
    if (is(SqlDialect::mysql) && unitAt(at) == u'#')
        return true;
    if (unitAt(at) != u'-' || unitAt(at + 1) != u'-')
        return false;
    if (!is(SqlDialect::mysql))
        return true;
    // MySQL reads "--" as a comment only before a blank or a control character
    // ("1--1" is one minus minus one).
    const char16_t after = unitAt(at + 2);
    // Past the end unitAt() gives 0, which passes this test, so a "--" that closes the text is a
    // comment too.
    return after <= u' ' || after == 0x7f;
}

bool SqlScanner::endsLineComment(QChar c) const
{
    // PostgreSQL also ends a line comment at a lone carriage return.
    return c == u'\n' || (c == u'\r' && is(SqlDialect::postgres));
}

qsizetype SqlScanner::lineCommentEnd(qsizetype from) const
{
    qsizetype i = from;
    while (i < m_text.size() && !endsLineComment(m_text[i]))
        ++i;
    // The line break stays outside the comment token; the next call to next() skips it as white
    // space.
    return i;
}

qsizetype SqlScanner::blockCommentEnd(qsizetype from) const
{
    const bool nests = is(SqlDialect::postgres);
    int depth = 1;
    qsizetype i = from;
    while (i + 1 < m_text.size()) {
        if (m_text[i] == u'*' && m_text[i + 1] == u'/') {
            i += 2;
            if (--depth == 0)
                return i;
        } else if (nests && m_text[i] == u'/' && m_text[i + 1] == u'*') {
            i += 2;
            ++depth;
        } else {
            ++i;
        }
    }
    return m_text.size();
}

qsizetype SqlScanner::quotedEnd(qsizetype from, char16_t quote, bool backslashEscapes) const
{
    qsizetype i = from;
    while (i < m_text.size()) {
        const QChar c = m_text[i];
        if (backslashEscapes && c == u'\\') {
            // This can step past the end when the backslash is the last character; the loop then
            // stops and the text's size is returned, not i.
            i += 2;
        } else if (c == quote) {
            // A doubled quote stays inside: in 'it''s' the pair at 3 and 4 is skipped and the
            // quote at 6 gives end 7.
            if (i + 1 < m_text.size() && m_text[i + 1] == quote)
                i += 2;
            else
                return i + 1;
        } else {
            ++i;
        }
    }
    return m_text.size();
}

qsizetype SqlScanner::bracketedEnd(qsizetype from) const
{
    const qsizetype close = m_text.indexOf(u']', from);
    return close < 0 ? m_text.size() : close + 1;
}

std::optional<qsizetype> SqlScanner::dollarQuotedEnd(qsizetype from) const
{
    qsizetype i = from + 1;
    // A tag may be empty ($$) but can't start with a digit, so $1 yields no body.
    if (i < m_text.size() && isWordStart(m_text[i].unicode())) {
        while (i < m_text.size() && isDollarTagPart(m_text[i].unicode()))
            ++i;
    }
    if (i >= m_text.size() || m_text[i] != u'$')
        return std::nullopt;
    // The delimiter includes both dollar signs, so another tag inside the body doesn't close it.
    // In $a$x$a$ it is three units long, is found again at 4 and gives end 7.
    const QStringView delimiter = m_text.sliced(from, i + 1 - from);
    const qsizetype close = m_text.indexOf(delimiter, i + 1);
    return close < 0 ? m_text.size() : close + delimiter.size();
}

qsizetype SqlScanner::wordEnd(qsizetype from) const
{
    qsizetype i = from + 1;
    while (i < m_text.size() && isWordPart(m_text[i].unicode()))
        ++i;
    return i;
}

}  // namespace vorn
