/*
 * Covers how a column's type name leads to a field type and to a cell renderer, and how renderers
 * turn values into display text. detectFieldType() works from the name and optional enum labels
 * without a dialect, while DialectTables::valueRenderer() takes the dialect into account, so the
 * same name can be classified differently by the two. The formatting tests then use renderers
 * directly by kind, including the placeholders for null, empty and binary values.
 */
#include "database/ColumnInfo.h"
#include "database/DialectTables.h"
#include "database/ValueRenderer.h"
#include "support/TestEnvironment.h"

using namespace vorn;
using FieldKind = FieldType::Kind;
using RendererKind = ValueRenderer::Kind;

// Matching ignores case, but some names match by a part and others only whole. "numeric(10,2)" is
// still a decimal, whereas "timestamp(6)" and "datetime" are unknown although they contain a known
// name.
TEST(FieldTypeTest, KindFromTypeName)
{
    // The order of the tests matters where a name fits several of them: "int4[]" is a number, but
    // "text[]" is an array. "serial" and "bigserial" are numbers while "smallserial" is not
    // recognised, so a looser match on "serial" would break this table.
    const QList<std::pair<QString, FieldKind>> cases = {
        {QStringLiteral("bool"), FieldKind::boolean},
        {QStringLiteral("BOOLEAN"), FieldKind::boolean},
        {QStringLiteral("int4"), FieldKind::number},
        {QStringLiteral("bigint"), FieldKind::number},
        {QStringLiteral("serial"), FieldKind::number},
        {QStringLiteral("bigserial"), FieldKind::number},
        {QStringLiteral("interval"), FieldKind::number},  // contains "int"
        {QStringLiteral("point"), FieldKind::number},  // contains "int"
        {QStringLiteral("tinyint(1)"), FieldKind::number},
        {QStringLiteral("int4[]"), FieldKind::number},  // the "int" test comes before the array test
        {QStringLiteral("smallserial"), FieldKind::unknown},
        {QStringLiteral("float8"), FieldKind::decimal},
        {QStringLiteral("double precision"), FieldKind::decimal},
        {QStringLiteral("numeric(10,2)"), FieldKind::decimal},
        {QStringLiteral("DECIMAL"), FieldKind::decimal},
        {QStringLiteral("real"), FieldKind::decimal},
        {QStringLiteral("money"), FieldKind::decimal},
        {QStringLiteral("date"), FieldKind::date},
        {QStringLiteral("timestamp"), FieldKind::datetime},
        {QStringLiteral("TimestampTZ"), FieldKind::datetime},
        {QStringLiteral("timestamp(6)"), FieldKind::unknown},
        {QStringLiteral("datetime"), FieldKind::unknown},
        {QStringLiteral("time"), FieldKind::time},
        {QStringLiteral("timetz"), FieldKind::time},
        {QStringLiteral("uuid"), FieldKind::uuid},
        {QStringLiteral("json"), FieldKind::json},
        {QStringLiteral("jsonb"), FieldKind::json},
        {QStringLiteral("bytea"), FieldKind::binary},
        {QStringLiteral("varbinary(16)"), FieldKind::binary},
        {QStringLiteral("text[]"), FieldKind::array},  // the array test comes before the text test
        {QStringLiteral("VARCHAR(50)"), FieldKind::text},
        {QStringLiteral("character varying"), FieldKind::text},
        {QStringLiteral("name"), FieldKind::text},
        {QStringLiteral("geometry"), FieldKind::unknown},
        {QString(), FieldKind::unknown},
    };
    for (const auto& [typeName, expected] : cases)
        EXPECT_EQ(ColumnInfo::detectFieldType(typeName, std::nullopt).kind(), expected) << typeName.toStdString();
}

// Labels are looked at before the name, so even "integer" becomes an enum when it has some. An
// empty label list counts as no labels and falls back to the name, which is unknown for "mood".
TEST(FieldTypeTest, NonEmptyLabelsMakeAnEnumWhateverTheName)
{
    const QStringList labels = {QStringLiteral("happy"), QStringLiteral("sad")};
    const FieldType mood = ColumnInfo::detectFieldType(QStringLiteral("mood"), labels);
    EXPECT_EQ(mood.kind(), FieldKind::enumType);
    EXPECT_EQ(mood.enumValues(), labels);
    EXPECT_EQ(ColumnInfo::detectFieldType(QStringLiteral("integer"), labels).kind(), FieldKind::enumType);
    EXPECT_EQ(ColumnInfo::detectFieldType(QStringLiteral("mood"), QStringList()).kind(), FieldKind::unknown);

    EXPECT_EQ(mood, FieldType::enumeration(labels));
    // The labels take part in equality, including their order, so the same two labels reversed
    // give a different type.
    EXPECT_NE(mood, FieldType::enumeration({QStringLiteral("sad"), QStringLiteral("happy")}));
    EXPECT_NE(mood, FieldType(FieldKind::text));
}

// Each row gives one type name and the renderer expected in each dialect. A name that a dialect
// does not recognise falls back to the text renderer, as "geometry" does in all three.
TEST(ValueRendererTest, RendererPerColumnTypeAndDialect)
{
    struct Case {
        const char* typeName;
        RendererKind postgres;
        RendererKind mysql;
        RendererKind sqlite;
    };
    // SQLite matches whole names here: "INTEGER" is a number but "INTEGER(8)" is text, and "BLOB"
    // is binary but "mediumblob" is text. PostgreSQL and MySQL also match parts of some names,
    // which is why "int4[]" is a number there. Unlike detectFieldType(), the PostgreSQL and MySQL
    // renderers do treat "smallserial" as a number.
    const QList<Case> cases = {
        {"BOOLEAN", RendererKind::boolean, RendererKind::boolean, RendererKind::boolean},
        {"bool", RendererKind::boolean, RendererKind::boolean, RendererKind::boolean},
        {"int4", RendererKind::number, RendererKind::number, RendererKind::text},
        {"INTEGER", RendererKind::number, RendererKind::number, RendererKind::number},
        {"INTEGER(8)", RendererKind::number, RendererKind::number, RendererKind::text},
        {"smallserial", RendererKind::number, RendererKind::number, RendererKind::text},
        {"double", RendererKind::number, RendererKind::number, RendererKind::number},
        {"numeric(10,2)", RendererKind::number, RendererKind::number, RendererKind::text},
        {"real", RendererKind::number, RendererKind::text, RendererKind::number},
        {"money", RendererKind::number, RendererKind::text, RendererKind::text},
        {"date", RendererKind::date, RendererKind::date, RendererKind::date},
        {"timestamp", RendererKind::datetime, RendererKind::datetime, RendererKind::datetime},
        {"timestamptz", RendererKind::datetime, RendererKind::text, RendererKind::text},
        {"datetime", RendererKind::text, RendererKind::datetime, RendererKind::datetime},
        {"time", RendererKind::time, RendererKind::time, RendererKind::time},
        {"timetz", RendererKind::time, RendererKind::text, RendererKind::text},
        {"uuid", RendererKind::uuid, RendererKind::text, RendererKind::text},
        {"json", RendererKind::json, RendererKind::json, RendererKind::json},
        {"jsonb", RendererKind::json, RendererKind::text, RendererKind::text},
        {"bytea", RendererKind::binary, RendererKind::text, RendererKind::text},
        {"VARBINARY(16)", RendererKind::binary, RendererKind::binary, RendererKind::text},
        {"BLOB", RendererKind::text, RendererKind::binary, RendererKind::binary},
        {"mediumblob", RendererKind::text, RendererKind::binary, RendererKind::text},
        {"text[]", RendererKind::array, RendererKind::text, RendererKind::text},
        {"int4[]", RendererKind::number, RendererKind::number, RendererKind::text},
        {"vector", RendererKind::array, RendererKind::text, RendererKind::text},
        {"varchar(255)", RendererKind::text, RendererKind::text, RendererKind::text},
        {"geometry", RendererKind::text, RendererKind::text, RendererKind::text},
    };
    for (const Case& c : cases) {
        const QString typeName = QString::fromLatin1(c.typeName);
        EXPECT_EQ(DialectTables::valueRenderer(SqlDialect::postgres, typeName).kind(), c.postgres) << c.typeName;
        EXPECT_EQ(DialectTables::valueRenderer(SqlDialect::mysql, typeName).kind(), c.mysql) << c.typeName;
        EXPECT_EQ(DialectTables::valueRenderer(SqlDialect::sqlite, typeName).kind(), c.sqlite) << c.typeName;
    }
}

// An absent value shows as <NULL> whatever the kind, and the null kind shows <NULL> even when a
// value is present. A cell that really holds the text "<NULL>" is shown unchanged, so the two look
// the same on screen.
TEST(ValueRendererTest, FormatsCellsForDisplay)
{
    struct Case {
        RendererKind kind;
        std::optional<QString> value;
        QString expected;
    };
    // Booleans reduce t, 1 and true to "true" and f, 0 and false to "false" in any case; other
    // text is only lowercased, so "Yes" becomes "yes". An empty boolean stays empty instead of
    // showing <EMPTY>. Binary text is hidden only when it starts with a lowercase \x; "\X00ff"
    // passes through.
    const QList<Case> cases = {
        {RendererKind::text, std::nullopt, QStringLiteral("<NULL>")},
        {RendererKind::boolean, std::nullopt, QStringLiteral("<NULL>")},
        {RendererKind::binary, std::nullopt, QStringLiteral("<NULL>")},
        {RendererKind::null, QStringLiteral("anything"), QStringLiteral("<NULL>")},
        {RendererKind::text, QString(), QStringLiteral("<EMPTY>")},
        {RendererKind::json, QString(), QStringLiteral("<EMPTY>")},
        {RendererKind::text, QStringLiteral(" "), QStringLiteral(" ")},
        {RendererKind::text, QStringLiteral("<NULL>"), QStringLiteral("<NULL>")},
        {RendererKind::number, QStringLiteral("42"), QStringLiteral("42")},
        {RendererKind::uuid, QStringLiteral("A0EEBC99"), QStringLiteral("A0EEBC99")},
        {RendererKind::boolean, QString(), QString()},
        {RendererKind::boolean, QStringLiteral("TRUE"), QStringLiteral("true")},
        {RendererKind::boolean, QStringLiteral("t"), QStringLiteral("true")},
        {RendererKind::boolean, QStringLiteral("1"), QStringLiteral("true")},
        {RendererKind::boolean, QStringLiteral("F"), QStringLiteral("false")},
        {RendererKind::boolean, QStringLiteral("0"), QStringLiteral("false")},
        {RendererKind::boolean, QStringLiteral("False"), QStringLiteral("false")},
        {RendererKind::boolean, QStringLiteral("Yes"), QStringLiteral("yes")},
        {RendererKind::boolean, QStringLiteral("2"), QStringLiteral("2")},
        {RendererKind::binary, QString(), QStringLiteral("<EMPTY>")},
        {RendererKind::binary, QStringLiteral("\\x00ff"), QStringLiteral("<binary>")},
        {RendererKind::binary, QStringLiteral("\\X00ff"), QStringLiteral("\\X00ff")},
        {RendererKind::binary, QStringLiteral("abc"), QStringLiteral("abc")},
    };
    for (const Case& c : cases) {
        const ValueRenderer renderer(c.kind);
        // The view borrows the string stored in the case, which outlives the call. A default
        // QString gives an engaged optional holding an empty view, so it counts as empty and not
        // as null.
        const std::optional<QStringView> value = c.value ? std::optional<QStringView>(*c.value) : std::nullopt;
        // The failure message tests the optional before dereferencing it and prints "(absent)" for
        // a missing value, so it can be told from an empty one.
        EXPECT_EQ(renderer.format(value), c.expected)
            << int(c.kind) << " " << (c.value ? c.value->toStdString() : std::string("(absent)"));
    }
}

// formatBytes() needs only the size of a buffer: zero gives <EMPTY>, and other sizes are printed
// as plain byte counts without units or digit grouping, as 1048576 shows.
TEST(ValueRendererTest, ByteBuffersAndCustomRenderers)
{
    EXPECT_EQ(ValueRenderer::formatBytes(0), QStringLiteral("<EMPTY>"));
    EXPECT_EQ(ValueRenderer::formatBytes(3), QStringLiteral("<binary: 3 bytes>"));
    EXPECT_EQ(ValueRenderer::formatBytes(16), QStringLiteral("<binary: 16 bytes>"));
    EXPECT_EQ(ValueRenderer::formatBytes(1048576), QStringLiteral("<binary: 1048576 bytes>"));

    // A custom renderer wraps a function from the cell's text to its display text.
    const ValueRenderer shout = ValueRenderer::custom([](QStringView v) { return v.toString().toUpper(); });
    EXPECT_EQ(shout.format(u"abc"), QStringLiteral("ABC"));
    // The function takes a plain view and cannot express null, so the placeholder is produced
    // without its help.
    EXPECT_EQ(shout.format(std::nullopt), QStringLiteral("<NULL>"));
}
