#include "sql/SQLFormatter.h"

#include "sql/FormattedSqlWriter.h"
#include "sql/SqlFormatterLexer.h"

#include <QHash>
#include <QSet>
#include <optional>

namespace vorn {

using Kind = SQLFormatter::TokenKind;
using Token = SQLFormatter::Token;

namespace {

// Clause keywords: they start a line at the level of their parenthesis depth.
const QSet<QString>& majorKeywords()
{
    static const QSet<QString> words = {
        QStringLiteral("SELECT"),
        QStringLiteral("FROM"),
        QStringLiteral("WHERE"),
        QStringLiteral("GROUP BY"),
        QStringLiteral("HAVING"),
        QStringLiteral("ORDER BY"),
        QStringLiteral("LIMIT"),
        QStringLiteral("OFFSET"),
        QStringLiteral("INSERT"),
        QStringLiteral("UPDATE"),
        QStringLiteral("DELETE"),
        QStringLiteral("CREATE"),
        QStringLiteral("DROP"),
        QStringLiteral("ALTER"),
        QStringLiteral("UNION"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("INTERSECT"),
        QStringLiteral("EXCEPT"),
        QStringLiteral("WITH"),
        QStringLiteral("VALUES"),
    };
    return words;
}

const QSet<QString>& joinKeywords()
{
    static const QSet<QString> words = {
        QStringLiteral("INNER JOIN"),
        QStringLiteral("LEFT JOIN"),
        QStringLiteral("RIGHT JOIN"),
        QStringLiteral("FULL JOIN"),
        QStringLiteral("CROSS JOIN"),
        QStringLiteral("LEFT OUTER JOIN"),
        QStringLiteral("RIGHT OUTER JOIN"),
        QStringLiteral("FULL OUTER JOIN"),
        QStringLiteral("JOIN"),
    };
    return words;
}

const QSet<QString>& logicalOperators()
{
    static const QSet<QString> words = {QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT")};
    return words;
}

// Keywords that name functions. MySQL reads "COUNT (" as a call of a stored
// function named COUNT, so their parenthesis stays attached like a call's.
const QSet<QString>& functionKeywords()
{
    static const QSet<QString> words = {QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("AVG"),
                                        QStringLiteral("MIN"), QStringLiteral("MAX"), QStringLiteral("COALESCE"),
                                        QStringLiteral("NULLIF")};
    return words;
}

// The keyword sequences written as one keyword, tried in this order.
const QList<QStringList>& multiWordKeywords()
{
    static const QList<QStringList> sequences = {
        {QStringLiteral("GROUP"), QStringLiteral("BY")},
        {QStringLiteral("ORDER"), QStringLiteral("BY")},
        {QStringLiteral("UNION"), QStringLiteral("ALL")},
        {QStringLiteral("INNER"), QStringLiteral("JOIN")},
        {QStringLiteral("LEFT"), QStringLiteral("JOIN")},
        {QStringLiteral("LEFT"), QStringLiteral("OUTER"), QStringLiteral("JOIN")},
        {QStringLiteral("RIGHT"), QStringLiteral("JOIN")},
        {QStringLiteral("RIGHT"), QStringLiteral("OUTER"), QStringLiteral("JOIN")},
        {QStringLiteral("FULL"), QStringLiteral("JOIN")},
        {QStringLiteral("FULL"), QStringLiteral("OUTER"), QStringLiteral("JOIN")},
        {QStringLiteral("CROSS"), QStringLiteral("JOIN")},
    };
    return sequences;
}

struct MultiWordKeyword {
    QString text;
    qsizetype wordCount;
};

std::optional<MultiWordKeyword> tryMatchMultiWordKeyword(const QList<Token>& tokens, qsizetype index)
{
    for (const QStringList& words : multiWordKeywords()) {
        if (index + words.size() > tokens.size())
            continue;
        bool matches = true;
        for (qsizetype w = 0; w < words.size() && matches; ++w) {
            const Token& token = tokens[index + w];
            matches = token.kind == Kind::keyword && token.text == words[w];
        }
        if (matches)
            return MultiWordKeyword{words.join(u' '), words.size()};
    }
    return std::nullopt;
}

int clauseLevel(int depth)
{
    return depth < 1 ? 0 : depth + 1;
}

int itemLevel(int depth)
{
    return depth < 1 ? 1 : depth + 2;
}

// The layout state while the tokens are written out.
struct Layout {
    FormattedSqlWriter out;
    const SQLFormatter::FormatOptions& options;
    int depth = 0;
    bool afterClause = false;
    // Per parenthesis depth: whether the clause keyword seen last at that
    // depth breaks its list after each comma (SELECT and INSERT do). This is
    // what a scan back from each comma to that keyword would find, kept up to
    // date as the keywords go by.
    QHash<int, bool> commasBreakAtDepth;

    void wordGap()
    {
        if (!out.isEmpty() && !out.endsWithAnyOf(u" \n\t(.["))
            out.appendBlank();
    }

    void rememberClauseKeyword(const QString& word)
    {
        if (word == u"SELECT" || word == u"INSERT")
            commasBreakAtDepth.insert(depth, true);
        else if (majorKeywords().contains(word))
            commasBreakAtDepth.insert(depth, false);
    }
};

void writeKeyword(Layout& layout, const QString& keyword)
{
    FormattedSqlWriter& out = layout.out;
    if (majorKeywords().contains(keyword)) {
        out.breakLine(clauseLevel(layout.depth));
        out.appendToken(keyword, Kind::keyword);
        layout.afterClause = layout.options.newlineAfterClause || layout.afterClause;
    } else if (joinKeywords().contains(keyword)) {
        out.breakLine(itemLevel(layout.depth));
        out.appendToken(keyword, Kind::keyword);
        layout.afterClause = false;
    } else if (logicalOperators().contains(keyword)) {
        out.breakLine(clauseLevel(layout.depth) + 1);
        out.appendToken(keyword, Kind::keyword);
    } else {
        layout.wordGap();
        out.appendToken(keyword, Kind::keyword);
    }
}

// Square brackets (array subscripts and types, SQLite's [names]) sit on
// what they follow, a[1] and text[], and nest like parentheses.
bool takesSubscript(const Token* previous)
{
    return previous
        && (previous->kind == Kind::identifier || previous->kind == Kind::closeParen
            || (previous->kind == Kind::operator_ && previous->text == u"]"));
}

void writeOperator(Layout& layout, const Token& token, const Token* previous)
{
    FormattedSqlWriter& out = layout.out;
    if (token.text == u"[") {
        if (!takesSubscript(previous))
            layout.wordGap();
        out.appendToken(token.text, token.kind);
        ++layout.depth;
    } else if (token.text == u"]") {
        out.appendToken(token.text, token.kind);
        --layout.depth;
    } else if (token.text == u"*" && layout.afterClause) {
        out.breakLine(itemLevel(layout.depth));
        out.appendToken(token.text, token.kind);
        layout.afterClause = false;
    } else if (token.text == u".") {
        out.appendToken(token.text, token.kind);
    } else {
        if (out.isEmpty() || !out.endsWithAnyOf(u" \n."))
            out.appendBlank();
        out.appendToken(token.text, token.kind);
        out.appendBlank();
    }
}

// PostgreSQL reads 'a' followed by 'b' on the next line as the one literal
// 'ab', and 'a' 'b' on one line as an error; MySQL joins them either way.
bool continuesLiteral(const Token& token, const Token* previous)
{
    return token.kind == Kind::string && token.text.startsWith(u'\'') && previous && previous->kind == Kind::string;
}

void writeWord(Layout& layout, const Token& token, const Token* previous)
{
    // A subscript that SQLite reads as a [name] stays attached all the same.
    const bool subscript = token.text.startsWith(u'[') && takesSubscript(previous);
    if (!subscript) {
        if (layout.afterClause || continuesLiteral(token, previous))
            layout.out.breakLine(itemLevel(layout.depth));
        else
            layout.wordGap();
    }
    layout.out.appendToken(token.text, token.kind);
    layout.afterClause = false;
}

void writeOpenParen(Layout& layout, const Token* previous)
{
    FormattedSqlWriter& out = layout.out;
    const bool isCall = previous
        && (previous->kind == Kind::identifier || (previous->kind == Kind::keyword && functionKeywords().contains(previous->text)));
    if (!isCall && !out.isEmpty() && !out.endsWithAnyOf(u" \n."))
        out.appendBlank();
    out.appendToken(u"(", Kind::openParen);
    ++layout.depth;
}

void writeToken(Layout& layout, const Token& token, const Token* previous)
{
    FormattedSqlWriter& out = layout.out;
    switch (token.kind) {
    case Kind::keyword:
        writeKeyword(layout, token.text);
        break;
    case Kind::identifier:
    case Kind::number:
    case Kind::string:
        writeWord(layout, token, previous);
        break;
    case Kind::operator_:
        writeOperator(layout, token, previous);
        break;
    case Kind::comment:
        if (!out.isEmpty() && !out.endsWithAnyOf(u"\n."))
            out.appendBlank();
        out.appendToken(token.text, token.kind);
        break;
    case Kind::comma:
        out.appendToken(u",", Kind::comma);
        if (layout.commasBreakAtDepth.value(layout.depth, false))
            out.breakLine(itemLevel(layout.depth));
        else
            out.appendBlank();
        break;
    case Kind::openParen:
        writeOpenParen(layout, previous);
        break;
    case Kind::closeParen:
        out.appendToken(u")", Kind::closeParen);
        --layout.depth;
        break;
    case Kind::semicolon:
        out.appendToken(u";", Kind::semicolon);
        break;
    case Kind::whitespace:
        break;
    }
    if (token.endsLine)
        out.appendLineFeed();
}

QList<Token> tokenizeFor(QStringView text, const QList<SqlDialect>& dialects)
{
    QList<Token> tokens;
    SqlFormatterLexer lexer(text, 0, dialects);
    while (const std::optional<SqlFormatterLexer::Span> span = lexer.next()) {
        const QStringView spelling = text.sliced(span->start, span->end - span->start);
        const QString written = span->kind == Kind::keyword ? spelling.toString().toUpper() : spelling.toString();
        tokens.append(Token{span->kind, written, span->endsLine});
    }
    return tokens;
}

QString formatFor(const QList<Token>& tokens, const SQLFormatter::FormatOptions& options, const QList<SqlDialect>& dialects)
{
    Layout layout{FormattedSqlWriter(options.indent, dialects), options, 0, false, {}};
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        const Token* previous = i > 0 ? &tokens[i - 1] : nullptr;
        if (token.kind != Kind::keyword) {
            writeToken(layout, token, previous);
            continue;
        }
        const std::optional<MultiWordKeyword> multiWord = tryMatchMultiWordKeyword(tokens, i);
        const qsizetype wordCount = multiWord ? multiWord->wordCount : 1;
        for (qsizetype w = 0; w < wordCount; ++w)
            layout.rememberClauseKeyword(tokens[i + w].text);
        writeKeyword(layout, multiWord ? multiWord->text : token.text);
        i += wordCount - 1;
        if (tokens[i].endsLine)
            layout.out.appendLineFeed();
    }
    return layout.out.finish();
}

}  // namespace

QString SQLFormatter::format(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return text;
    const FormatOptions options{QStringLiteral("\t"), true};
    // A server that rejects the text as unterminated (PostgreSQL, say, for
    // MySQL's 'O\'Brien') need not read it the same way afterwards, as long
    // as it still rejects it. Where the layout would make some server read
    // it to its end after all, the text is left as it is. Since the layout
    // depends only on the tokens, formatting again then changes nothing.
    const QList<SqlDialect> readers = SqlFormatterLexer::dialectsReadingToTheEnd(trimmed);
    QString formatted = formatFor(tokenizeFor(trimmed, readers), options, readers);
    if (readers != SqlFormatterLexer::allDialects() && SqlFormatterLexer::dialectsReadingToTheEnd(formatted) != readers)
        return trimmed;
    return formatted;
}

QList<SQLFormatter::Token> SQLFormatter::tokenize(QStringView text)
{
    return tokenizeFor(text, SqlFormatterLexer::dialectsReadingToTheEnd(text));
}

QString SQLFormatter::formatTokens(const QList<Token>& tokens, const FormatOptions& options)
{
    return formatFor(tokens, options, SqlFormatterLexer::allDialects());
}

}  // namespace vorn
