/*
 * Turns a database type into a separate driver object, handed out as the shared interface.
 */
#include "DatabaseDriverFactory.h"

#include "drivers/MySQL.h"
#include "drivers/PostgreSQL.h"
#include "drivers/SQLite.h"

namespace vorn {

std::shared_ptr<DatabaseDriver> DatabaseDriverFactory::createDriver(DatabaseType type)
{
    switch (type) {
    case DatabaseType::postgres: return std::make_shared<PostgreSQL>();
    case DatabaseType::mysql:
    case DatabaseType::mariadb: return std::make_shared<MySQL>();
    case DatabaseType::sqlite: return std::make_shared<SQLite>();
    }
    // Reached only by a value outside the listed types, which is undefined behaviour.
    Q_UNREACHABLE();
}

}  // namespace vorn
