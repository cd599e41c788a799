/*
 * Turns a list of row edits into SQL and runs it as one transaction, handing back failures as a
 * value with a message and the SQL to show. The plan is built before anything is sent, so an error
 * in building it leaves the connection untouched. After that the order matters: the refusal check,
 * the ROLLBACK, a second look at how the server reads backslashes, and only then the transaction.
 */
#include "TableEditCommit.h"

#include "DatabaseSession.h"
#include "EditCommitter.h"
#include "database/DatabaseError.h"
#include "database/DatabaseErrorMessage.h"
#include "models/GenericEditSql.h"

namespace vorn {

namespace {

// Tells a failure of the transaction's own statements from a failure of an edit. The match is
// exact: lower-case text or a trailing semicolon would not count.
bool endsTheTransaction(const QString& statement)
{
    return statement == QLatin1String("BEGIN") || statement == QLatin1String("COMMIT");
}

TableCommitOutcome failure(QString message, std::optional<QString> sql)
{
    TableCommitOutcome outcome;
    outcome.errorMessage = std::move(message);
    outcome.errorSQL = std::move(sql);
    return outcome;
}

}  // namespace

// One edit may bring several statements; they are flattened in plan order. Statements A and B give
// "A;", a blank line and "B", with no semicolon after the last.
QString TableEditCommit::batchText(const QList<EditStatements>& plan)
{
    QStringList texts;
    for (const EditStatements& edit : plan)
        texts.append(edit.texts());
    return texts.join(QStringLiteral(";\n\n"));
}

QCoro::Task<TableCommitOutcome> TableEditCommit::commit(std::shared_ptr<DatabaseSession> session,
                                                        QList<DatabaseEditPtr> edits)
{
    const std::shared_ptr<DatabaseDriver> driver = session->databaseDriver();
    // Without a driver the connection's type decides, so the plan can still be built and shown
    // with the not-connected failure below.
    const SqlDialect dialect = driver ? driver->dialect() : sqlDialect(session->connection().type);
    LiteralBackslashes backslashes = driver ? driver->literalBackslashes() : defaultLiteralBackslashes(dialect);
    QList<EditStatements> plan;
    try {
        plan = GenericEditSql(dialect, backslashes).generateSQL(edits);
    } catch (const std::exception& error) {
        // No plan exists at this point, so there is no SQL to show with the message.
        co_return failure(databaseErrorMessage(error), std::nullopt);
    }
    const QString batch = batchText(plan);
    if (!driver)
        co_return failure(databaseErrorMessage(DatabaseError::notConnected()), batch);
    if (const std::optional<QString> refusal = session->commitRefusal())
        co_return failure(*refusal, batch);

    const StatementRunner run = sessionStatementRunner(session);
    co_await EditCommitter::rollBackIgnoringFailure(run);
    // The ROLLBACK may have reconnected, to a server that reads backslashes
    // in literals otherwise than the connection before it.
    if (driver->literalBackslashes() != backslashes) {
        backslashes = driver->literalBackslashes();
        plan = GenericEditSql(dialect, backslashes).generateSQL(edits);
    }
    QCoro::Task<CommitOutcome> commit = EditCommitter::commit(run, dialect, plan);
    const CommitOutcome committed = co_await std::move(commit);
    if (const std::optional<EditCommitError>& error = committed.error) {
        const QString sql = endsTheTransaction(error->statement()) ? batch : error->statement();
        co_return failure(databaseErrorMessage(error->cause()), sql);
    }
    TableCommitOutcome outcome;
    outcome.appliedEditIds = committed.appliedEditIds;
    co_return outcome;
}

}  // namespace vorn
