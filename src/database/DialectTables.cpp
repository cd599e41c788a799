/*
 * Answers per-dialect questions from fixed tables: feature mask, value renderer, completion words,
 * data types, index algorithms and filter words. Each public method switches on the dialect and
 * hands the work to a private helper or returns a literal. The word lists are function-local
 * statics, built on first use and then shared for the life of the process. Nothing here depends on
 * a connection or on a server's version. A new dialect needs a case in every switch, because the
 * end of each is marked unreachable.
 */
#include "DialectTables.h"

#include <initializer_list>

namespace vorn {

namespace {

using Kind = ValueRenderer::Kind;

// Whole-name comparison that respects case. The names are lower case, so it relies on
// valueRenderer() having lowered the type name first.
bool isOneOf(const QString& t, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (t == QLatin1String(name))
            return true;
    }
    return false;
}

// Substring test, which lets a type match with its length or modifiers attached: "numeric(10,2)"
// contains "numeric". Short parts match widely, so check a new one against the dialect's other
// type names.
bool containsAny(const QString& t, std::initializer_list<const char*> parts)
{
    for (const char* part : parts) {
        if (t.contains(QLatin1String(part)))
            return true;
    }
    return false;
}

// Tests run from top to bottom and the first match wins, so moving a line can change the result
// for names that fit several tests. A name that fits none, such as "varchar", is shown as text.
Kind postgresRendererKind(const QString& t)
{
    if (isOneOf(t, {"bool", "boolean"})) return Kind::boolean;
    // The substring part accepts the short and long spellings alike: "int8", "bigint", "float4"
    // and "double precision" all become numbers. The serial names contain none of these parts and
    // so are listed whole.
    if (containsAny(t, {"int", "float", "double"}) || isOneOf(t, {"serial", "bigserial", "smallserial"})) return Kind::number;
    // A precision may follow numeric and decimal, hence the substring test; real and money must
    // match whole.
    if (containsAny(t, {"numeric", "decimal"}) || isOneOf(t, {"real", "money"})) return Kind::number;
    // Compared whole, so that only the plain date type lands here and timestamps go on to the next
    // test.
    if (t == QLatin1String("date")) return Kind::date;
    if (isOneOf(t, {"timestamp", "timestamptz"})) return Kind::datetime;
    if (isOneOf(t, {"time", "timetz"})) return Kind::time;
    if (t == QLatin1String("uuid")) return Kind::uuid;
    if (isOneOf(t, {"json", "jsonb"})) return Kind::json;
    if (t == QLatin1String("bytea") || t.contains(QLatin1String("binary"))) return Kind::binary;
    // "text[]" passes all earlier tests and is caught here by its suffix.
    if (t.endsWith(QLatin1String("[]")) || t == QLatin1String("vector")) return Kind::array;
    return Kind::text;
}

// Works like the PostgreSQL version, with the first match winning and text as the fallback, but
// leans more on substrings because MySQL type names often carry a display width or attributes:
// "bigint(20) unsigned" still contains "int" and is a number.
Kind mysqlRendererKind(const QString& t)
{
    if (isOneOf(t, {"bool", "boolean"})) return Kind::boolean;
    if (containsAny(t, {"int", "serial", "float", "double", "decimal", "numeric"})) return Kind::number;
    // Must stay an exact comparison: a substring test for "date" would also catch "datetime" and
    // drop its time part from the choice of renderer.
    if (t == QLatin1String("date")) return Kind::date;
    if (isOneOf(t, {"datetime", "timestamp"})) return Kind::datetime;
    if (t == QLatin1String("time")) return Kind::time;
    if (t == QLatin1String("json")) return Kind::json;
    // Covers the whole family by substring: "tinyblob" and "longblob" through "blob",
    // "varbinary(16)" through "binary".
    if (containsAny(t, {"blob", "binary"})) return Kind::binary;
    return Kind::text;
}

// SQLite matches whole type names only: INTEGER(8) is text.
Kind sqliteRendererKind(const QString& t)
{
    // The name sets of this function do not overlap, so the order of its tests does not affect the
    // result.
    if (isOneOf(t, {"boolean", "bool"})) return Kind::boolean;
    if (isOneOf(t, {"integer", "int", "tinyint", "smallint", "mediumint", "bigint", "real", "double", "float", "numeric", "decimal"}))
        return Kind::number;
    if (t == QLatin1String("date")) return Kind::date;
    if (isOneOf(t, {"datetime", "timestamp"})) return Kind::datetime;
    if (t == QLatin1String("time")) return Kind::time;
    if (t == QLatin1String("blob")) return Kind::binary;
    if (t == QLatin1String("json")) return Kind::json;
    // Also the result for an empty type name, since no test above matches it.
    return Kind::text;
}

// Repeated entries are kept: the lists are handed out exactly as they are.
const QStringList& postgresKeywords()
{
    // Initialised once, on the first call, and C++ makes that initialisation safe when several
    // threads arrive together. ON, CASCADE, IF and EXISTS occur twice, so a consumer that needs
    // unique words has to remove duplicates itself.
    static const QStringList list = {
        "SELECT", "FROM", "WHERE", "INSERT", "UPDATE", "DELETE", "CREATE", "DROP", "ALTER", "TABLE", "INDEX", "VIEW",
        "JOIN", "LEFT", "RIGHT", "INNER", "OUTER", "FULL", "CROSS", "ON", "USING", "AND", "OR", "NOT", "IN", "EXISTS",
        "LIKE", "ILIKE", "BETWEEN", "IS", "NULL", "AS", "ORDER", "BY", "GROUP", "HAVING", "LIMIT", "OFFSET", "UNION",
        "INTERSECT", "EXCEPT", "ALL", "DISTINCT", "COUNT", "SUM", "AVG", "MIN", "MAX", "CASE", "WHEN", "THEN", "ELSE",
        "END", "IF", "PRIMARY", "KEY", "FOREIGN", "REFERENCES", "CASCADE", "RESTRICT", "SET", "VALUES", "INTO", "DEFAULT",
        "CONSTRAINT", "UNIQUE", "CHECK", "WITH", "RECURSIVE", "OVER", "PARTITION", "WINDOW", "ROWS", "RANGE", "RETURNING",
        "CONFLICT", "DO", "NOTHING", "ON", "DUPLICATE", "BEGIN", "COMMIT", "ROLLBACK", "TRANSACTION", "SAVEPOINT",
        "GRANT", "REVOKE", "PRIVILEGES", "TO", "PUBLIC", "ANALYZE", "VACUUM", "EXPLAIN", "PERFORM", "EXECUTE", "PREPARE",
        "DEALLOCATE", "DECLARE", "FETCH", "CLOSE", "CURSOR", "TRIGGER", "FUNCTION", "PROCEDURE", "RETURNS", "LANGUAGE",
        "VOLATILE", "STABLE", "IMMUTABLE", "STRICT", "SECURITY", "DEFINER", "INVOKER", "FOR", "EACH", "ROW", "STATEMENT",
        "BEFORE", "AFTER", "INSTEAD", "MATERIALIZED", "REFRESH", "CONCURRENTLY", "SCHEMA", "DATABASE", "ROLE", "USER",
        "TABLESPACE", "SEQUENCE", "OWNED", "CYCLE", "INCREMENT", "MINVALUE", "MAXVALUE", "START", "EXTENSION", "CASCADE",
        "IF", "EXISTS", "TEMP", "TEMPORARY", "ASC", "DESC", "NULLS", "FIRST", "LAST", "LATERAL", "ONLY"};
    return list;
}

const QStringList& mysqlKeywords()
{
    // Leaves out words found in the PostgreSQL list such as ILIKE, RETURNING, INTERSECT and
    // EXCEPT, so the lists cannot stand in for one another.
    static const QStringList list = {
        "SELECT", "FROM", "WHERE", "INSERT", "UPDATE", "DELETE", "CREATE", "DROP", "ALTER", "TABLE", "INDEX", "VIEW",
        "JOIN", "LEFT", "RIGHT", "INNER", "OUTER", "FULL", "CROSS", "ON", "USING", "AND", "OR", "NOT", "IN", "EXISTS",
        "LIKE", "BETWEEN", "IS", "NULL", "AS", "ORDER", "BY", "GROUP", "HAVING", "LIMIT", "OFFSET", "UNION", "ALL",
        "DISTINCT", "COUNT", "SUM", "AVG", "MIN", "MAX", "CASE", "WHEN", "THEN", "ELSE", "END", "IF", "PRIMARY", "KEY",
        "FOREIGN", "REFERENCES", "CASCADE", "RESTRICT", "SET", "VALUES", "INTO", "DEFAULT", "CONSTRAINT", "UNIQUE",
        "CHECK", "WITH", "RECURSIVE", "OVER", "PARTITION", "WINDOW", "ROWS", "RANGE", "BEGIN", "COMMIT", "ROLLBACK",
        "TRANSACTION", "SAVEPOINT", "GRANT", "REVOKE", "PRIVILEGES", "TO"};
    return list;
}

const QStringList& sqliteKeywords()
{
    static const QStringList list = {
        "SELECT", "FROM", "WHERE", "INSERT", "UPDATE", "DELETE", "CREATE", "DROP", "ALTER", "TABLE", "INDEX", "VIEW",
        "JOIN", "LEFT", "RIGHT", "INNER", "OUTER", "FULL", "CROSS", "ON", "USING", "AND", "OR", "NOT", "IN", "EXISTS",
        "LIKE", "GLOB", "BETWEEN", "IS", "NULL", "AS", "ORDER", "BY", "GROUP", "HAVING", "LIMIT", "OFFSET", "UNION",
        "INTERSECT", "EXCEPT", "ALL", "DISTINCT", "COUNT", "SUM", "AVG", "MIN", "MAX", "CASE", "WHEN", "THEN", "ELSE",
        "END", "IF", "PRIMARY", "KEY", "FOREIGN", "REFERENCES", "CASCADE", "RESTRICT", "SET", "VALUES", "INTO", "DEFAULT",
        "CONSTRAINT", "UNIQUE", "CHECK", "WITH", "RECURSIVE", "OVER", "PARTITION", "WINDOW", "ROWS", "RANGE", "BEGIN",
        "COMMIT", "ROLLBACK", "TRANSACTION", "SAVEPOINT", "ATTACH", "DETACH", "VACUUM", "ANALYZE", "EXPLAIN", "PRAGMA",
        "AUTOINCREMENT", "COLLATE", "ASC", "DESC"};
    return list;
}

const QStringList& postgresFunctions()
{
    // Bare names without parentheses. Entries such as CURRENT_DATE are written in SQL without an
    // argument list, so a consumer cannot simply add "(" to every entry. COUNT, SUM, AVG, MIN and
    // MAX, as well as LEFT and RIGHT, are in the keyword list too, and joining both lists yields
    // them twice.
    static const QStringList list = {
        "COUNT", "SUM", "AVG", "MIN", "MAX", "ARRAY_AGG", "STRING_AGG", "JSON_AGG", "JSONB_AGG", "JSON_OBJECT_AGG",
        "JSONB_OBJECT_AGG", "BOOL_AND", "BOOL_OR", "BIT_AND", "BIT_OR", "EVERY", "STDDEV", "VARIANCE", "CONCAT",
        "CONCAT_WS", "SUBSTRING", "SUBSTR", "LENGTH", "CHAR_LENGTH", "UPPER", "LOWER", "INITCAP", "TRIM", "LTRIM",
        "RTRIM", "REPLACE", "SPLIT_PART", "REGEXP_REPLACE", "REGEXP_MATCH", "POSITION", "STRPOS", "LEFT", "RIGHT",
        "REPEAT", "REVERSE", "FORMAT", "QUOTE_IDENT", "QUOTE_LITERAL", "QUOTE_NULLABLE", "ABS", "CEIL", "CEILING",
        "FLOOR", "ROUND", "TRUNC", "MOD", "POWER", "SQRT", "EXP", "LN", "LOG", "LOG10", "SIGN", "RANDOM", "SETSEED", "PI",
        "SIN", "COS", "TAN", "ASIN", "ACOS", "ATAN", "ATAN2", "DEGREES", "RADIANS", "NOW", "CURRENT_DATE", "CURRENT_TIME",
        "CURRENT_TIMESTAMP", "DATE", "TIME", "TIMESTAMP", "TIMESTAMPTZ", "TIMETZ", "DATE_TRUNC", "DATE_PART", "EXTRACT",
        "AGE", "TO_CHAR", "TO_DATE", "TO_TIMESTAMP", "INTERVAL", "MAKE_DATE", "MAKE_TIME", "MAKE_TIMESTAMP",
        "MAKE_TIMESTAMPTZ", "MAKE_INTERVAL", "CAST", "CONVERT", "TO_NUMBER", "TO_HEX", "COALESCE", "NULLIF", "GREATEST",
        "LEAST", "JSON_BUILD_ARRAY", "JSON_BUILD_OBJECT", "JSONB_BUILD_ARRAY", "JSONB_BUILD_OBJECT", "JSON_ARRAY_LENGTH",
        "JSONB_ARRAY_LENGTH", "JSON_EXTRACT_PATH", "JSONB_EXTRACT_PATH", "JSON_EXTRACT_PATH_TEXT",
        "JSONB_EXTRACT_PATH_TEXT", "JSON_POPULATE_RECORD", "JSONB_POPULATE_RECORD", "JSON_TO_RECORD", "JSONB_TO_RECORD",
        "JSON_STRIP_NULLS", "JSONB_STRIP_NULLS", "JSONB_SET", "JSONB_INSERT", "JSONB_PRETTY", "ARRAY_LENGTH",
        "ARRAY_DIMS", "ARRAY_LOWER", "ARRAY_UPPER", "ARRAY_APPEND", "ARRAY_PREPEND", "ARRAY_CAT", "ARRAY_TO_STRING",
        "STRING_TO_ARRAY", "UNNEST", "CARDINALITY", "ROW_NUMBER", "RANK", "DENSE_RANK", "PERCENT_RANK", "CUME_DIST",
        "NTILE", "LAG", "LEAD", "FIRST_VALUE", "LAST_VALUE", "NTH_VALUE", "VERSION", "CURRENT_USER", "CURRENT_ROLE",
        "SESSION_USER", "CURRENT_CATALOG", "CURRENT_SCHEMA", "PG_BACKEND_PID", "PG_POSTMASTER_START_TIME",
        "PG_CONF_LOAD_TIME", "PG_IS_IN_RECOVERY", "PG_TYPEOF", "PG_COLUMN_SIZE", "PG_TABLE_SIZE", "PG_INDEXES_SIZE",
        "PG_TOTAL_RELATION_SIZE", "PG_SIZE_PRETTY", "TO_TSVECTOR", "TO_TSQUERY", "PLAINTO_TSQUERY", "PHRASETO_TSQUERY",
        "WEBSEARCH_TO_TSQUERY", "TS_RANK", "TS_RANK_CD", "TS_HEADLINE", "GEN_RANDOM_UUID", "UUID_GENERATE_V4", "MD5",
        "ENCODE", "DECODE", "PG_SLEEP"};
    return list;
}

const QStringList& mysqlFunctions()
{
    // IF, LEFT and RIGHT stand here as functions and in mysqlKeywords() as keywords, so a word
    // alone does not tell which of the two is meant.
    static const QStringList list = {
        "COUNT", "SUM", "AVG", "MIN", "MAX", "GROUP_CONCAT", "CONCAT", "CONCAT_WS", "SUBSTRING", "SUBSTR", "LENGTH",
        "CHAR_LENGTH", "UPPER", "LOWER", "TRIM", "LTRIM", "RTRIM", "REPLACE", "POSITION", "LEFT", "RIGHT", "REPEAT",
        "REVERSE", "ABS", "CEIL", "CEILING", "FLOOR", "ROUND", "TRUNCATE", "MOD", "POWER", "SQRT", "EXP", "LN", "LOG",
        "LOG10", "NOW", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "DATE", "TIME", "TIMESTAMP", "DATE_FORMAT",
        "STR_TO_DATE", "CAST", "CONVERT", "COALESCE", "NULLIF", "GREATEST", "LEAST", "IF", "IFNULL"};
    return list;
}

const QStringList& sqliteFunctions()
{
    // ABS is listed twice, and the list is returned with both entries.
    static const QStringList list = {
        "COUNT", "SUM", "AVG", "MIN", "MAX", "GROUP_CONCAT", "TOTAL", "ABS", "COALESCE", "IFNULL", "NULLIF", "LENGTH",
        "SUBSTR", "TRIM", "LTRIM", "RTRIM", "UPPER", "LOWER", "REPLACE", "INSTR", "PRINTF", "ROUND", "RANDOM", "ABS",
        "DATE", "TIME", "DATETIME", "JULIANDAY", "STRFTIME", "CAST", "TYPEOF", "HEX", "UNHEX", "QUOTE", "SOUNDEX",
        "UNICODE", "LAST_INSERT_ROWID", "CHANGES", "TOTAL_CHANGES"};
    return list;
}

const QStringList& postgresDataTypes()
{
    // Uses PostgreSQL's short internal spellings, such as int8 for bigint and float8 for double
    // precision. The names are lower case, unlike the keyword and function lists.
    static const QStringList list = {
        "int8", "int4", "int2", "decimal", "float4", "float8", "serial2", "serial4", "serial8", "money", "varchar",
        "char", "text", "bytea", "timestamp", "timestamptz", "date", "time", "timetz", "interval", "bool", "uuid", "json",
        "jsonb"};
    return list;
}

const QStringList& mysqlDataTypes()
{
    // Plain names without lengths: a type that needs one, such as varchar, must have it added by
    // whoever builds the column definition.
    static const QStringList list = {
        "tinyint", "smallint", "mediumint", "int", "integer", "bigint", "decimal", "numeric", "float", "double", "bit",
        "char", "varchar", "binary", "varbinary", "tinyblob", "blob", "mediumblob", "longblob", "tinytext", "text",
        "mediumtext", "longtext", "enum", "set", "date", "time", "datetime", "timestamp", "year", "json", "geometry",
        "point", "linestring", "polygon"};
    return list;
}

const QStringList& sqliteDataTypes()
{
    // These are SQLite's five storage classes, not the many declared names that
    // sqliteRendererKind() recognises, such as "bigint" or "datetime".
    static const QStringList list = {
        "integer", "real", "text", "blob", "null"};
    return list;
}

const QStringList& postgresFilterKeywords()
{
    // Unlike the keyword lists, entries may be symbols or several words, for example "~*" or "IS
    // NOT NULL", so they must be treated as whole phrases and not split at spaces.
    static const QStringList list = {
        "AND", "OR", "NOT", "IS NULL", "IS NOT NULL", "LIKE", "ILIKE", "NOT LIKE", "NOT ILIKE", "IN", "NOT IN", "BETWEEN",
        "NOT BETWEEN", "=", "!=", "<>", "<", ">", "<=", ">=", "ANY", "ALL", "EXISTS", "NOT EXISTS", "SIMILAR TO", "~",
        "~*", "!~", "!~*"};
    return list;
}

const QStringList& mysqlFilterKeywords()
{
    // "<=>" is MySQL's equality that also treats two NULLs as equal; it is in this dialect's list
    // only.
    static const QStringList list = {
        "AND", "OR", "NOT", "XOR", "IS NULL", "IS NOT NULL", "LIKE", "NOT LIKE", "IN", "NOT IN", "BETWEEN", "NOT BETWEEN",
        "=", "!=", "<>", "<", ">", "<=", ">=", "<=>", "REGEXP", "NOT REGEXP", "RLIKE", "ANY", "ALL", "EXISTS",
        "NOT EXISTS", "SOUNDS LIKE"};
    return list;
}

const QStringList& sqliteFilterKeywords()
{
    // Has no ANY, ALL or ILIKE; GLOB and MATCH appear in this list alone of the three.
    static const QStringList list = {
        "AND", "OR", "NOT", "IS NULL", "IS NOT NULL", "LIKE", "NOT LIKE", "GLOB", "NOT GLOB", "IN", "NOT IN", "BETWEEN",
        "NOT BETWEEN", "=", "!=", "<>", "<", ">", "<=", ">=", "EXISTS", "NOT EXISTS", "MATCH", "REGEXP"};
    return list;
}

}  // namespace

// Each mask is the OR of DatabaseFeatures bits written as one number. The numbers depend on the
// bit positions, so renumbering a flag there silently changes what these masks grant, and a new
// flag must be added to each dialect that should have it.
DatabaseFeatures DialectTables::supportedFeatures(SqlDialect dialect)
{
    switch (dialect) {
    case SqlDialect::postgres:
        // Sets the lowest 33 bits, which include every bit set in the two other masks. Bit 32 is
        // in use, so the flags need storage wider than 32 bits.
        return DatabaseFeatures(0x1FFFFFFFF);
    case SqlDialect::mysql:
        return DatabaseFeatures(0x1EF56DFFC);
    case SqlDialect::sqlite:
        return DatabaseFeatures(0x3469FF8);
    }
    // Reaching this is undefined behaviour, not a fallback: the caller must pass one of the three
    // dialects, never a number cast unchecked. The same holds for the other switches in this
    // class.
    Q_UNREACHABLE();
}

ValueRenderer DialectTables::valueRenderer(SqlDialect dialect, const QString& typeName)
{
    // The helpers compare with lower-case names, so "JSONB" and "jsonb" must become equal here.
    // Spaces and modifiers are kept, so "INTEGER(8)" arrives as "integer(8)".
    const QString t = typeName.toLower();
    switch (dialect) {
    case SqlDialect::postgres:
        // The helper yields a Kind, which converts to a ValueRenderer on return.
        return postgresRendererKind(t);
    case SqlDialect::mysql:
        return mysqlRendererKind(t);
    case SqlDialect::sqlite:
        return sqliteRendererKind(t);
    }
    Q_UNREACHABLE();
}

// Returns by value although the helper gives a reference. QStringList is implicitly shared, so
// this costs little, and a caller that changes its list detaches from the static one and leaves it
// intact.
QStringList DialectTables::sqlKeywords(SqlDialect dialect)
{
    switch (dialect) {
    case SqlDialect::postgres:
        return postgresKeywords();
    case SqlDialect::mysql:
        return mysqlKeywords();
    case SqlDialect::sqlite:
        return sqliteKeywords();
    }
    Q_UNREACHABLE();
}

QStringList DialectTables::sqlFunctions(SqlDialect dialect)
{
    switch (dialect) {
    case SqlDialect::postgres:
        return postgresFunctions();
    case SqlDialect::mysql:
        return mysqlFunctions();
    case SqlDialect::sqlite:
        return sqliteFunctions();
    }
    Q_UNREACHABLE();
}

QStringList DialectTables::dataTypes(SqlDialect dialect)
{
    switch (dialect) {
    case SqlDialect::postgres:
        return postgresDataTypes();
    case SqlDialect::mysql:
        return mysqlDataTypes();
    case SqlDialect::sqlite:
        return sqliteDataTypes();
    }
    Q_UNREACHABLE();
}

// The lists are short and built anew on each call instead of being kept in statics. Names are
// lower case, and btree comes first for every dialect.
QStringList DialectTables::indexAlgorithms(SqlDialect dialect)
{
    switch (dialect) {
    case SqlDialect::postgres:
        return {QStringLiteral("btree"), QStringLiteral("hash"), QStringLiteral("gist"), QStringLiteral("spgist"),
                QStringLiteral("gin"), QStringLiteral("brin")};
    case SqlDialect::mysql:
        return {QStringLiteral("btree"), QStringLiteral("hash")};
    case SqlDialect::sqlite:
        return {QStringLiteral("btree")};
    }
    Q_UNREACHABLE();
}

// These are the words for a filter expression, separate from sqlKeywords(), which holds single
// words for whole statements.
QStringList DialectTables::whereClauseKeywords(SqlDialect dialect)
{
    switch (dialect) {
    case SqlDialect::postgres:
        return postgresFilterKeywords();
    case SqlDialect::mysql:
        return mysqlFilterKeywords();
    case SqlDialect::sqlite:
        return sqliteFilterKeywords();
    }
    Q_UNREACHABLE();
}

}  // namespace vorn
