#pragma once

#include "EditCommitError.h"
#include "sql/SqlDialect.h"
#include "database/DatabaseDriver.h"
#include "database/StatementRunner.h"
#include "models/EditStatement.h"

#include <QCoroTask>
#include <QList>
#include <QUuid>
#include <memory>
#include <optional>

namespace vorn {

// What a commit of pending edits did.
struct CommitOutcome {
    // The edits that were carried out, in commit order: they must leave the
    // edit buffer and never be sent again. An edit applied only in part (see
    // EditCommitter) is among them. An edit whose only text is a comment
    // carries nothing and is not among them.
    QList<QUuid> appliedEditIds;
    // Absent when every statement ran.
    std::optional<EditCommitError> error;

    bool succeeded() const { return !error; }
};

// Carries out the statements of pending edits on a connection.
//
// PostgreSQL and SQLite run everything in one transaction: "BEGIN", the
// statements, "COMMIT"; the first failure sends "ROLLBACK" and nothing is
// applied. MySQL and MariaDB commit every structure statement by itself, so
// there the structure statements run first, outside the transaction, and
// then "BEGIN", the row statements and "COMMIT". A failing structure
// statement leaves the edits before it applied (and an edit of which some
// statements ran applied in part); a failing row statement rolls back all
// row statements.
//
// An UPDATE or DELETE that must change a row and changes none (or changes
// several where exactly one is meant) fails like a failing statement.
// Statements that are only a comment ("--") are not sent.
class EditCommitter {
public:
    static QCoro::Task<CommitOutcome> commit(StatementRunner run, SqlDialect dialect, QList<EditStatements> plan);

    // Reads what the edits need from the catalogue, builds the executor's
    // statements (structure first) and commits them, in the driver's dialect
    // and with its literals as its server reads them by then (a reconnect
    // while the catalogue is read can change that). Throws, with nothing
    // applied, when the catalogue cannot be read or an edit cannot be carried
    // out on this database (DatabaseError::unsupportedOperation).
    static QCoro::Task<CommitOutcome> commitEdits(StatementRunner run, std::shared_ptr<const DatabaseDriver> driver,
                                                  QList<DatabaseEditPtr> edits);

    // Sends "ROLLBACK"; its failure is not reported.
    static QCoro::Task<void> rollBackIgnoringFailure(StatementRunner run);
};

}  // namespace vorn
