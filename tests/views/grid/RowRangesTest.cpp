/*
 * Checks that rows given as unordered, overlapping or reversed ranges become sorted, merged spans
 * that answer queries correctly.
 */
#include "views/grid/RowRanges.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(RowRangesTest, MergesAndAnswersMembership)
{
    // {1, 1} disappears inside {0, 2}, {3, 4} joins it as a neighbour and the reversed {6, 5} adds
    // nothing, leaving 5 + 2 + 1 = 8 rows.
    const RowRanges rows = RowRanges::fromRanges({{8, 9}, {0, 2}, {3, 4}, {20, 20}, {1, 1}, {6, 5}});
    EXPECT_EQ(rows.ranges(), (QList<RowRanges::Range>{{0, 4}, {8, 9}, {20, 20}}));
    EXPECT_EQ(rows.count(), 8);
    for (int row : {0, 4, 8, 9, 20})
        EXPECT_TRUE(rows.contains(row)) << row;
    for (int row : {-1, 5, 7, 10, 21})
        EXPECT_FALSE(rows.contains(row)) << row;
    EXPECT_EQ(rows.toSet(), (QSet<int>{0, 1, 2, 3, 4, 8, 9, 20}));
    EXPECT_EQ(RowRanges::fromSet(rows.toSet()), rows);
    EXPECT_EQ(RowRanges::single(3).singleRow(), 3);
    EXPECT_EQ(RowRanges::span(3, 4).singleRow(), std::nullopt);
    EXPECT_TRUE(RowRanges::span(4, 3).isEmpty());
}

}  // namespace
}  // namespace vorn
