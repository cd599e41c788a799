#pragma once

#include "sql/SqlDialect.h"
#include "sql/QueryLimit.h"

#include <QString>
#include <optional>

namespace vorn {

// The query tab's default row limit: appended to a statement that returns
// rows and has no LIMIT of its own.
class DefaultRowLimit {
public:
    // Whether the statement, past leading blanks and comments, starts with
    // SELECT, WITH or TABLE (any case) followed by a blank, "(" or its end.
    static bool queryCanHaveLimit(const QString& statement);

    // Whether "LIMIT" followed by a blank or the end stands outside
    // parentheses, '…' literals and comments. Only single quotes make a
    // literal, and the character before LIMIT is not examined.
    static bool queryHasTopLevelLimit(const QString& statement);

    // The statement to send: the trimmed statement + " LIMIT " + the row
    // count (before its closing ";", if any) when the limit applies, else the
    // statement unchanged. It never applies to a statement that returns no
    // rows: a WITH whose main statement is INSERT, UPDATE, DELETE or MERGE,
    // or a statement with a top-level INTO (SELECT … INTO t), which a limit
    // would silently cut short, nor to one with a top-level locking clause
    // (FOR UPDATE, LOCK IN SHARE MODE, ...). A statement that ends in a
    // line comment gets its limit on a line of its own.
    static QString applyDefaultLimit(const QString& statement, QueryLimit limit,
                                     std::optional<SqlDialect> dialect = std::nullopt);

private:
    static bool returnsNoRows(const QString& statement, std::optional<SqlDialect> dialect);
    static bool hasTopLevelLockingClause(const QString& statement, std::optional<SqlDialect> dialect);
    static bool endsInLineComment(QStringView text, std::optional<SqlDialect> dialect);
};

}  // namespace vorn
