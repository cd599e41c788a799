/*
 * Builds the formatted text in one growing string and records where the last token in it starts
 * and ends. Callers put blanks and line breaks between tokens; appendToken compares the recorded
 * end with the string's length to see whether anything lies in between, and has the lexer examine
 * the seam if nothing does. finish moves the string out, so it is the last call.
 */
#include "sql/FormattedSqlWriter.h"

#include "sql/SqlFormatterLexer.h"

namespace vorn {

FormattedSqlWriter::FormattedSqlWriter(QString indent, QList<SqlDialect> dialects)
    : indent(std::move(indent)), dialects(std::move(dialects))
{
}

bool FormattedSqlWriter::isEmpty() const
{
    return output.isEmpty();
}

bool FormattedSqlWriter::endsWithAnyOf(QStringView characters) const
{
    return !output.isEmpty() && characters.contains(output.back());
}

void FormattedSqlWriter::appendBlank()
{
    output.append(u' ');
}

void FormattedSqlWriter::appendLineFeed()
{
    trimTrailingWhitespace();
    output.append(u'\n');
}

void FormattedSqlWriter::breakLine(int level)
{
    // This also removes a line feed just written by appendLineFeed, so the two calls in a row give
    // one line break, not an empty line.
    trimTrailingWhitespace();
    if (!output.isEmpty())
        output.append(u'\n');
    for (int i = 0; i < level; ++i)
        output.append(indent);
}

void FormattedSqlWriter::appendToken(QStringView text, SQLFormatter::TokenKind kind)
{
    if (touchesPreviousToken()) {
        const QStringView previous = QStringView(output).sliced(previousTokenStart);
        // Punctuation never fuses with its neighbours, so the common cases
        // need no second look.
        const bool plainlyApart = QStringView(u"(),;").contains(text.front()) || previous == u"(";
        // For t, "." and 5 this is the t: it shows the lexer that the full stop qualifies a name
        // and does not start the number .5.
        const QChar before = previousTokenStart > 0 ? output[previousTokenStart - 1] : QChar();
        if (!plainlyApart && !SqlFormatterLexer::readsApart(before, previous, text, kind, dialects))
            appendBlank();
    }
    previousTokenStart = output.size();
    output.append(text);
    previousTokenEnd = output.size();
}

QString FormattedSqlWriter::finish()
{
    trimTrailingWhitespace();
    return std::move(output);
}

bool FormattedSqlWriter::touchesPreviousToken() const
{
    return previousTokenEnd == output.size() && previousTokenEnd > 0;
}

void FormattedSqlWriter::trimTrailingWhitespace()
{
    // Tokens never end in whitespace, so this removes only what was put
    // between them.
    qsizetype end = output.size();
    while (end > 0 && output[end - 1].isSpace())
        --end;
    output.truncate(end);
}

}  // namespace vorn
