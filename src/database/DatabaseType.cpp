/*
 * Maps each database type to its display name, default port, SSL modes and SQL dialect. The
 * switches have no default label, so a compiler that warns about unhandled enumerators can point
 * out a new type. The returns after them cover values outside the enumeration.
 */
#include "DatabaseType.h"

namespace vorn {

// These texts are also the keys that databaseTypeFromString() matches, so changing one changes
// which strings can be read back.
QString toString(DatabaseType type)
{
    switch (type) {
    case DatabaseType::postgres: return QStringLiteral("PostgreSQL");
    case DatabaseType::mysql: return QStringLiteral("MySQL");
    case DatabaseType::mariadb: return QStringLiteral("MariaDB");
    case DatabaseType::sqlite: return QStringLiteral("SQLite");
    }
    return {};
}

// Compares exactly, case included: "SQLite" gives sqlite, while "sqlite" gives nullopt.
std::optional<DatabaseType> databaseTypeFromString(const QString& text)
{
    for (DatabaseType type : allDatabaseTypes()) {
        if (toString(type) == text)
            return type;
    }
    return std::nullopt;
}

// A type left out here cannot be found by databaseTypeFromString().
QList<DatabaseType> allDatabaseTypes()
{
    return {DatabaseType::postgres, DatabaseType::mysql, DatabaseType::mariadb, DatabaseType::sqlite};
}

int defaultPort(DatabaseType type)
{
    switch (type) {
    case DatabaseType::postgres: return 5432;
    case DatabaseType::mysql:
    case DatabaseType::mariadb: return 3306;
    // SQLite opens a file rather than a network port, so 0 means no port.
    case DatabaseType::sqlite: return 0;
    }
    return 0;
}

QList<SSLMode> supportedSSLModes(DatabaseType type)
{
    switch (type) {
    case DatabaseType::postgres: return {SSLMode::disable, SSLMode::prefer, SSLMode::require};
    case DatabaseType::mysql:
    case DatabaseType::mariadb: return {SSLMode::disable, SSLMode::require};
    case DatabaseType::sqlite: return {};
    }
    return {};
}

SqlDialect sqlDialect(DatabaseType type)
{
    switch (type) {
    case DatabaseType::postgres:
        return SqlDialect::postgres;
    case DatabaseType::mysql:
    case DatabaseType::mariadb:
        return SqlDialect::mysql;
    case DatabaseType::sqlite:
        return SqlDialect::sqlite;
    }
    return SqlDialect::postgres;
}

}  // namespace vorn
