#pragma once

#include "database/VornError.h"

#include <QString>
#include <QStringList>
#include <exception>

namespace vorn {

// Why a commit of pending edits stopped: the failing statement and its
// error, and, where structure statements commit themselves (MySQL), how much
// of the commit was applied before the failure.
class EditCommitError : public VornError {
public:
    EditCommitError(QString statement, std::exception_ptr cause, int appliedChanges = 0,
                    QStringList partlyAppliedStatements = {});

    // The statement that failed (or "COMMIT").
    const QString& statement() const { return m_statement; }
    // The error of the statement, as the driver raised it.
    const std::exception_ptr& cause() const { return m_cause; }
    // The changes that were applied in full and are no longer pending.
    int appliedChanges() const { return m_appliedChanges; }
    // The statements that ran of a change that was applied only in part.
    const QStringList& partlyAppliedStatements() const { return m_partlyApplied; }

    // The cause's text (with PostgreSQL's detail, hint and position), then
    // what was applied before the failure.
    QString description() const override;

private:
    QString m_statement;
    std::exception_ptr m_cause;
    int m_appliedChanges;
    QStringList m_partlyApplied;
};

}  // namespace vorn
