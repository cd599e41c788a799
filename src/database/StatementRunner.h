#pragma once

#include "QueryResult.h"

#include <QCoroTask>
#include <QString>
#include <functional>

namespace vorn {

// Runs one statement on a connection, for example a driver's executeQuery or
// a session's wrapper around it. Fails with the driver's error.
using StatementRunner = std::function<QCoro::Task<QueryResult>(QString sql)>;

}  // namespace vorn
