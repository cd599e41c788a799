/*
 * Adds a statement to the caller's list in place, then trims the list by walking back from the
 * newest entry.
 */
#include "views/query/QueryHistory.h"

namespace vorn {

void QueryHistory::append(QStringList& history, const QString& statement)
{
    history.append(statement.size() <= maximumStatementLength
                       ? statement
                       : statement.left(maximumStatementLength) + QStringLiteral(" … (%1 more characters)").arg(statement.size() - maximumStatementLength));
    // Since every entry is cut on the way in, the newest one fits the character bound.
    qsizetype characters = 0;
    qsizetype keep = 0;
    for (qsizetype i = history.size() - 1; i >= 0 && keep < maximumEntries; --i, ++keep) {
        characters += history[i].size();
        if (characters > maximumCharacters)
            break;
    }
    history.remove(0, history.size() - keep);
}

}  // namespace vorn
