#pragma once

#include "sql/SqlDialect.h"

#include <QString>
#include <QStringView>

namespace vorn {

// Follows how one dialect's own lexer reads a text: where its string
// literals, quoted names and comments begin and end. The formatter knows no
// dialect, so it asks one tracker per dialect whether a place between two of
// its tokens is plain code for every server; only there may it change the
// spacing.
class SqlQuotingTracker {
public:
    enum class Place {
        insideText,  // inside a literal, a quoted name, a comment or a name
        code,  // between tokens of plain code
        lineCommentEnd  // a line comment that the next character (a line feed) ends
    };

    // Reads `text` from `start`; the characters before `start` are only
    // looked at (what precedes a quote or a dollar sign).
    SqlQuotingTracker(SqlDialect dialect, QStringView text, qsizetype start);

    // Where `position` lies. Positions must not decrease from call to call.
    Place placeAt(qsizetype position);
    // Whether the dialect can read the whole text: false when it ends inside
    // a literal or a quoted name, or holds a backslash outside them that is
    // no psql command (which is how PostgreSQL and SQLite see MySQL's \').
    bool readsToTheEnd();

private:
    enum class State { code,
                       singleQuoted,
                       doubleQuoted,
                       backQuoted,
                       bracketQuoted,
                       lineComment,
                       blockComment,
                       dollarQuoted };

    void step();
    void stepInCode();
    void stepInQuotes(QChar quote);
    void stepInBlockComment();
    void stepInDollarQuotes();
    void enterQuotes(State quotes, bool backslashEscapes);
    bool startsMysqlLineComment() const;
    bool splitsLiteralPrefix(qsizetype target) const;
    qsizetype dollarTagLength() const;
    QChar at(qsizetype index) const;

    SqlDialect dialect;
    QStringView text;
    qsizetype position;
    State state = State::code;
    bool backslashEscapes = false;
    bool insideMysqlExecutableComment = false;
    bool rejected = false;
    bool insideName = false;  // the last character read was part of an unquoted name
    bool insideNumber = false;  // ... was part of a number, or a letter straight after its digits
    qsizetype nameStart = 0;
    int commentDepth = 0;
    QStringView dollarTag;
};

}  // namespace vorn
