#pragma once

#include <QList>
#include <QString>

namespace vorn {

// The SQL pretty-printer behind the query tab's Format command. It knows no
// dialect and builds no syntax tree: it splits the text into tokens, drops
// the whitespace between them and writes them out again with line breaks
// before clauses, keywords in upper case and one tab per indentation level.
// It never changes what the SQL means: formatting keeps every token (literals
// and comments character for character) on every supported server.
class SQLFormatter {
public:
    enum class TokenKind { keyword,
                           identifier,
                           string,
                           number,
                           operator_,
                           comment,
                           comma,
                           openParen,
                           closeParen,
                           semicolon,
                           whitespace };

    struct Token {
        TokenKind kind = TokenKind::whitespace;
        QString text;  // keywords in upper case, everything else as written
        // The token ends its line: a line comment, or text that some server
        // reads as running to the end of the line.
        bool endsLine = false;

        bool operator==(const Token&) const = default;
    };

    struct FormatOptions {
        QString indent;  // the text of one indentation level
        bool newlineAfterClause;  // the first item after a clause keyword on a line of its own
    };

    static QString format(const QString& text);
    static QList<Token> tokenize(QStringView text);
    static QString formatTokens(const QList<Token>& tokens, const FormatOptions& options);
};

}  // namespace vorn
