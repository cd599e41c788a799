#pragma once

#include "DatabaseEdit.h"
#include "EditStatement.h"
#include "sql/SqlDialect.h"

#include <QList>

namespace vorn {

// The driver-free SQL of pending edits, in the order they were made: what the
// table tab shows and commits. Structure statements name the table without
// schema and cover a smaller set of clauses than DatabaseEditExecutor; column
// and index alterations give the comment "-- Unsupported edit type". An edit
// the database cannot carry out fails with DatabaseError::unsupportedOperation.
class GenericEditSql {
public:
    explicit GenericEditSql(SqlDialect dialect)
        : GenericEditSql(dialect, defaultLiteralBackslashes(dialect)) {}
    // Text literals as the server reads backslashes now.
    GenericEditSql(SqlDialect dialect, LiteralBackslashes backslashes)
        : m_dialect(dialect), m_backslashes(backslashes) {}

    // One edit on its own, with the names it carries.
    EditStatements generateGenericSQL(const DatabaseEditPtr& edit) const;
    // The edits in pending order; a statement uses the table names that
    // renames earlier in the list left.
    QList<EditStatements> generateSQL(const QList<DatabaseEditPtr>& edits) const;

private:
    SqlDialect m_dialect;
    LiteralBackslashes m_backslashes;
};

}  // namespace vorn
