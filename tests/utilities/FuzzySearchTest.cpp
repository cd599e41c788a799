/*
 * Pins down the ranking of the fuzzy search: which items match, their exact scores, the matched
 * character positions and the order of ties. Most tests compare whole match lists, so a change to
 * a score, an index or the order shows up. The later tests use the plain search as the reference
 * for searching prepared items, and the full ranking as the reference for a limited one. Lower
 * scores come first.
 */
#include "support/TestEnvironment.h"
#include "utilities/FuzzySearch.h"

#include <gtest/gtest.h>

using vorn::FuzzySearch;
using Match = FuzzySearch::Match;

namespace {

// Gives the tests a case-insensitive default; searches on prepared items call FuzzySearch
// directly.
QList<Match> search(const QString& query, const QStringList& items, bool caseSensitive = false)
{
    return FuzzySearch::search(query, items, caseSensitive);
}

}  // namespace

namespace vorn {
// Match belongs to a class in vorn, so GoogleTest finds this printer only in that namespace; it
// makes failed list comparisons readable.
void PrintTo(const FuzzySearch::Match& match, std::ostream* out)
{
    *out << "(" << match.item.toStdString() << ", " << match.score << ",";
    for (qint64 index : match.matchedIndices)
        *out << " " << index;
    *out << ")";
}
}  // namespace vorn

TEST(FuzzySearch, RanksEqualThenPrefixThenSubsequenceMatches)
{
    struct Case {
        QString query;
        QStringList items;
        QList<Match> expected;
    };
    // An equal item scores 0 and a longer one starting with the query 1. The other scores here
    // equal 100 + 10 × first index + 2 × (last - first index) - 5 × adjacent pairs. "ord" in
    // "customer_orders" takes the leftmost letters 4, 7 and 11: 100 + 40 + 14 - 0 = 154. "USERS"
    // in "user_settings" takes 0, 1, 2, 3 and 5: 100 + 0 + 10 - 15 = 95.
    const QList<Case> cases = {
        {"ord", {"orders", "order_items", "customer_orders", "users"}, {{"order_items", 1, {0, 1, 2}}, {"orders", 1, {0, 1, 2}}, {"customer_orders", 154, {4, 7, 11}}}},
        {"ordi", {"order_items"}, {{"order_items", 102, {0, 1, 2, 6}}}},
        {"USERS", {"users", "Users", "user_settings", "super_users"}, {{"Users", 0, {0, 1, 2, 3, 4}}, {"users", 0, {0, 1, 2, 3, 4}}, {"user_settings", 95, {0, 1, 2, 3, 5}}, {"super_users", 113, {1, 7, 8, 9, 10}}}},
        {"us", {"Users", "users", "bus", "user"}, {{"Users", 1, {0, 1}}, {"user", 1, {0, 1}}, {"users", 1, {0, 1}}, {"bus", 107, {1, 2}}}},
        {"ss", {"class"}, {{"class", 127, {3, 4}}}},
        {"sss", {"class"}, {}},
        {"ab", {"abc"}, {{"abc", 1, {0, 1}}}},
        {"b", {"abc"}, {{"abc", 110, {1}}}},
        {"abc", {"ab", ""}, {}},
        {"x", {}, {}},
        {" ", {"a b", "ab"}, {{"a b", 110, {1}}}},
        {"user", {"users", "user", "Users"}, {{"user", 0, {0, 1, 2, 3}}, {"Users", 1, {0, 1, 2, 3}}, {"users", 1, {0, 1, 2, 3}}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.query.toStdString());
        EXPECT_EQ(search(test.query, test.items), test.expected);
    }
}

TEST(FuzzySearch, EmptyQueryKeepsEveryItemInOrder)
{
    // The empty item and the duplicate "b" both stay, and nothing is sorted: every item scores 0
    // with no matched index.
    const QStringList items = {"b", "", "a", "b"};
    const QList<Match> expected = {{"b", 0, {}}, {"", 0, {}}, {"a", 0, {}}, {"b", 0, {}}};
    EXPECT_EQ(search("", items), expected);
    EXPECT_EQ(search("", items, true), expected);
}

TEST(FuzzySearch, CaseSensitiveSearchComparesTheItemsAsGiven)
{
    EXPECT_EQ(search("users", {"Users"}, true), QList<Match>{});
    // "users" drops out for its small "u", while "bUs" matches from index 1: 100 + 10 + 2 - 5 =
    // 107.
    EXPECT_EQ(search("Us", {"users", "Users", "bUs"}, true),
              (QList<Match>{{"Users", 1, {0, 1}}, {"bUs", 107, {1, 2}}}));
}

TEST(FuzzySearch, EqualScoresKeepTheInputOrderOfEqualItems)
{
    // All three score 110, so the item text decides: both "ba" come before "ca", although "ca"
    // stood between them in the input.
    const QList<Match> matches = search("a", {"ba", "ca", "ba"});
    ASSERT_EQ(matches.size(), 3);
    EXPECT_EQ(matches[0].item, "ba");
    EXPECT_EQ(matches[1].item, "ba");
    EXPECT_EQ(matches[2].item, "ca");
}

TEST(FuzzySearch, ALongSubsequenceCanRankAheadOfAnEqualItem)
{
    const QString run(40, QLatin1Char('a'));
    const QList<Match> matches = search(run, {run, "b" + run});
    ASSERT_EQ(matches.size(), 2);
    EXPECT_EQ(matches[0].item, "b" + run);
    // The 40 letters match at 1 to 40, which gives a span of 39 and 39 adjacent pairs: 100 + 10 +
    // 78 - 195 = -7. That is below the 0 of the equal item, so the longer item leads.
    EXPECT_EQ(matches[0].score, 100 + 10 * 1 + 2 * 39 - 5 * 39);
    EXPECT_EQ(matches[1].score, 0);
}

TEST(FuzzySearch, CountsUserPerceivedCharactersComparedByCanonicalEquivalence)
{
    // Both spellings are four characters to the user, though the decomposed one holds five code
    // points. Indices count such characters, so the final "é" is 3 in either form.
    const QString composed = QString::fromUtf8("caf\u00e9");
    const QString decomposed = QString::fromUtf8("cafe\u0301");
    struct Case {
        QString query;
        QStringList items;
        QList<Match> expected;
    };
    const QList<Case> cases = {
        {composed, {decomposed}, {{decomposed, 0, {0, 1, 2, 3}}}},
        {decomposed, {composed + "s"}, {{composed + "s", 1, {0, 1, 2, 3}}}},
        {QString::fromUtf8("\u00e9"), {decomposed}, {{decomposed, 130, {3}}}},
        // "e" is not the character "é".
        {"cafe", {decomposed}, {}},
        {QString::fromUtf8("\u00c9T\u00c9"), {QString::fromUtf8("e\u0301te\u0301")}, {{QString::fromUtf8("e\u0301te\u0301"), 0, {0, 1, 2}}}},
        // A character beyond U+FFFF is one character, not two code units.
        {"ord", {QString::fromUtf8("😀orders")}, {{QString::fromUtf8("😀orders"), 104, {1, 2, 3}}}},
        // CR LF is one character.
        {"b", {"a\r\nb"}, {{"a\r\nb", 120, {2}}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.query.toStdString());
        EXPECT_EQ(search(test.query, test.items), test.expected);
    }
}

TEST(FuzzySearch, OffsetsReferToTheFoldedItemWhereFoldingChangesItsLength)
{
    // "İ" folds to "i" + U+0307: one character still, but two code units,
    // and not the character "i".
    const QString istanbul = QString::fromUtf8("\u0130stanbul");
    // The first letter counts as one character despite its two folded units, so "stan" starts at
    // 1: 100 + 10 + 6 - 15 = 101.
    EXPECT_EQ(search("stan", {istanbul}), (QList<Match>{{istanbul, 101, {1, 2, 3, 4}}}));
    EXPECT_EQ(search("istanbul", {istanbul}), QList<Match>{});
    EXPECT_EQ(search(QString::fromUtf8("i\u0307stanbul"), {istanbul}),
              (QList<Match>{{istanbul, 0, {0, 1, 2, 3, 4, 5, 6, 7}}}));
    // The Kelvin sign folds to an ASCII "k".
    EXPECT_EQ(search("k", {QString::fromUtf8("\u212a")}), (QList<Match>{{QString::fromUtf8("\u212a"), 0, {0}}}));
}

TEST(FuzzySearch, EqualScoresAreOrderedByCodePointsOfTheNormalisedItem)
{
    // U+FF21 precedes U+1F600 by code point, though not by UTF-16 unit.
    const QString fullwidth = QString::fromUtf8("x\uff21"), emoji = QString::fromUtf8("x😀");
    const QString decomposed = QString::fromUtf8("xa\u0301"), composed = QString::fromUtf8("x\u00e0");
    // All five items start with "x" and score 1, so only the tie order is tested. Compared without
    // normalising, the decomposed item would come before the composed one, because its second code
    // point is a plain "a".
    const QList<Match> matches = search("x", {emoji, fullwidth, decomposed, composed, "xB"});
    QStringList order;
    for (const Match& match : matches)
        order.append(match.item);
    // NFC: "xá" is U+00E1, after "xà" (U+00E0).
    EXPECT_EQ(order, (QStringList{"xB", composed, decomposed, fullwidth, emoji}));

    // Long items that differ only far in.
    const QString stem = "x" + QString(40, QLatin1Char('a'));
    order.clear();
    // The items share their first 41 characters, so a comparison that stops at a short prefix
    // would leave them tied. The bare stem is the shortest and comes first, then "B" before "b".
    for (const Match& match : search("x", {stem + "b", stem + "B", stem, stem + "b" + emoji, stem + "b" + fullwidth}))
        order.append(match.item);
    EXPECT_EQ(order, (QStringList{stem, stem + "B", stem + "b", stem + "b" + fullwidth, stem + "b" + emoji}));
}

TEST(FuzzySearch, PreparedItemsGiveTheSameMatchesForEveryQuery)
{
    const QStringList items = {"orders", "Users", "user", "customer_orders", "", QString::fromUtf8("cafe\u0301"),
                               "a\r\nb", QString::fromUtf8("\u0130stanbul"), "xB", QString::fromUtf8("x😀"), "orders"};
    const QStringList queries = {"", "ord", "US", "us", "s", QString::fromUtf8("caf\u00e9"), "b", "stan", "x", " ", "zz"};
    for (const bool caseSensitive : {false, true}) {
        const FuzzySearch::PreparedItems prepared(items, caseSensitive);
        for (const QString& query : queries) {
            SCOPED_TRACE(query.toStdString() + (caseSensitive ? " case-sensitive" : ""));
            // Preparing the items must be a pure speed-up: the result has to equal the one from
            // the raw list, including the duplicate, the empty item and the characters that change
            // when folded.
            EXPECT_EQ(FuzzySearch::search(query, prepared), search(query, items, caseSensitive));
        }
    }
    // Case sensitivity is fixed when the items are prepared; the search call takes no flag for it.
    EXPECT_EQ(FuzzySearch::search("Us", FuzzySearch::PreparedItems(items, true)),
              (QList<Match>{{"Users", 1, {0, 1}}}));
}

TEST(FuzzySearch, ALimitedSearchIsTheStartOfTheFullRanking)
{
    // Ties on score and on the first 24 units of the key, duplicates, and
    // items whose keys differ only late.
    const QString stem = "order_items_with_a_long_name_";
    // For "o", the item "o" scores 0 and six others tie at 1, so the limits 3 and 6 both cut
    // inside the tie. The stem has 29 characters, which puts its "a" and "b" beyond the first 24
    // units.
    const QStringList items = {stem + "b", "orders", stem + "a", "Orders", "customer_orders", "orders", stem + "a",
                               "o", QString::fromUtf8("caf\u00e9_orders"), "xo", "zz"};
    const FuzzySearch::PreparedItems prepared(items, false);
    for (const QString& query : {QString(), QString("o"), QString("ord"), QString("orders"), QString("zzz")}) {
        const QList<Match> full = FuzzySearch::search(query, prepared);
        for (const qsizetype limit : {0, 1, 3, 6, 100}) {
            SCOPED_TRACE(query.toStdString() + " limit " + std::to_string(limit));
            // first() must not be asked for more than the list holds, hence the minimum: limit 100
            // expects the full ranking, and limit 0 an empty list.
            EXPECT_EQ(FuzzySearch::search(query, prepared, limit), full.first(std::min(limit, full.size())));
        }
    }
}
