#pragma once

#include "DatabaseEdit.h"
#include "EditSqlText.h"
#include "EditStatement.h"
#include "RenameTracker.h"
#include "RowIdentifier.h"

namespace vorn {

// The INSERT, UPDATE and DELETE statements of the four row edits, in a
// dialect. The table is qualified by the edit's schema when it has one, and
// tables and columns go by the names that renames earlier in the commit left.
class RowEditSql {
public:
    RowEditSql(EditSqlText text, const RenameTracker& renames)
        : m_text(text), m_renames(renames) {}

    // The edit must be one of the four row edits.
    QList<EditStatement> statements(const DatabaseEdit& edit) const;

private:
    QString tableReference(const DatabaseEdit& edit) const;
    QString columnName(const DatabaseEdit& edit, const QString& loadedColumn) const;
    EditStatement insert(const DatabaseEdit& edit, const ColumnValues& columns) const;
    EditStatement update(const DatabaseEdit& edit, const ColumnValues& changes, const RowIdentifier& identifier) const;
    EditStatement deleteRow(const DatabaseEdit& edit, const RowIdentifier& identifier) const;
    QString whereClause(const DatabaseEdit& edit, const RowIdentifier& identifier) const;

    EditSqlText m_text;
    const RenameTracker& m_renames;
};

}  // namespace vorn
