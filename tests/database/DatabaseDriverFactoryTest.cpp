/*
 * Checks that the factory picks the driver class by database type and hands out a separate,
 * unconnected driver on each call.
 */
#include "database/DatabaseDriverFactory.h"
#include "database/drivers/MySQL.h"
#include "database/drivers/PostgreSQL.h"
#include "database/drivers/SQLite.h"

#include <gtest/gtest.h>

using namespace vorn;

TEST(DatabaseDriverFactory, MakesANewUnconnectedDriverOfTheRightKindEveryCall)
{
    EXPECT_NE(std::dynamic_pointer_cast<PostgreSQL>(DatabaseDriverFactory::createDriver(DatabaseType::postgres)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<MySQL>(DatabaseDriverFactory::createDriver(DatabaseType::mysql)), nullptr);
    // MariaDB has no driver class of its own here; it shares the one for MySQL.
    EXPECT_NE(std::dynamic_pointer_cast<MySQL>(DatabaseDriverFactory::createDriver(DatabaseType::mariadb)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<SQLite>(DatabaseDriverFactory::createDriver(DatabaseType::sqlite)), nullptr);

    const auto first = DatabaseDriverFactory::createDriver(DatabaseType::sqlite);
    const auto second = DatabaseDriverFactory::createDriver(DatabaseType::sqlite);
    // Compares the pointers, so a cached or shared driver would fail.
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->isConnected());
}
