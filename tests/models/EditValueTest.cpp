/*
 * Checks how EditValue turns text into typed values, writes them back for display, and compares
 * and hashes them. Text reaches a value by two paths with different rules: typed input recognises
 * keywords and is trimmed, while loaded cells are taken literally. Decimals get a test of their
 * own because they have to stay exact beyond the range of binary floating point. Most tests run
 * over tables of input and expected result, so a new rule is usually one more row.
 */
#include "models/EditValue.h"

#include "support/TestEnvironment.h"

#include <QSet>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace vorn {

// GoogleTest finds this printer through the namespace of EditValue, so it has to stay outside the
// unnamed namespace. The kind is printed as well because different values can share a display
// text, such as the integer 1 and the JSON 1.
void PrintTo(const EditValue& value, std::ostream* out)
{
    *out << "kind " << int(value.kind()) << " " << value.displayValue().toStdString();
}

namespace {

// The text has to be a valid decimal, as the optional is dereferenced without a check. Refused
// texts are tested through EditValue::decimal directly.
EditValue decimal(const char* text)
{
    return *EditValue::decimal(QString::fromUtf8(text));
}

// One typed text, the column type it is entered for and the value that has to come out.
struct TypingCase {
    QString text;
    QString columnType;
    EditValue expected;
};

TEST(EditValueTest, typesTextByColumnType)
{
    // Text that does not fit its column type is kept as a string instead of being rejected, so the
    // database gets to judge it. For example, 9223372036854775808 is one above the largest qint64
    // and stays text, while the smallest qint64 still becomes an integer. Type names match
    // regardless of case and may carry arguments or be aliases such as int4 and serial. The
    // newline after NULL is not trimmed, so that text is no keyword.
    const std::vector<TypingCase> cases = {
        // Keywords, whatever the column type; only blanks and tabs are trimmed.
        {" null ", "integer", EditValue::null()},
        {"\tNULL\t", "text", EditValue::null()},
        {" Null", "boolean", EditValue::null()},
        {"default", "text", EditValue::sqlDefault()},
        {" DeFault ", "integer", EditValue::sqlDefault()},
        {QStringLiteral("\u00a0NULL"), "text", EditValue::null()},
        {"NULL\n", "text", EditValue::string("NULL\n")},
        {"'NULL'", "text", EditValue::string("'NULL'")},
        // Text payloads are trimmed.
        {"  hello  ", "varchar(20)", EditValue::string("hello")},
        {"", "text", EditValue::string("")},
        // Integers.
        {" 42 ", "INTEGER", EditValue::integer(42)},
        {"+7", "int4", EditValue::integer(7)},
        {"-9223372036854775808", "bigint", EditValue::integer(std::numeric_limits<qint64>::min())},
        {"007", "smallint", EditValue::integer(7)},
        {"5", "serial", EditValue::integer(5)},
        {"5", "bigserial", EditValue::integer(5)},
        {"3.5", "bigint", EditValue::string("3.5")},
        {"", "bigint", EditValue::string("")},
        {"9223372036854775808", "bigint", EditValue::string("9223372036854775808")},
        {"+-5", "integer", EditValue::string("+-5")},
        {"1 2", "integer", EditValue::string("1 2")},
        {QStringLiteral("\u0661"), "integer", EditValue::string(QStringLiteral("\u0661"))},
        {"1", "tinyint(1)", EditValue::integer(1)},
        {"true", "tinyint(1)", EditValue::string("true")},
        // Booleans only for types containing "bool".
        {"Yes", "boolean", EditValue::boolean(true)},
        {"t", "bool", EditValue::boolean(true)},
        {"1", "BOOLEAN", EditValue::boolean(true)},
        {"0", "boolean", EditValue::boolean(false)},
        {"NO", "boolean", EditValue::boolean(false)},
        {"F", "boolean", EditValue::boolean(false)},
        {"Y", "boolean", EditValue::string("Y")},
        // Decimals, exact.
        {"12.50", "numeric(10,2)", decimal("12.5")},
        {"abc", "numeric(10,2)", EditValue::string("abc")},
        {"3", "money", decimal("3")},
        {"3", "smallmoney", EditValue::string("3")},
        {"0.25", "real", decimal("0.25")},
        {"-3.5", "double precision", decimal("-3.5")},
        {"1e+20", "float8", decimal("100000000000000000000")},
        {"123456789012345678901234.5", "numeric", decimal("123456789012345678901234.5")},
        {"Infinity", "float8", EditValue::string("Infinity")},
        {"12abc", "decimal", EditValue::string("12abc")},
        // JSON only for exactly json or jsonb.
        {"{}", "JSONB", EditValue::json("{}")},
        {" [1] ", "json", EditValue::json("[1]")},
        {"{}", "json[]", EditValue::string("{}")},
        // Everything else is text, also dates, arrays and binary columns.
        {"2025-01-31", "date", EditValue::string("2025-01-31")},
        {"{1,2}", "text[]", EditValue::string("{1,2}")},
        {"\\x00ff", "bytea", EditValue::string("\\x00ff")},
    };
    for (const TypingCase& typing : cases) {
        // The trace names the input and the column type, since the comparison alone would not show
        // which row failed.
        SCOPED_TRACE(("\"" + typing.text + "\" as " + typing.columnType).toStdString());
        EXPECT_EQ(EditValue::from(typing.text, typing.columnType), typing.expected);
    }
}

// A loaded cell signals null through an empty optional, so the text NULL in a cell is real data
// and must not become null. Blanks survive for the same reason. Conversion by column type still
// applies: "42" in an integer column becomes an integer, while "null" there stays text.
TEST(EditValueTest, loadedCellsAreTakenAsTheyAre)
{
    EXPECT_EQ(EditValue::fromLoaded(std::nullopt, "text"), EditValue::null());
    EXPECT_EQ(EditValue::fromLoaded(QString("NULL"), "text"), EditValue::string("NULL"));
    EXPECT_EQ(EditValue::fromLoaded(QString("DEFAULT"), "text"), EditValue::string("DEFAULT"));
    EXPECT_EQ(EditValue::fromLoaded(QString(" a"), "text"), EditValue::string(" a"));
    EXPECT_EQ(EditValue::fromLoaded(QString("null"), "integer"), EditValue::string("null"));
    EXPECT_EQ(EditValue::fromLoaded(QString("42"), "integer"), EditValue::integer(42));
    EXPECT_EQ(EditValue::fromLoaded(QString("true"), "boolean"), EditValue::boolean(true));
    EXPECT_EQ(EditValue::fromLoaded(QString("1.10"), "numeric"), decimal("1.1"));
}

TEST(EditValueTest, decimalsKeepTheirExactValueInPlainNotation)
{
    // The exponent moves the decimal point and trailing zeros of the fraction go: 1.5e-3 becomes
    // 0.0015, 2.5E3 becomes 2500 and 12.50 becomes 12.5. Zero has a single form, so -0.0 loses its
    // sign. The long row has more digits than a double can hold and would change if the value
    // passed through one.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"12", "12"},
        {"-3.5", "-3.5"},
        {"0.25", "0.25"},
        {"12.50", "12.5"},
        {"1.00", "1"},
        {"0.0001", "0.0001"},
        {"1e-4", "0.0001"},
        {"1.5e-3", "0.0015"},
        {"2.5E3", "2500"},
        {".5", "0.5"},
        {"5.", "5"},
        {"+1", "1"},
        {"-0.0", "0"},
        {"000", "0"},
        {"0100", "100"},
        {"-12345678901234567890.123456789", "-12345678901234567890.123456789"},
    };
    for (const auto& [text, plain] : cases) {
        SCOPED_TRACE(text);
        const std::optional<EditValue> value = EditValue::decimal(QString::fromUtf8(text));
        // An assertion that ends the test, because the next line dereferences the optional.
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->displayValue(), QString::fromUtf8(plain));
    }
    // The last entry is well formed yet refused, so the exponent is bounded; in plain notation it
    // would take 100002 digits. The blank in " 1" is refused as well, since this function does no
    // trimming.
    for (const char* notANumber : {"", ".", "-", "e5", "1e", "1e+", "1.2.3", "1,5", " 1", "0x1F", "NaN", "1e100001"}) {
        SCOPED_TRACE(notANumber);
        EXPECT_FALSE(EditValue::decimal(QString::fromUtf8(notANumber)).has_value());
    }
}

TEST(EditValueTest, displayValues)
{
    // 09:15:00.500 at one hour ahead of UTC is shown as 08:15:00Z: converted to UTC, with the
    // milliseconds dropped.
    const QDateTime instant(QDate(2025, 1, 31), QTime(9, 15, 0, 500), QTimeZone(3600));
    // The byte array is given its length explicitly, as a literal starting with a zero byte would
    // otherwise count as empty. Array elements are written by the same display rules, nested
    // arrays included, and strings inside them get no quotes.
    const std::vector<std::pair<EditValue, QString>> cases = {
        {EditValue::string("a b"), "a b"},
        {EditValue::integer(-42), "-42"},
        {decimal("0.0001"), "0.0001"},
        {EditValue::boolean(true), "true"},
        {EditValue::boolean(false), "false"},
        {EditValue::date(instant), "2025-01-31T08:15:00Z"},
        {EditValue::data(QByteArray("\x00\x01\x02", 3)), "<binary: 3 bytes>"},
        {EditValue::data(QByteArray()), "<binary: 0 bytes>"},
        {EditValue::json("{\"a\": 1}"), "{\"a\": 1}"},
        {EditValue::array({EditValue::integer(1), EditValue::string("a"), EditValue::null()}), "[1, a, NULL]"},
        {EditValue::array({}), "[]"},
        {EditValue::array({EditValue::array({EditValue::integer(1)}), EditValue::boolean(true)}), "[[1], true]"},
        {EditValue::null(), "NULL"},
        {EditValue::sqlDefault(), "DEFAULT"},
    };
    for (const auto& [value, display] : cases)
        EXPECT_EQ(value.displayValue(), display);
}

TEST(EditValueTest, equalityIsByKindAndValueAndHashingAgrees)
{
    const QDateTime utc(QDate(2025, 1, 31), QTime(8, 15), QTimeZone::utc());
    // Equality looks at the value and not at how it was written: 1.0 equals 1.00, and 08:15 UTC
    // equals 06:15 at two hours behind UTC. A default-constructed EditValue is null.
    const std::vector<std::pair<EditValue, EditValue>> equal = {
        {decimal("1.0"), decimal("1.00")},
        {EditValue::date(utc), EditValue::date(utc.toTimeZone(QTimeZone(-7200)))},
        {EditValue::array({EditValue::integer(1), EditValue::null()}),
         EditValue::array({EditValue::integer(1), EditValue::null()})},
        {EditValue::data("ab"), EditValue::data("ab")},
        {EditValue(), EditValue::null()},
    };
    for (const auto& [a, b] : equal) {
        EXPECT_EQ(a, b);
        // Equal values must hash alike under the same seed, or a QSet or QHash would hold them
        // twice. The seed 7 is arbitrary.
        EXPECT_EQ(qHash(a, 7), qHash(b, 7));
    }
    // The kind takes part in the comparison, so the integer 1 and the decimal 1 differ. Text is
    // compared without Unicode normalisation: a precomposed é is not equal to e with a combining
    // accent. Hashes are not compared here, because unequal values may collide.
    const std::vector<std::pair<EditValue, EditValue>> different = {
        {EditValue::json("1"), EditValue::string("1")},
        {EditValue::integer(1), decimal("1")},
        {EditValue::integer(1), EditValue::boolean(true)},
        {EditValue::string("NULL"), EditValue::null()},
        {EditValue::null(), EditValue::sqlDefault()},
        {EditValue::array({EditValue::integer(1), EditValue::integer(2)}),
         EditValue::array({EditValue::integer(2), EditValue::integer(1)})},
        {EditValue::string(QStringLiteral("\u00e9")), EditValue::string(QStringLiteral("e\u0301"))},
    };
    for (const auto& [a, b] : different)
        EXPECT_NE(a, b) << a.displayValue().toStdString();
}

}  // namespace
}  // namespace vorn
