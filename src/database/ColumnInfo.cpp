/*
 * Maps a type name to a field kind through a chain of tests in which the first match wins, so the
 * order of the lines is part of the result.
 */
#include "ColumnInfo.h"

namespace vorn {

FieldType ColumnInfo::detectFieldType(const QString& typeName, const std::optional<QStringList>& enumValues)
{
    using Kind = FieldType::Kind;
    // Labels outrank the name; an empty list counts as none.
    if (enumValues && !enumValues->isEmpty())
        return FieldType::enumeration(*enumValues);

    // Every test below compares with lower-case text, so the name is lowered once here.
    const QString t = typeName.toLower();
    auto is = [&t](std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (t == QLatin1String(name))
                return true;
        }
        return false;
    };
    auto contains = [&t](std::initializer_list<const char*> parts) {
        for (const char* part : parts) {
            if (t.contains(QLatin1String(part)))
                return true;
        }
        return false;
    };

    if (is({"bool", "boolean"})) return Kind::boolean;
    // A part match takes in names such as "bigint" and "smallint".
    if (contains({"int"}) || is({"serial", "bigserial"})) return Kind::number;
    if (contains({"float", "double"})) return Kind::decimal;
    if (contains({"numeric", "decimal"}) || is({"real", "money"})) return Kind::decimal;
    if (is({"date"})) return Kind::date;
    if (is({"timestamp", "timestamptz"})) return Kind::datetime;
    if (is({"time", "timetz"})) return Kind::time;
    if (is({"uuid"})) return Kind::uuid;
    if (is({"json", "jsonb"})) return Kind::json;
    if (is({"bytea"}) || contains({"binary"})) return Kind::binary;
    // Has to come before the text test: "text[]" contains "text" and would otherwise be taken for
    // plain text.
    if (t.endsWith(QLatin1String("[]"))) return Kind::array;
    if (contains({"char", "text", "varchar"}) || is({"name"})) return Kind::text;
    return Kind::unknown;
}

}  // namespace vorn
