#pragma once

#include "models/DatabaseEdit.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace vorn {

class DatabaseSession;
class EditBuffer;

// What a window's commit of all its pending edits did.
struct WindowCommitOutcome {
    // The edits carried out; they have left the buffer.
    QSet<QUuid> appliedEditIds;
    // Absent when every edit was carried out.
    std::exception_ptr failure;

    // On MySQL and MariaDB structure statements that ran before a failure
    // stay applied.
    bool appliedAnything() const { return !failure || !appliedEditIds.isEmpty(); }
};

// A window's commit-all: every pending edit of its buffer through
// EditCommitter::commitEdits, under the session's commit lock. Edits made
// while it runs are not part of it and stay pending. What was carried out
// leaves the buffer (which is marked committed when everything ran), the
// tabs follow the table renames among it, and the table list is reloaded
// before the lock ends. While a transaction is open on the connection or a
// query tab's statement runs, nothing is sent and the outcome's failure is a
// CommitRefusedError saying why (DatabaseSession::commitRefusal()).
class WindowCommit {
public:
    // Old table name to new name, for the renames that ran.
    using FollowRenames = std::function<void(const QHash<QString, QString>& renames)>;

    // None, with nothing done, when the session has no driver or another
    // commit holds the lock. Never throws: a failure is in the outcome.
    static QCoro::Task<std::optional<WindowCommitOutcome>> commit(std::shared_ptr<DatabaseSession> session,
                                                                  QPointer<EditBuffer> buffer,
                                                                  FollowRenames followRenames);

    static QHash<QString, QString> renamesCarriedOut(const QList<DatabaseEditPtr>& edits, const QSet<QUuid>& appliedIds);
};

}  // namespace vorn
