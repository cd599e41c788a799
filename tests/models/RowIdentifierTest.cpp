#include "models/RowIdentifier.h"

#include "TestColumns.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using test::column;
using Type = RowIdentifier::IdentifierType;

RowIdentifier identifier(ColumnValues columns, Type type)
{
    return RowIdentifier(std::move(columns), type);
}

struct IdentityCase {
    const char* name;
    QList<ColumnInfo> columns;
    RowValues row;
    std::optional<RowIdentifier> expected;
};

TEST(RowIdentifierTest, identifiesRowsByPrimaryKeyElseByAllColumns)
{
    const QList<ColumnInfo> keyed = {column("id", "integer", true), column("name", "text")};
    const QList<ColumnInfo> twoKeys = {column("a", "integer", true), column("b", "text", true), column("c", "text")};
    const QList<ColumnInfo> unkeyed = {column("x", "integer"), column("y", "text"), column("z", "boolean")};
    const std::vector<IdentityCase> cases = {
        {"primary key", keyed, {"7", "Ann"}, identifier({{"id", EditValue::integer(7)}}, Type::primaryKey)},
        {"NULL primary key", keyed, {std::nullopt, "Ann"}, identifier({{"id", EditValue::null()}}, Type::primaryKey)},
        {"two-column key",
         twoKeys,
         {"1", "k", "v"},
         identifier({{"a", EditValue::integer(1)}, {"b", EditValue::string("k")}}, Type::primaryKey)},
        {"key beyond the row", twoKeys, {"1"}, std::nullopt},
        {"no key: all columns",
         unkeyed,
         {"1", "a", "t"},
         identifier({{"x", EditValue::integer(1)}, {"y", EditValue::string("a")}, {"z", EditValue::boolean(true)}},
                    Type::allColumns)},
        {"no key, short row: the leading columns",
         unkeyed,
         {"1", std::nullopt},
         identifier({{"x", EditValue::integer(1)}, {"y", EditValue::null()}}, Type::allColumns)},
        {"no key, long row: the described columns",
         {column("x", "integer")},
         {"1", "extra"},
         identifier({{"x", EditValue::integer(1)}}, Type::allColumns)},
        {"no key, a repeated name: the later cell",
         {column("x", "text"), column("x", "text")},
         {"first", "second"},
         identifier({{"x", EditValue::string("second")}}, Type::allColumns)},
        {"empty schema", {}, {"1"}, std::nullopt},
        {"no key, empty row", unkeyed, {}, std::nullopt},
        // Loaded cells are what they are: only a real NULL is NULL.
        {"stored keyword texts",
         {column("k", "text", true), column("d", "text", true), column("s", "varchar", true)},
         {"NULL", "DEFAULT", " a "},
         identifier(
             {{"k", EditValue::string("NULL")}, {"d", EditValue::string("DEFAULT")}, {"s", EditValue::string(" a ")}},
             Type::primaryKey)},
    };
    for (const IdentityCase& identity : cases) {
        SCOPED_TRACE(identity.name);
        const std::optional<RowIdentifier> actual = makeRowIdentifier(identity.row, identity.columns);
        ASSERT_EQ(actual.has_value(), identity.expected.has_value());
        if (actual) {
            EXPECT_TRUE(*actual == *identity.expected);
        }
    }
}

TEST(RowIdentifierTest, equalityAndHashIgnoreEntryOrderButNotTheIdentifierType)
{
    ColumnValues oneOrder;
    oneOrder.insert("b", EditValue::string("x"));
    oneOrder.insert("a", EditValue::integer(1));
    ColumnValues otherOrder;
    otherOrder.insert("a", EditValue::integer(1));
    otherOrder.insert("b", EditValue::string("x"));
    const RowIdentifier first(oneOrder, Type::primaryKey);
    const RowIdentifier second(otherOrder, Type::primaryKey);
    EXPECT_TRUE(first == second);
    EXPECT_EQ(qHash(first, 3), qHash(second, 3));

    EXPECT_FALSE(first == RowIdentifier(otherOrder, Type::allColumns));
    otherOrder.insert("b", EditValue::string("y"));
    EXPECT_FALSE(first == RowIdentifier(otherOrder, Type::primaryKey));
}

TEST(RowIdentifierTest, rowToDictionaryPairsCellsWithColumnsByPosition)
{
    const QList<ColumnInfo> columns = {column("a", "text"), column("b", "text"), column("a", "text"), column("c", "text")};
    const RowMap map = rowToDictionary({"1", std::nullopt, "3"}, columns);
    EXPECT_EQ(map.size(), 2);
    EXPECT_EQ(map.value("a"), std::optional<QString>("3"));
    ASSERT_TRUE(map.contains("b"));
    EXPECT_FALSE(map.value("b").has_value());
    EXPECT_FALSE(map.contains("c"));
}

}  // namespace
}  // namespace vorn
