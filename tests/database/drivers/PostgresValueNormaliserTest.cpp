// The cell texts made from the server's text forms, including the forms a
// test server does not readily produce (historic zone offsets, year ends
// crossed by the conversion to UTC, texts the conversion must leave alone).
#include "database/drivers/PostgresCatalogue.h"
#include "database/drivers/PostgresValueNormaliser.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using vorn::PostgresCatalogue;
using vorn::PostgresValueNormaliser;
using Form = PostgresValueNormaliser::Form;

// Each type with a conversion of its own is checked by OID. A wrong match here would send a cell
// through the wrong text rule in normalised().
TEST(PostgresValueNormaliser, ChoosesTheConversionByTypeOid)
{
    EXPECT_EQ(PostgresValueNormaliser::formFor(16), Form::boolean);
    EXPECT_EQ(PostgresValueNormaliser::formFor(700), Form::real);
    EXPECT_EQ(PostgresValueNormaliser::formFor(701), Form::doublePrecision);
    EXPECT_EQ(PostgresValueNormaliser::formFor(1082), Form::date);
    EXPECT_EQ(PostgresValueNormaliser::formFor(1114), Form::timestamp);
    EXPECT_EQ(PostgresValueNormaliser::formFor(1184), Form::timestampWithZone);
    EXPECT_EQ(PostgresValueNormaliser::formFor(2950), Form::uuid);
    // Types without a form of their own must fall back to serverText, which passes the text on
    // unchanged. The OID is streamed into the message because the loop shares one assertion.
    for (unsigned int oid : {20u, 23u, 25u, 1700u, 1083u, 17u, 3802u, 16385u})
        EXPECT_EQ(PostgresValueNormaliser::formFor(oid), Form::serverText) << oid;
}

TEST(PostgresValueNormaliser, WritesTheCellTexts)
{
    struct Case {
        Form form;
        const char* server;
        const char* cell;
    };
    // Zoned times move to UTC by subtracting the offset: 23:30 at -01 becomes 00:30 on the next
    // day, and 00:00:00 at +00:19:32 becomes 23:40:28 the day before. A real is read in single
    // precision and then written as a double, which explains its extra digits. Doubles near 1.2e16
    // lie 2 apart, so a last digit of 7 comes out as 8. The zoned time half an hour into year 1 at
    // +01 would fall before year 1, so it stays as sent.
    const Case cases[] = {
        {Form::boolean, "t", "true"},
        {Form::boolean, "f", "false"},
        {Form::doublePrecision, "100", "100.0"},
        {Form::doublePrecision, "0.0001", "0.0001"},
        {Form::doublePrecision, "1e-05", "1e-05"},
        {Form::doublePrecision, "1234567890123456", "1234567890123456.0"},
        {Form::doublePrecision, "1.2345678901234567e+16", "1.2345678901234568e+16"},
        {Form::doublePrecision, "-1.5e-300", "-1.5e-300"},
        {Form::doublePrecision, "1.7976931348623157e+308", "1.7976931348623157e+308"},
        {Form::real, "3.4028235e+38", "3.4028234663852886e+38"},
        {Form::real, "1", "1.0"},
        {Form::date, "0001-01-01", "0001-01-01 00:00:00.000000"},
        {Form::date, "12024-01-15", "12024-01-15 00:00:00.000000"},
        {Form::timestamp, "2024-02-29 23:59:59.999999", "2024-02-29 23:59:59.999999"},
        {Form::timestamp, "2024-02-29 23:59:59.5", "2024-02-29 23:59:59.500000"},
        {Form::timestampWithZone, "2024-12-31 23:30:00-01", "2025-01-01 00:30:00.000000"},
        {Form::timestampWithZone, "2024-03-01 00:10:00+02", "2024-02-29 22:10:00.000000"},
        {Form::timestampWithZone, "1900-01-01 00:00:00+00:19:32", "1899-12-31 23:40:28.000000"},
        {Form::timestampWithZone, "2024-01-15 10:30:00.123+05:45", "2024-01-15 04:45:00.123000"},
        {Form::uuid, "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11", "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11"},
        // Texts the conversion does not recognise stay as the server sent them.
        {Form::boolean, "maybe", "maybe"},
        {Form::doublePrecision, "1,5", "1,5"},
        {Form::date, "0044-03-15 BC", "0044-03-15 BC"},
        {Form::timestamp, "-infinity", "-infinity"},
        {Form::timestamp, "2024-01-15 10:30:00.1234567", "2024-01-15 10:30:00.1234567"},
        {Form::timestampWithZone, "2024-01-15 10:30:00", "2024-01-15 10:30:00"},
        {Form::timestampWithZone, "0001-01-01 00:30:00+01", "0001-01-01 00:30:00+01"},
        {Form::uuid, "not-a-uuid", "not-a-uuid"},
        {Form::serverText, "héllo", "héllo"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(PostgresValueNormaliser::normalised(test.form, test.server), QString::fromUtf8(test.cell)) << test.server;
}

TEST(PostgresCatalogue, ReadsArraysInTheServersTextForm)
{
    struct Case {
        const char* text;
        QStringList elements;
    };
    // Only the array layer of quoting is removed. A backslash escape yields the character after
    // it, while the doubled quotes inside lower("we""ird") belong to the SQL expression and stay.
    // A bare NULL is dropped, so the third case has five entries but four elements, whereas a
    // quoted "NULL" is ordinary text. Text without braces gives an empty list, the same as {}.
    const Case cases[] = {
        {"{}", {}},
        {"{a,b}", {"a", "b"}},
        {"{\"a b\",\"we\\\"ird\",\"back\\\\slash\",\"NULL\",NULL}", {"a b", "we\"ird", "back\\slash", "NULL"}},
        {"{\"lower(\\\"we\\\"\\\"ird\\\")\",\"(b + 1)\"}", {"lower(\"we\"\"ird\")", "(b + 1)"}},
        {"not an array", {}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(PostgresCatalogue::arrayElements(QString::fromUtf8(test.text)), test.elements) << test.text;
}
