/*
 * Adds a row limit to a statement that could return many rows, and leaves it as it is when a limit
 * would be wrong or is already there. applyDefaultLimit() asks the other checks first and edits
 * the text only if all agree. Two of them walk the characters themselves, while those that take a
 * dialect read the tokens of SqlScanner. Nothing is parsed in full: nesting is judged by counting
 * parentheses. No state is kept between calls.
 */
#include "sql/DefaultRowLimit.h"

#include "utilities/GraphemeClusters.h"
#include "sql/SqlScanner.h"

namespace vorn {

namespace {

// Changes a to z only, so a letter outside ASCII whose Unicode capital is an ASCII one, such as
// the long s, never passes for part of a keyword.
char16_t asciiUpper(QChar c)
{
    const char16_t unit = c.unicode();
    return unit >= u'a' && unit <= u'z' ? char16_t(unit - u'a' + u'A') : unit;
}

// Whether keyword (upper-case ASCII) stands at position, letters in any case.
bool hasKeywordAt(QStringView text, qsizetype position, QLatin1String keyword)
{
    // Keeps the indexing below within the text. What surrounds the match is not looked at, so
    // callers test the character that follows.
    if (position + keyword.size() > text.size())
        return false;
    for (qsizetype i = 0; i < keyword.size(); ++i) {
        if (asciiUpper(text[position + i]) != char16_t(keyword[i].unicode()))
            return false;
    }
    return true;
}

bool isBlankAt(QStringView text, qsizetype position)
{
    return position < text.size() && text[position].isSpace();
}

// Where the statement's first keyword starts, past blanks and comments; none
// when a comment never ends or nothing follows.
std::optional<qsizetype> firstKeywordStart(QStringView text)
{
    // For "-- a", a line feed and " SELECT 1", the line feed is at 4, scanning resumes at 5, the
    // blank is skipped and 6 is returned. The character found need not be a letter: for "(SELECT
    // 1)" the result is 0.
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.sliced(i).startsWith(u"--")) {
            const qsizetype lineFeed = text.indexOf(u'\n', i);
            if (lineFeed < 0)
                return std::nullopt;
            i = lineFeed + 1;
        } else if (text.sliced(i).startsWith(u"/*")) {
            // Searched from the star of "/*", so "/*/" is a whole comment.
            const qsizetype close = text.indexOf(u"*/", i + 1);
            if (close < 0)
                return std::nullopt;
            i = close + 2;
        } else if (text[i].isSpace()) {
            ++i;
        } else {
            return i;
        }
    }
    return std::nullopt;
}

// The view points into text, so the string passed in must outlive it.
QStringView trimmedView(const QString& text)
{
    const auto [start, end] = GraphemeClusters::trimmed(text, 0, text.size());
    return QStringView(text).sliced(start, end - start);
}

}  // namespace

bool DefaultRowLimit::queryCanHaveLimit(const QString& statement)
{
    const QStringView text = trimmedView(statement);
    const std::optional<qsizetype> start = firstKeywordStart(text);
    if (!start)
        return false;
    for (const char* keyword : {"SELECT", "WITH", "TABLE"}) {
        const QLatin1String word(keyword);
        if (!hasKeywordAt(text, *start, word))
            continue;
        // Rules out longer words: "SELECT(1)" and a bare "SELECT" pass, "SELECTION" does not.
        const qsizetype after = *start + word.size();
        return after == text.size() || text[after].isSpace() || text[after] == u'(';
    }
    return false;
}

bool DefaultRowLimit::queryHasTopLevelLimit(const QString& statement)
{
    enum class State { normal,
                       literal,
                       lineComment,
                       blockComment };
    const QStringView text(statement);
    const auto nextIs = [&text](qsizetype i, char16_t c) { return i + 1 < text.size() && text[i + 1] == c; };
    State state = State::normal;
    int depth = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        switch (state) {
        case State::normal:
            if (c == u'\'') {
                // A doubled quote needs no case of its own: in 'it''s' the first of the pair ends
                // the literal and the second opens it again.
                state = State::literal;
            } else if (c == u'-' && nextIs(i, u'-')) {
                state = State::lineComment;
            } else if (c == u'/' && nextIs(i, u'*')) {
                state = State::blockComment;
            } else if (c == u'(') {
                ++depth;
            } else if (c == u')') {
                --depth;
            } else if (depth == 0 && hasKeywordAt(text, i, QLatin1String("LIMIT"))) {
                // Depth 0 leaves out subqueries: in "SELECT * FROM (SELECT 1 LIMIT 5) t" the word
                // stands at depth 1 and the answer is false. The test of the next character keeps
                // a name such as limited from counting.
                if (i + 5 == text.size() || isBlankAt(text, i + 5))
                    return true;
            }
            break;
        case State::literal:
            if (c == u'\'')
                state = State::normal;
            break;
        case State::lineComment:
            if (c == u'\n')
                state = State::normal;
            break;
        case State::blockComment:
            if (c == u'*' && nextIs(i, u'/')) {
                // The "/" is examined again as ordinary text.
                state = State::normal;
                ++i;
                continue;
            }
            break;
        }
        ++i;
    }
    return false;
}

QString DefaultRowLimit::applyDefaultLimit(const QString& statement, QueryLimit limit,
                                           std::optional<SqlDialect> dialect)
{
    const std::optional<int> count = rowCount(limit);
    // Each of these returns the caller's text untouched, without even trimming it.
    if (!count || !queryCanHaveLimit(statement) || queryHasTopLevelLimit(statement) || returnsNoRows(statement, dialect) || hasTopLevelLockingClause(statement, dialect))
        return statement;
    QStringView text = trimmedView(statement);
    // In "SELECT 1 -- a;" the semicolon belongs to the comment and must stay. With a count of 500
    // that text gets "LIMIT 500" on a new line, while "SELECT 1;" becomes "SELECT 1 LIMIT 500;".
    const bool closingSemicolon =
        text.endsWith(u';') && GraphemeClusters::isBoundary(text, text.size() - 1) && !endsInLineComment(text, dialect);
    // Taken off before the separator is chosen, so that endsInLineComment() judges the text that
    // will stand right before the limit.
    if (closingSemicolon)
        text.chop(1);
    // After a line comment the limit needs a line of its own, or it would
    // be part of the comment.
    const QString separator = endsInLineComment(text, dialect) ? QStringLiteral("\n") : QStringLiteral(" ");
    QString limited = text.toString() + separator + QStringLiteral("LIMIT ") + QString::number(*count);
    if (closingSemicolon)
        limited += u';';
    return limited;
}

// Scans from the start, because a "--" near the end may be inside a literal. Only the last token
// matters, and it must reach the very end of the text.
bool DefaultRowLimit::endsInLineComment(QStringView text, std::optional<SqlDialect> dialect)
{
    SqlScanner scanner(text, dialect);
    std::optional<SqlScanner::Token> last;
    while (const auto token = scanner.next())
        last = token;
    if (!last || last->kind != SqlScanner::TokenKind::comment || last->end != text.size())
        return false;
    // The scanner reports block comments under the same kind; their opening tells them apart, and
    // no line feed is needed after them.
    const QStringView comment = text.sliced(last->start);
    return comment.startsWith(u"--") || comment.startsWith(u'#');
}

bool DefaultRowLimit::hasTopLevelLockingClause(const QString& statement, std::optional<SqlDialect> dialect)
{
    SqlScanner scanner(statement, dialect);
    int depth = 0;
    std::optional<SqlScanner::Token> previous;
    while (const auto token = scanner.next()) {
        // Skipped without becoming the previous token, so FOR and UPDATE with a comment between
        // them still count as neighbours.
        if (token->kind == SqlScanner::TokenKind::comment)
            continue;
        if (scanner.isSymbol(*token, u'(')) {
            ++depth;
        } else if (scanner.isSymbol(*token, u')')) {
            // An unmatched closing parenthesis must not push the depth below zero, or later
            // top-level words would be passed over.
            depth = std::max(0, depth - 1);
        } else if (depth == 0 && previous) {
            // FOR UPDATE, FOR NO KEY UPDATE, FOR SHARE, FOR KEY SHARE and
            // LOCK IN SHARE MODE: a limit would lock fewer rows, or be a
            // syntax error.
            const bool afterFor = scanner.isKeyword(*previous, QLatin1String("FOR")) && (scanner.isKeyword(*token, QLatin1String("UPDATE")) || scanner.isKeyword(*token, QLatin1String("SHARE")) || scanner.isKeyword(*token, QLatin1String("NO")) || scanner.isKeyword(*token, QLatin1String("KEY")));
            const bool lockIn = scanner.isKeyword(*previous, QLatin1String("LOCK")) && scanner.isKeyword(*token, QLatin1String("IN"));
            if (afterFor || lockIn)
                return true;
        }
        // Parentheses and nested tokens are remembered too, so a FOR before a parenthesis does not
        // pair with the word after it.
        previous = token;
    }
    return false;
}

// Looks for a top-level INTO in any statement, and after WITH also for a main statement that
// changes data. In "WITH a AS (SELECT 1) DELETE FROM t", WITH opens the clause, a is taken as the
// name, the parentheses are skipped and DELETE gives true.
bool DefaultRowLimit::returnsNoRows(const QString& statement, std::optional<SqlDialect> dialect)
{
    using TokenKind = SqlScanner::TokenKind;
    SqlScanner scanner(statement, dialect);
    const auto isAny = [&scanner](const SqlScanner::Token& token, std::initializer_list<const char*> keywords) {
        for (const char* keyword : keywords) {
            if (scanner.isKeyword(token, QLatin1String(keyword)))
                return true;
        }
        return false;
    };
    int depth = 0;
    bool firstWord = true, withClause = false, expectingCteName = false;
    while (const auto token = scanner.next()) {
        if (token->kind == TokenKind::comment)
            continue;
        if (scanner.isSymbol(*token, u'(')) {
            ++depth;
        } else if (scanner.isSymbol(*token, u')')) {
            depth = std::max(0, depth - 1);
        } else if (depth > 0) {
            // A data-changing statement inside a CTE's parentheses does not count; the main
            // statement decides.
            continue;
        } else if (scanner.isKeyword(*token, QLatin1String("INTO"))) {
            return true;
        } else if (firstWord && token->kind == TokenKind::word) {
            firstWord = false;
            withClause = expectingCteName = scanner.isKeyword(*token, QLatin1String("WITH"));
        } else if (withClause) {
            // WITH [RECURSIVE] name [(…)] AS [[NOT] MATERIALIZED] (…) [, …] main
            if (scanner.isSymbol(*token, u',')) {
                expectingCteName = true;
            } else if (expectingCteName) {
                // The word after WITH or a comma is a name and is not tested as a keyword, so a
                // CTE called update is no UPDATE. RECURSIVE comes before the name and leaves the
                // flag set.
                expectingCteName = scanner.isKeyword(*token, QLatin1String("RECURSIVE"));
            } else if (isAny(*token, {"INSERT", "UPDATE", "DELETE", "MERGE"})) {
                return true;
            } else if (isAny(*token, {"SELECT", "VALUES", "TABLE"})) {
                // The main statement has begun, so later words are no longer tested: the UPDATE of
                // a closing FOR UPDATE is not taken for a data change. INTO is still looked for.
                withClause = false;
            }
        }
    }
    return false;
}

}  // namespace vorn
