/*
 * Walks the script once with a SqlScanner and lets a StatementTerminator decide which tokens end a
 * statement; the text between two such ends is trimmed and kept as one statement. The caret lookup
 * splits the whole text again on every call and searches the resulting spans in order.
 */
#include "sql/SqlStatementSplitter.h"

#include "utilities/GraphemeClusters.h"
#include "sql/SqlScanner.h"
#include "sql/StatementTerminator.h"

namespace vorn {

namespace {

// A ";" joined to a mark after it (or to a prepended mark before it) is part
// of another character, not a ";".
bool isWholeCharacter(QStringView text, qsizetype start, qsizetype end)
{
    return GraphemeClusters::isBoundary(text, start) && GraphemeClusters::isBoundary(text, end);
}

void appendTrimmed(QList<SqlStatement>& statements, const QString& script, qsizetype start, qsizetype end,
                   qsizetype spanEnd)
{
    const auto [textStart, textEnd] = GraphemeClusters::trimmed(script, start, end);
    // A piece of nothing but blanks trims to an empty range, so ";;" adds no statement.
    if (textStart < textEnd)
        statements.append({script.sliced(textStart, textEnd - textStart), textStart, textEnd, spanEnd});
}

}  // namespace

QList<SqlStatement> SqlStatementSplitter::splitQueries(const QString& script, std::optional<SqlDialect> dialect)
{
    QList<SqlStatement> statements;
    SqlScanner scanner(script, dialect);
    StatementTerminator terminator(scanner, dialect);
    qsizetype pieceStart = 0;
    while (const auto token = scanner.next()) {
        const bool semicolon = scanner.isSymbol(*token, u';');
        // Skipped before the terminator sees it, and pieceStart stays put, so the character
        // remains in the current statement's text.
        if (semicolon && !isWholeCharacter(script, token->start, token->end))
            continue;
        if (terminator.endsStatement(*token)) {
            // The ";" is left out of the text but counted in the span: "a; b" gives a text end of
            // 1 and a spanEnd of 2.
            appendTrimmed(statements, script, pieceStart, token->start, token->end);
            pieceStart = token->end;
        }
    }
    appendTrimmed(statements, script, pieceStart, script.size(), script.size());
    return statements;
}

std::optional<SqlStatement> SqlStatementSplitter::findQueryAtCursor(const QString& queryText, qsizetype cursor,
                                                                    std::optional<SqlDialect> dialect)
{
    const QList<SqlStatement> statements = splitQueries(queryText, dialect);
    for (const SqlStatement& statement : statements) {
        // With "a;b" a caret at 2 fits both spans, and the first match returns a.
        if (statement.start <= cursor && cursor <= statement.spanEnd)
            return statement;
    }
    if (!statements.isEmpty() && cursor > statements.last().spanEnd)
        return statements.last();
    return std::nullopt;
}

}  // namespace vorn
