#pragma once

#include <QString>
#include <optional>

namespace vorn {

// The default value of a column as MySQL's catalogue shows it: absent when
// there is none, a text default as the bare text, an expression as written.
class MySQLColumnDefault {
public:
    // MariaDB (since 10.2.7) writes COLUMN_DEFAULT as SQL: the word NULL for
    // a nullable column without a default, text defaults as quoted literals.
    static bool writesDefaultsAsSql(bool isMariaDB, unsigned long serverVersion);

    static std::optional<QString> fromCatalogue(const std::optional<QString>& columnDefault, bool writtenAsSql);

    // The text of a quoted literal as the catalogue writes it: doubled quotes
    // and backslash escapes, whatever the session's sql_mode.
    static QString unquoteLiteral(const QString& literal);
};

}  // namespace vorn
