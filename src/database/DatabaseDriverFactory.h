#pragma once

#include "DatabaseDriver.h"
#include "DatabaseType.h"

#include <memory>

namespace vorn {

// Makes a new, unconnected driver for a kind of database; MariaDB is served
// by the MySQL driver.
class DatabaseDriverFactory {
public:
    static std::shared_ptr<DatabaseDriver> createDriver(DatabaseType type);
};

}  // namespace vorn
