#pragma once

#include "SSLMode.h"
#include "sql/SqlDialect.h"

#include <QList>
#include <QString>
#include <optional>

namespace vorn {

// The kind of database of a saved connection; it chooses the driver.
enum class DatabaseType { postgres,
                          mysql,
                          mariadb,
                          sqlite };

QString toString(DatabaseType type);
std::optional<DatabaseType> databaseTypeFromString(const QString& text);
QList<DatabaseType> allDatabaseTypes();
int defaultPort(DatabaseType type);
QList<SSLMode> supportedSSLModes(DatabaseType type);
// MariaDB speaks the MySQL dialect.
SqlDialect sqlDialect(DatabaseType type);

}  // namespace vorn
