#pragma once

#include "sql/SQLFormatter.h"
#include "sql/SqlQuotingTracker.h"

#include <QList>
#include <QStringView>
#include <optional>
#include <vector>

namespace vorn {

// The formatter's tokenizer. Besides the formatter's own rules it reads what
// the servers give a meaning to (exponents, hex and other number forms,
// unknown operators, parameters and variables, quoted names with doubled
// quotes, dollar-quoted bodies, "#" and psql backslash lines), and it joins
// tokens into one verbatim token wherever PostgreSQL, MySQL or SQLite would
// read the place between them as inside a literal or a comment.
class SqlFormatterLexer {
public:
    struct Span {
        SQLFormatter::TokenKind kind;
        qsizetype start;
        qsizetype end;
        bool endsLine;
    };

    // Reads `text` from `start`, keeping together what the given dialects
    // read as one literal or comment; the characters before `start` are only
    // looked at.
    SqlFormatterLexer(QStringView text, qsizetype start, const QList<SqlDialect>& dialects);

    std::optional<Span> next();

    static QList<SqlDialect> allDialects();
    // The dialects that read the text to its end without an unterminated
    // literal; the others reject it, so their reading need not be kept.
    static QList<SqlDialect> dialectsReadingToTheEnd(QStringView text);

    // Whether `second` written directly after `first` (itself written after
    // `before`, if any) still reads as the same two tokens.
    static bool readsApart(QChar before, QStringView first, QStringView second, SQLFormatter::TokenKind secondKind,
                           const QList<SqlDialect>& dialects);

private:
    struct Lexed {
        SQLFormatter::TokenKind kind;
        qsizetype start;
        qsizetype end;
        qsizetype lineEnd;  // for tokens that run to the end of the line: where that line ends
        bool endsLine;
    };

    Lexed lexAt(qsizetype start) const;
    Lexed lexWord(qsizetype start) const;
    Lexed lexNumber(qsizetype start) const;
    Lexed lexOperator(qsizetype start) const;
    Lexed lexDollar(qsizetype start) const;
    Lexed lexVariable(qsizetype start) const;
    Lexed lexColon(qsizetype start) const;
    Lexed lexToLineEnd(qsizetype start) const;
    // After the closing quote; E'...' literals take backslash escapes.
    qsizetype quotedEnd(qsizetype quote, bool escapeLiteral = false) const;
    qsizetype blockCommentEnd(qsizetype start) const;
    qsizetype mysqlCodeCommentMarkerEnd(qsizetype start) const;
    qsizetype wordEnd(qsizetype start) const;
    qsizetype withAtSuffixes(qsizetype end) const;
    bool startsLiteralPrefix(qsizetype start) const;
    bool followsEscapePrefix(qsizetype quote) const;
    bool startsNumber(qsizetype start) const;
    QChar at(qsizetype index) const;
    void skipWhitespace();

    QStringView text;
    qsizetype position;
    std::vector<SqlQuotingTracker> trackers;
    bool backslashEscapes = false;  // inside quotes, as only MySQL reads them
    bool readsPostgres = false;
};

}  // namespace vorn
