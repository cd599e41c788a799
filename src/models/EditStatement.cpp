/*
 * Flattens an edit's statements, in list order, into their SQL texts, leaving the row-count checks
 * behind.
 */
#include "EditStatement.h"

namespace vorn {

QStringList EditStatements::texts() const
{
    QStringList result;
    for (const EditStatement& statement : statements)
        result.append(statement.sql);
    return result;
}

QString EditStatements::joinedText() const
{
    return texts().join(QStringLiteral(";\n"));
}

}  // namespace vorn
