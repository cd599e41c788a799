#pragma once

#include "sql/SQLFormatter.h"
#include "sql/SqlDialect.h"

#include <QList>
#include <QString>

namespace vorn {

// The formatter's output: token texts with the blanks, line feeds and
// indentation put between them. Lines never end in blanks and no line is
// empty; the text of a token (a multi-line literal or comment) is never
// touched.
class FormattedSqlWriter {
public:
    // `dialects`: the servers whose reading of the tokens must not change.
    FormattedSqlWriter(QString indent, QList<SqlDialect> dialects);

    bool isEmpty() const;
    bool endsWithAnyOf(QStringView characters) const;

    void appendBlank();
    // Ends the line (after a token that ends its line).
    void appendLineFeed();
    // Starts a new line indented to `level`.
    void breakLine(int level);
    // Writes a token. When it would touch the previous token and the two
    // would then read as something else (a full stop before a digit), a blank
    // keeps them apart.
    void appendToken(QStringView text, SQLFormatter::TokenKind kind);

    QString finish();

private:
    bool touchesPreviousToken() const;
    void trimTrailingWhitespace();

    QString output;
    QString indent;
    QList<SqlDialect> dialects;
    qsizetype previousTokenStart = 0;
    qsizetype previousTokenEnd = -1;
};

}  // namespace vorn
