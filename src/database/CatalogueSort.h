#pragma once

#include "ColumnInfo.h"
#include "IndexInfo.h"

#include <QList>
#include <optional>

namespace vorn {

// The sort keys shared by every driver's column and index lists: a stable
// ascending sort, and descending as its exact reverse. Without a key the
// list is returned as read.
class CatalogueSort {
public:
    static QList<ColumnInfo> sortColumns(QList<ColumnInfo> columns, const std::optional<QString>& key, bool ascending);
    static QList<IndexInfo> sortIndexes(QList<IndexInfo> indexes, const std::optional<QString>& key, bool ascending);
};

}  // namespace vorn
