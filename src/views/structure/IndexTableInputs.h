#pragma once

#include "database/IndexInfo.h"
#include "models/IndexAlteration.h"
#include "views/structure/PendingIndexEdit.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>

namespace vorn {

// What the Indexes pane hands the index grid on every rebuild. An absent
// callback turns its part off: without onDeleteIndex nothing drops, without
// onAlterIndex existing indexes are read-only, without onDoubleClickEmpty no
// entry opens.
struct IndexTableInputs {
    QList<IndexInfo> indexes;
    // Empty: the grid's own list of methods.
    QStringList availableAlgorithms;
    int rowHeight = 36;
    QFont font;
    bool alternatingRows = true;
    std::optional<QString> sortColumn;
    bool sortAscending = true;
    std::function<void(const QString& key, bool ascending)> onSortChange;
    std::function<void(const IndexInfo& index)> onDeleteIndex;
    QSet<QString> deletedIndexNames;
    // Keyed by the name the index has in the database.
    QHash<QString, QList<IndexAlteration>> alteredIndexes;
    std::function<void(const IndexInfo& loaded, const IndexAlteration& alteration)> onAlterIndex;
    // The ghost row's entry; none: no ghost row.
    std::optional<PendingIndexEdit> pendingNewIndex;
    // Writes the entry back to its owner.
    std::function<void(const std::optional<PendingIndexEdit>& entry)> setPendingNewIndex;
    std::function<void(const PendingIndexEdit& entry)> onAddToBuffer;
    std::function<void()> onCancelPending;
    std::function<void()> onDoubleClickEmpty;
    std::function<void()> onUndo;
};

}  // namespace vorn
