#pragma once

namespace vorn {

// The SQL dialect a driver speaks: it selects quoting, literal escaping and
// the driver's constant tables. MariaDB speaks the MySQL dialect.
enum class SqlDialect { postgres, mysql, sqlite };

}  // namespace vorn
