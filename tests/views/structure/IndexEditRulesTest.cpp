/*
 * Pins how text typed into an index cell becomes an alteration or nothing, and what the cells
 * show. Typed text is normalised for its field and compared with the shown value, where a pending
 * change comes before the loaded one. The cases start from one loaded index, and alterations are
 * turned into short phrases so that a table of strings can state the outcome.
 */
#include "views/structure/IndexEditRules.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using Field = IndexEditRules::Field;

// The method is stored in upper case on purpose: cells show it as "btree", and the cases check
// which spelling comes back.
IndexInfo loaded()
{
    IndexInfo index;
    index.name = "by_qty";
    index.columns = {"qty", "id"};
    index.indexType = "BTREE";
    index.condition = "qty > 0";
    return index;
}

QString described(const std::optional<IndexAlteration>& alteration)
{
    if (!alteration)
        return "nothing";
    switch (alteration->kind()) {
    case IndexAlteration::Kind::rename:
        return "rename " + alteration->text();
    case IndexAlteration::Kind::setAlgorithm:
        return "algorithm " + alteration->text();
    case IndexAlteration::Kind::setUnique:
        return alteration->unique() ? "unique" : "not unique";
    case IndexAlteration::Kind::setColumns:
        return "columns " + alteration->text();
    case IndexAlteration::Kind::setCondition:
        return "condition " + alteration->condition().value_or("<none>");
    }
    // Reached only by a kind without a case above; the empty text then matches no expected phrase.
    return {};
}

TEST(IndexEditRulesTest, EndedEditsAskForWhatDiffersFromTheCell)
{
    struct Case {
        const char* what;
        Field field;
        QString typed;
        QList<IndexAlteration> pending;
        QString expected;
    };
    // An emptied name, or a column list without usable names, is never sent, but an emptied
    // condition is a real request to remove it. With "hash" pending, typing "btree" differs from
    // the cell and sends BTREE, the loaded spelling, while "HASH" is lowered to the pending value
    // and sends nothing.
    const QList<Case> cases = {
        {"a new name", Field::name, " by_amount\t", {}, "rename by_amount"},
        {"an emptied name", Field::name, "  ", {}, "nothing"},
        {"the loaded name while a rename is pending takes the rename back", Field::name, "by_qty", {IndexAlteration::rename("x")}, "rename by_qty"},
        {"the pending name again", Field::name, "x", {IndexAlteration::rename("x")}, "nothing"},
        {"a method is trimmed and lower-cased", Field::algorithm, " GIN ", {}, "algorithm gin"},
        {"the loaded method in other case", Field::algorithm, "btree", {}, "nothing"},
        {"the loaded method back over a pending one, as loaded", Field::algorithm, "btree", {IndexAlteration::setAlgorithm("hash")}, "algorithm BTREE"},
        {"the pending method again", Field::algorithm, "HASH", {IndexAlteration::setAlgorithm("hash")}, "nothing"},
        {"new columns", Field::columns, "qty", {}, "columns qty"},
        {"the loaded columns", Field::columns, "qty, id", {}, "nothing"},
        {"columns that name nothing", Field::columns, " , ,", {}, "nothing"},
        {"a column list with an empty name", Field::columns, "a, ,b", {}, "nothing"},
        {"an emptied condition removes it", Field::condition, " \t", {}, "condition <none>"},
        {"a new condition as typed", Field::condition, "qty > 1 AND id <> 0", {}, "condition qty > 1 AND id <> 0"},
        {"the pending removal again", Field::condition, "", {IndexAlteration::setCondition(std::nullopt)}, "nothing"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        EXPECT_EQ(described(IndexEditRules::alterationForText(testCase.field, testCase.typed, loaded(), testCase.pending)),
                  testCase.expected);
    }
}

TEST(IndexEditRulesTest, ColumnListsSplitAtCommasAndNeedANameInEveryPlace)
{
    // Parts with nothing between the commas are skipped, so "a, b ,,c" gives three names, but a
    // part made of blanks rejects the whole list, as in "a, ,b". A list with no part left gives no
    // value, not an empty list. An expression such as lower(name) is kept whole.
    const QList<std::pair<QString, std::optional<QStringList>>> cases = {
        {"a, b ,,c", QStringList{"a", "b", "c"}},
        {"\tlower(name) ", QStringList{"lower(name)"}},
        {"a, ,b", std::nullopt},
        {",,", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [typed, names] : cases)
        EXPECT_EQ(IndexEditRules::columnNames(typed), names) << typed.toStdString();
}

TEST(IndexEditRulesTest, CellsShowPendingValuesOverLoadedOnes)
{
    // One pending change for each of three cells; name and columns have none and keep their loaded
    // values.
    const QList<IndexAlteration> pending = {IndexAlteration::setAlgorithm("HASH"), IndexAlteration::setCondition(std::nullopt),
                                            IndexAlteration::setUnique(true)};
    EXPECT_EQ(IndexEditRules::shownText(Field::algorithm, loaded(), {}), "btree");
    EXPECT_EQ(IndexEditRules::shownText(Field::algorithm, loaded(), pending), "hash");
    // The removed condition shows as empty instead of "qty > 0", yet the cell still counts as
    // pending.
    EXPECT_EQ(IndexEditRules::shownText(Field::condition, loaded(), pending), "");
    EXPECT_TRUE(IndexEditRules::isPending(Field::condition, pending));
    EXPECT_FALSE(IndexEditRules::isPending(Field::name, pending));
    EXPECT_EQ(IndexEditRules::shownText(Field::columns, loaded(), {}), "qty, id");
    EXPECT_TRUE(IndexEditRules::shownUnique(loaded(), pending));
    EXPECT_EQ(IndexEditRules::enteredAlgorithm(" GiST "), "gist");
    EXPECT_EQ(IndexEditRules::enteredAlgorithm("  "), std::nullopt);
}

}  // namespace
}  // namespace vorn
