/*
 * Sends the statements of pending edits through a StatementRunner and records in a CommitOutcome
 * which edits took effect and what stopped the rest. commitEdits() reads the catalogue, builds the
 * plan and passes it to commit(), which splits it into self-committing edits and transactional
 * ones. The self-committing ones run first, and a failure there ends the commit before any
 * transaction begins. Each statement passes through runChecked(), which turns a wrong row count
 * into an exception, so both kinds of failure take the same path.
 */
#include "EditCommitter.h"

#include "models/DatabaseEditExecutor.h"
#include "database/DatabaseError.h"

#include <algorithm>

namespace vorn {

namespace {

bool isComment(const EditStatement& statement)
{
    return statement.sql.startsWith(QLatin1String("--"));
}

// An edit without any statements does not count as carrying nothing, although all_of is true for
// an empty list. Such an edit is still reported as applied.
bool carriesNothing(const EditStatements& edit)
{
    return !edit.statements.isEmpty()
        && std::all_of(edit.statements.cbegin(), edit.statements.cend(), isComment);
}

// Why a statement's row count fails the commit, if it does.
std::optional<QString> rowCountProblem(const EditStatement& statement, const QueryResult& result)
{
    if (statement.rowCountCheck == RowCountCheck::none)
        return std::nullopt;
    // A missing count fails a checked statement, because without it nobody could tell whether the
    // row was really changed.
    if (!result.affectedRows)
        return QStringLiteral("the database did not report how many rows the statement changed: ") + statement.sql;
    const qint64 rows = *result.affectedRows;
    if (rows == 0)
        return QStringLiteral("the statement changed no row; the row is no longer as it was loaded: ") + statement.sql;
    // Zero rows have already failed above for every check but none. With exactlyOne a count of 3
    // fails here; with another check it passes.
    if (statement.rowCountCheck == RowCountCheck::exactlyOne && rows != 1)
        return QStringLiteral("the statement would change ") + QString::number(rows)
            + QStringLiteral(" rows instead of the one that was edited: ") + statement.sql;
    return std::nullopt;
}

// The count is known only after the statement has run. Inside a transaction the exception leads to
// a rollback that undoes the change; a self-committed statement stays in effect.
QCoro::Task<void> runChecked(StatementRunner run, EditStatement statement)
{
    const QueryResult result = co_await run(statement.sql);
    if (const auto problem = rowCountProblem(statement, result))
        throw DatabaseError::queryFailed(*problem);
}

// The structure statements of a MySQL commit, each committing itself.
// Appends what was applied to the outcome; false after a failure.
QCoro::Task<bool> runSelfCommittingStatements(StatementRunner run, QList<EditStatements> edits, CommitOutcome* outcome)
{
    int applied = 0;
    for (const EditStatements& edit : edits) {
        if (carriesNothing(edit))
            continue;
        // Holds the statements of this edit alone that have succeeded, so that a failure can tell
        // a partly applied edit from an untouched one.
        QStringList ran;
        for (const EditStatement& statement : edit.statements) {
            if (isComment(statement))
                continue;
            std::exception_ptr failure;
            try {
                co_await runChecked(run, statement);
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure) {
                // If the third statement of an edit fails after two ran, the edit's id is reported
                // as applied so that those two are not sent again. It is not counted in applied:
                // with one full edit before it, the error says 1 and lists the two statements.
                if (!ran.isEmpty())
                    outcome->appliedEditIds.append(edit.edit->id);
                outcome->error.emplace(statement.sql, failure, applied, ran);
                co_return false;
            }
            ran.append(statement.sql);
        }
        outcome->appliedEditIds.append(edit.edit->id);
        ++applied;
    }
    co_return true;
}

// Runs the edits in one transaction; appends them to the outcome when it commits.
QCoro::Task<void> runTransaction(StatementRunner run, QList<EditStatements> edits, int appliedBefore,
                                 CommitOutcome* outcome)
{
    QList<EditStatement> statements;
    for (const EditStatements& edit : edits) {
        for (const EditStatement& statement : edit.statements) {
            if (!isComment(statement))
                statements.append(statement);
        }
    }
    if (!statements.isEmpty()) {
        // BEGIN and COMMIT join the list so that the loop below handles their failures too: a
        // failed COMMIT is rolled back and reported as the failing statement.
        statements.prepend(EditStatement{QStringLiteral("BEGIN"), RowCountCheck::none});
        statements.append(EditStatement{QStringLiteral("COMMIT"), RowCountCheck::none});
        for (const EditStatement& statement : statements) {
            // C++ does not allow co_await inside a catch handler, so the exception is kept and the
            // rollback is awaited after the handler has ended.
            std::exception_ptr failure;
            try {
                co_await runChecked(run, statement);
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure) {
                // A failed BEGIN has opened no transaction, so there is nothing to roll back.
                if (statement.sql != QLatin1String("BEGIN"))
                    co_await EditCommitter::rollBackIgnoringFailure(run);
                outcome->error.emplace(statement.sql, failure, appliedBefore);
                co_return;
            }
        }
    }
    // Reached only once COMMIT has succeeded or when there was nothing to send. Adding ids earlier
    // would make rolled back edits leave the edit buffer.
    for (const EditStatements& edit : edits) {
        if (!carriesNothing(edit))
            outcome->appliedEditIds.append(edit.edit->id);
    }
}

}  // namespace

QCoro::Task<CommitOutcome> EditCommitter::commit(StatementRunner run, SqlDialect dialect, QList<EditStatements> plan)
{
    CommitOutcome outcome;
    QList<EditStatements> transactional;
    QList<EditStatements> selfCommitting;
    for (EditStatements& edit : plan) {
        // A structure statement on MySQL would commit the row statements sent before it, and a
        // later rollback could no longer undo them. Both lists keep the order of the plan.
        if (dialect == SqlDialect::mysql && edit.edit->isDDL())
            selfCommitting.append(std::move(edit));
        else
            transactional.append(std::move(edit));
    }
    // The helpers write through a pointer into this coroutine's frame, which stays alive because
    // each of them is awaited here. The runner is copied for this call and moved only at its last
    // use.
    if (!co_await runSelfCommittingStatements(run, std::move(selfCommitting), &outcome))
        co_return outcome;
    // Taken before the row edits run: if two structure edits were applied and a row statement then
    // fails, the error reports 2 applied changes.
    const int appliedBefore = int(outcome.appliedEditIds.size());
    co_await runTransaction(std::move(run), std::move(transactional), appliedBefore, &outcome);
    co_return outcome;
}

QCoro::Task<void> EditCommitter::rollBackIgnoringFailure(StatementRunner run)
{
    try {
        co_await run(QStringLiteral("ROLLBACK"));
    } catch (...) {
        // Either a failure that led here is the one to report, or nothing
        // was open to roll back.
    }
}

QCoro::Task<CommitOutcome> EditCommitter::commitEdits(StatementRunner run, std::shared_ptr<const DatabaseDriver> driver,
                                                      QList<DatabaseEditPtr> edits)
{
    const SqlDialect dialect = driver->dialect();
    const EditCatalogue catalogue = co_await EditCatalogue::read(run, EditSqlText(dialect, driver->literalBackslashes()), edits);
    // The backslash setting is asked of the driver again instead of being kept from before the
    // await, since it may have changed meanwhile.
    QList<EditStatements> plan = DatabaseEditExecutor(dialect, driver->literalBackslashes()).buildCommitPlan(edits, &catalogue);
    co_return co_await commit(std::move(run), dialect, std::move(plan));
}

}  // namespace vorn
