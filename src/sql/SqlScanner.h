#pragma once

#include "sql/SqlDialect.h"

#include <QLatin1String>
#include <QStringView>
#include <optional>

namespace vorn {

// Reads SQL text token by token, seeing quotes and comments the way the
// database's own lexer does, so callers can tell whether a ";", a
// parenthesis or a keyword stands outside literals, quoted names and
// comments. Offsets are UTF-16 code units into the text.
//
// Without a dialect it knows what the supported databases share: '…' (with
// ''), "…", `…`, -- line comments, /* … */ comments and $tag$…$tag$ bodies.
// A dialect adds its own rules: on MySQL a backslash escapes inside '…' and
// "…", # starts a line comment and -- needs a blank after it; on PostgreSQL
// E'…' takes backslash escapes, block comments nest and a backtick is an
// operator character; SQLite also quotes names in […]. Anything left open
// (a literal, a quoted name, a comment) runs to the end of the text.
class SqlScanner {
public:
    enum class TokenKind {
        word,  // an unquoted name or keyword
        quoted,  // a literal or a quoted name, quotes and prefix included
        comment,
        symbol,  // any other single code unit: ; ( ) , digits, operators
    };
    struct Token {
        TokenKind kind = TokenKind::symbol;
        qsizetype start = 0;
        qsizetype end = 0;
    };

    SqlScanner(QStringView text, std::optional<SqlDialect> dialect);

    // The next token after white space, or none at the end of the text.
    std::optional<Token> next();

    // Whether the token is the unquoted word keyword (ASCII letters, any case).
    bool isKeyword(const Token& token, QLatin1String keyword) const;
    bool isSymbol(const Token& token, char16_t symbol) const;

private:
    bool startsLineComment(qsizetype at) const;
    bool endsLineComment(QChar c) const;
    qsizetype lineCommentEnd(qsizetype from) const;
    qsizetype blockCommentEnd(qsizetype from) const;
    qsizetype quotedEnd(qsizetype from, char16_t quote, bool backslashEscapes) const;
    qsizetype bracketedEnd(qsizetype from) const;
    std::optional<qsizetype> dollarQuotedEnd(qsizetype from) const;
    qsizetype wordEnd(qsizetype from) const;
    bool is(SqlDialect dialect) const { return m_dialect == dialect; }

    QStringView m_text;
    std::optional<SqlDialect> m_dialect;
    qsizetype m_position = 0;
};

}  // namespace vorn
