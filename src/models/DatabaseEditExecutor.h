#pragma once

#include "models/EditCatalogue.h"
#include "sql/SqlDialect.h"
#include "models/DatabaseEdit.h"
#include "models/EditStatement.h"

#include <QList>

namespace vorn {

// Turns pending edits into the statements that commit them, in the dialect of
// the database they go to. One implementation serves every driver, made from
// the driver's dialect() and literalBackslashes().
//
// An edit that the database cannot carry out fails with
// DatabaseError::unsupportedOperation before anything is sent.
class DatabaseEditExecutor {
public:
    explicit DatabaseEditExecutor(SqlDialect dialect)
        : DatabaseEditExecutor(dialect, defaultLiteralBackslashes(dialect)) {}
    // Text literals as the server reads backslashes now.
    DatabaseEditExecutor(SqlDialect dialect, LiteralBackslashes backslashes)
        : m_dialect(dialect), m_backslashes(backslashes)
    {
    }

    SqlDialect dialect() const { return m_dialect; }

    // The statements of one edit on its own, with the names it carries.
    EditStatements buildSQL(const DatabaseEditPtr& edit) const;

    // Structure edits first, then row edits, each group in pending order.
    static QList<DatabaseEditPtr> commitOrder(const QList<DatabaseEditPtr>& edits);

    // The statements of the edits in commit order. A statement uses the table
    // and column names that renames earlier in the commit left. With a
    // catalogue read at commit time, replaced or dropped constraints are found
    // by their real names and MySQL columns keep their full definition;
    // without one (a preview), the conventional names and the loaded column
    // descriptions are used.
    QList<EditStatements> buildCommitPlan(const QList<DatabaseEditPtr>& edits,
                                          const EditCatalogue* catalogue = nullptr) const;

private:
    SqlDialect m_dialect;
    LiteralBackslashes m_backslashes;
};

}  // namespace vorn
