#pragma once

#include "database/QueryResult.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace vorn {

// One result tab of a run: one statement, running until it ends with either
// a result or an error.
struct QueryTab {
    QUuid id = QUuid::createUuid();
    std::optional<QueryResult> result;
    std::optional<QString> error;
    bool isExecuting = true;
};

}  // namespace vorn
