#pragma once

#include "database/ColumnInfo.h"
#include "models/ColumnAlteration.h"
#include "views/structure/PendingColumnEdit.h"
#include "views/structure/SchemaTableFlags.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>

namespace vorn {

// What the Columns pane hands the column grid on every rebuild. An absent
// callback turns its part off: without onDeleteColumn nothing drops, without
// onAlterColumn existing columns are read-only.
struct SchemaTableInputs {
    QList<ColumnInfo> columns;
    // Empty: the grid's own list of common types.
    QStringList availableTypes;
    int rowHeight = 36;
    QFont font;
    bool alternatingRows = true;
    // PostgreSQL reads defaults back as SQL; quoted literals show as values.
    bool quotedDefaultsAsValues = false;
    std::optional<QString> sortColumn;
    bool sortAscending = true;
    std::function<void(const QString& key, bool ascending)> onSortChange;
    std::function<void(const QString& columnName)> onDeleteColumn;
    QSet<QString> deletedColumnNames;
    QHash<QString, QList<ColumnAlteration>> alteredColumns;
    std::function<void(const QString& columnName, const ColumnAlteration& alteration, const ColumnInfo& loaded)>
        onAlterColumn;
    // The ghost row's entry; none: no ghost row.
    std::optional<PendingColumnEdit> pendingNewColumn;
    // Writes the entry back to its owner.
    std::function<void(const std::optional<PendingColumnEdit>& entry)> setPendingNewColumn;
    std::function<void(const PendingColumnEdit& entry)> onAddToBuffer;
    std::function<void()> onCancelPending;
    std::function<void()> onDoubleClickEmpty;
    std::function<void()> onUndo;
};

}  // namespace vorn
