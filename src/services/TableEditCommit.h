#pragma once

#include "models/DatabaseEdit.h"
#include "models/EditStatement.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

namespace vorn {

class DatabaseSession;

// What a table tab's commit did.
struct TableCommitOutcome {
    // The edits that were committed; none after a failure.
    QList<QUuid> appliedEditIds;
    // On failure, the message for the user and the SQL shown with it: the
    // statement that failed, or the whole batch when the transaction itself
    // could not begin or end.
    std::optional<QString> errorMessage;
    std::optional<QString> errorSQL;

    bool succeeded() const { return !errorMessage; }
};

// A table tab's commit of its table's row edits in one transaction through
// the window's session: "ROLLBACK" first (its outcome ignored; it ends a
// transaction the connection lost), then "BEGIN", the statements and
// "COMMIT". The first failing statement rolls everything back. An UPDATE or
// DELETE that changes no row, or without a primary key more than one, fails
// like a failing statement. While a transaction begun elsewhere on the
// connection (in a query tab) is open, or a query tab's statement runs,
// nothing is sent (DatabaseSession::commitRefusal()): the leading
// "ROLLBACK" would throw that work away.
class TableEditCommit {
public:
    static QCoro::Task<TableCommitOutcome> commit(std::shared_ptr<DatabaseSession> session,
                                                  QList<DatabaseEditPtr> edits);

    // The statements joined by a semicolon and a blank line.
    static QString batchText(const QList<EditStatements>& plan);
};

}  // namespace vorn
