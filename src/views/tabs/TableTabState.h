#pragma once

#include "views/tabs/TableBrowserViewMode.h"
#include "database/QueryResult.h"

#include <QString>
#include <optional>

namespace vorn {

// What a table tab shows, kept by its window so the view can be rebuilt. The
// three triggers are request counters: the window adds 1 to ask the tab to
// reload, commit or discard, and the tab answers every change.
struct TableTabState {
    std::optional<QueryResult> queryResult;
    bool isLoading = false;
    std::optional<QString> errorMessage;
    int currentPage = 0;
    std::optional<qint64> totalRowCount;
    bool hasLoaded = false;
    int refreshTrigger = 0;
    TableBrowserViewMode selectedView = TableBrowserViewMode::data;
    bool hasUnsavedEdits = false;
    int changeCount = 0;
    // A table counts as lacking a primary key only once its tab reports so.
    bool hasPrimaryKey = true;
    int commitTrigger = 0;
    int discardTrigger = 0;
};

}  // namespace vorn
