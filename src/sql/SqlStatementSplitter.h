#pragma once

#include "sql/SqlDialect.h"
#include "sql/SqlStatement.h"

#include <QList>
#include <optional>

namespace vorn {

// Cuts a script into statements at the ";"s that end one, and finds the
// statement under the caret with the same cuts. A ";" ends a statement only
// outside literals, quoted names, comments and dollar-quoted bodies; with a
// dialect also outside the BEGIN … END body of a trigger or routine (and, on
// PostgreSQL, outside parentheses). A piece that is only a comment is a
// statement too. Cuts fall between user-perceived characters.
class SqlStatementSplitter {
public:
    // The statements in order, trimmed; empty pieces are dropped.
    static QList<SqlStatement> splitQueries(const QString& script, std::optional<SqlDialect> dialect = std::nullopt);

    // The statement whose span holds the caret (a UTF-16 offset): from its
    // first character to just after its closing ";", both ends included,
    // the earlier one where two spans touch. A caret after the last span
    // belongs to the last statement; elsewhere (blank lines before or
    // between statements) there is none.
    static std::optional<SqlStatement> findQueryAtCursor(const QString& queryText, qsizetype cursor,
                                                         std::optional<SqlDialect> dialect = std::nullopt);
};

}  // namespace vorn
