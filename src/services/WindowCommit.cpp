/*
 * Carries out the pending edits of a buffer and then brings the window in line with what was
 * applied. Control passes through the lock, the refusal check, the run itself, the clean-up of the
 * buffer, the renames and the reload. The lock is a local of the coroutine, so it stays held
 * across each suspension until the return.
 */
#include "WindowCommit.h"

#include "CommitRefusedError.h"
#include "DatabaseSession.h"
#include "EditCommitter.h"
#include "models/EditBuffer.h"
#include "models/RenameTableEdit.h"

namespace vorn {

// Goes through the edits in order, so of two applied renames of the same table name the later one
// wins. Chains are not joined: a to b and b to c give two entries.
QHash<QString, QString> WindowCommit::renamesCarriedOut(const QList<DatabaseEditPtr>& edits,
                                                        const QSet<QUuid>& appliedIds)
{
    QHash<QString, QString> renames;
    for (const DatabaseEditPtr& edit : edits) {
        const auto* rename = edit->as<RenameTableEdit>();
        if (rename && rename->table && appliedIds.contains(edit->id))
            renames.insert(*rename->table, rename->newName);
    }
    return renames;
}

QCoro::Task<std::optional<WindowCommitOutcome>> WindowCommit::commit(std::shared_ptr<DatabaseSession> session,
                                                                     QPointer<EditBuffer> buffer,
                                                                     FollowRenames followRenames)
{
    const std::shared_ptr<DatabaseDriver> driver = session->databaseDriver();
    if (!driver || !buffer || session->isCommitting())
        co_return std::nullopt;
    buffer->requestPendingEdits();
    std::optional<DatabaseSession::CommitLock> lock = session->tryLockCommit();
    if (!lock)
        co_return std::nullopt;
    WindowCommitOutcome outcome;
    if (const std::optional<QString> refusal = session->commitRefusal()) {
        outcome.failure = std::make_exception_ptr(CommitRefusedError(*refusal));
        co_return outcome;
    }
    // Kept in a list of its own because renamesCarriedOut() needs the edits again after the
    // applied ones have left the buffer.
    const QList<DatabaseEditPtr> edits = buffer->pendingEdits();
    const StatementRunner run = sessionStatementRunner(session);
    CommitOutcome committed;
    try {
        QCoro::Task<CommitOutcome> commit = EditCommitter::commitEdits(run, driver, edits);
        committed = co_await std::move(commit);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    // An error here can come with applied ids. If two of three edits ran, those two leave the
    // buffer, the third stays, markAsCommitted() is skipped and the table list is still reloaded.
    if (committed.error)
        outcome.failure = std::make_exception_ptr(*committed.error);
    outcome.appliedEditIds = QSet<QUuid>(committed.appliedEditIds.cbegin(), committed.appliedEditIds.cend());
    if (!outcome.appliedAnything())
        co_return outcome;

    // The buffer is the window's: it may be gone once the commit is back.
    if (buffer) {
        buffer->removeCommittedEdits(outcome.appliedEditIds);
        if (!outcome.failure)
            buffer->markAsCommitted();
        if (followRenames)
            followRenames(renamesCarriedOut(edits, outcome.appliedEditIds));
    }
    QCoro::Task<void> reload = session->reloadTableList();
    co_await std::move(reload);
    co_return outcome;
}

}  // namespace vorn
