#pragma once

namespace vorn {

// The SQL dialect a driver speaks: it selects quoting, literal escaping and
// the driver's constant tables. MariaDB speaks the MySQL dialect.
enum class SqlDialect { postgres,
                        mysql,
                        sqlite };

// How the server reads a backslash between single quotes at this moment: as
// an ordinary character (the SQL standard: PostgreSQL with
// standard_conforming_strings on, MySQL in NO_BACKSLASH_ESCAPES mode, SQLite)
// or as the start of an escape (MySQL's default, PostgreSQL with
// standard_conforming_strings off). A session setting can change it.
enum class LiteralBackslashes { plain,
                                escape };

// What a server of the dialect does with its default settings.
constexpr LiteralBackslashes defaultLiteralBackslashes(SqlDialect dialect)
{
    return dialect == SqlDialect::mysql ? LiteralBackslashes::escape : LiteralBackslashes::plain;
}

}  // namespace vorn
