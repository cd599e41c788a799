/*
 * Decides which statements a run sends. Offsets that do not fit the text are dropped first; then a
 * non-empty selection is split into all its statements, otherwise the statement at the caret is
 * taken, and failing that the first one in the text. The default limit is applied last, to
 * whatever was chosen, and each decision leaves a trace line on the way.
 */
#include "views/query/QueryRun.h"

#include "sql/DefaultRowLimit.h"
#include "sql/SqlStatementSplitter.h"

namespace vorn {

namespace {

QString lengthNote(const QString& text)
{
    return QStringLiteral("(%1 chars)").arg(text.size());
}

// Gives a list of exactly one entry: when the splitter finds no statement, the whole text is
// passed on as it is.
QStringList firstStatement(const QString& queryText, std::optional<SqlDialect> dialect)
{
    const QList<SqlStatement> statements = SqlStatementSplitter::splitQueries(queryText, dialect);
    return {statements.isEmpty() ? queryText : statements.first().text};
}

}  // namespace

QueryRun QueryRun::choose(const QString& queryText, std::optional<Range> selection, std::optional<qsizetype> caret,
                          QueryLimit limit, std::optional<SqlDialect> dialect)
{
    QueryRun run;
    if (queryText.trimmed().isEmpty())
        return run;
    // The end position counts as inside: in a text of 10 characters a caret at 10 is valid, at 11
    // it is not.
    const auto inText = [&queryText](qsizetype position) { return position >= 0 && position <= queryText.size(); };
    // This check must come before sliced() below, which requires a range within the text.
    if (selection && !(inText(selection->start) && inText(selection->end) && selection->start <= selection->end))
        selection.reset();
    if (caret && !inText(*caret))
        caret.reset();
    run.traceLines << QStringLiteral("DEBUG: Current selection from text view: ") + (selection ? "found" : "nil")
                   << QStringLiteral("DEBUG: Cursor position: ") + (caret ? "found" : "nil");

    // An empty range such as 5 to 5 is only a caret, so it does not split.
    const bool splits = selection && selection->end > selection->start;
    QStringList chosen;
    if (splits) {
        const QString selected = queryText.sliced(selection->start, selection->end - selection->start);
        run.traceLines << QStringLiteral("DEBUG: Running selected text ") + lengthNote(selected);
        // If the selection holds no statement the run stays empty; there is no fallback to the
        // text around it.
        for (const SqlStatement& statement : SqlStatementSplitter::splitQueries(selected, dialect))
            chosen << statement.text;
    } else if (caret) {
        const bool noRange = !selection;
        run.traceLines << (noRange ? QStringLiteral("DEBUG: Using cursor from text view")
                                   : QStringLiteral("DEBUG: No selection, finding query at cursor"));
        const QString where = noRange ? QStringLiteral("text view cursor") : QStringLiteral("cursor");
        if (const auto statement = SqlStatementSplitter::findQueryAtCursor(queryText, *caret, dialect)) {
            run.traceLines << QStringLiteral("DEBUG: Found query at %1: ").arg(where) + lengthNote(statement->text);
            chosen << statement->text;
        } else {
            run.traceLines << QStringLiteral("DEBUG: Could not find query at %1, using first query").arg(where);
            chosen = firstStatement(queryText, dialect);
        }
    } else {
        run.traceLines << (selection ? QStringLiteral("DEBUG: No cursor, using first query")
                                     : QStringLiteral("DEBUG: No cursor or selection, using first query"));
        chosen = firstStatement(queryText, dialect);
    }
    for (const QString& statement : chosen)
        run.statements << DefaultRowLimit::applyDefaultLimit(statement, limit, dialect);
    run.traceLines << QStringLiteral("DEBUG: Should split queries: ") + (splits ? "true" : "false")
                   << QStringLiteral("DEBUG: Number of queries to execute: %1").arg(run.statements.size());
    return run;
}

}  // namespace vorn
