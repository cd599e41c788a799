#pragma once

#include "database/QueryResult.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace vorn {

// What a query tab shows, kept by its window so the view can be rebuilt.
struct QueryTabState {
    QString queryText;
    std::optional<QueryResult> queryResult;
    bool isExecuting = false;
    std::optional<QString> errorMessage;
    // The SQL of every statement that ran successfully, in finishing order.
    QStringList queryHistory;
};

}  // namespace vorn
