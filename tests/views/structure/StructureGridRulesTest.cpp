/*
 * Pins down the arithmetic and the decisions behind a structure grid: filler rows, column widths,
 * the selection after the row count changes, sorting, the drop menu and the row marks. The rules
 * are static functions on plain values, so no widget is built, and several tests walk a table of
 * cases in one loop. Two StructureGridPolicy objects, one for columns and one for indexes, supply
 * what differs between the twins. In the drop menu test the rows picked by the rules are turned
 * into names and handed to both policies for the titles.
 */
#include "views/structure/StructureGridPolicy.h"
#include "views/structure/StructureGridRules.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using Rules = StructureGridRules;

TEST(StructureGridRulesTest, PlaceholderRowsContinueTheStriping)
{
    // Three rows of 36 in a view 250 high: placeholder rows 3, 4, 5 and 6
    // (the last one cut off); 3 and 5 are tinted.
    const Rules::PlaceholderRows rows = Rules::placeholderRows(3, 36, 108, 250, 400, true);
    // Odd rows are tinted: row 3 starts at 108 and row 5 at 108 + 2 * 36 = 180.
    EXPECT_EQ(rows.stripes, (QList<QRectF>{QRectF(0, 108, 400, 36), QRectF(0, 180, 400, 36)}));
    ASSERT_EQ(rows.lines.size(), 4);
    // A line covers the last half pixel of its row: row 3 ends at 144, so its line starts at
    // 143.5. The line of row 6 lies at 251.5, below the view, because a row that is cut off still
    // gets its full geometry.
    EXPECT_EQ(rows.lines.first(), QRectF(0, 143.5, 400, 0.5));
    EXPECT_EQ(rows.lines.last(), QRectF(0, 251.5, 400, 0.5));

    // The tint goes by the row number counted from the real rows, not from the first placeholder,
    // which here is the plain row 2 at 72.
    EXPECT_TRUE(Rules::placeholderRows(2, 36, 72, 250, 400, true).stripes.first().top() == 108)
        << "row 2 is plain, row 3 the first tinted one";
    // The last argument switches off the lines together with the stripes.
    const Rules::PlaceholderRows off = Rules::placeholderRows(3, 36, 108, 250, 400, false);
    EXPECT_TRUE(off.stripes.isEmpty() && off.lines.isEmpty());
    // Ten rows end at 360, past the view height of 250, so there is no room to fill.
    const Rules::PlaceholderRows full = Rules::placeholderRows(10, 36, 360, 250, 400, true);
    EXPECT_TRUE(full.stripes.isEmpty() && full.lines.isEmpty());
}

// A width is the larger of title + 40 and widest cell + 32, raised to the column's minimum and cut
// to 600. Only the first 100 cells are measured.
TEST(StructureGridRulesTest, FittedWidthsTakeTitleOrWidestCellWithinBounds)
{
    // A fake measure: 7 pixels a character, 8 for titles.
    const auto measure = [](const QString& text, bool isTitle) { return text.size() * (isTitle ? 8.0 : 7.0); };
    QStringList manyCells;
    // Row 120 alone is long. If it were measured, 300 * 7 + 32 = 2132 would push the column to the
    // limit of 600 instead of the title's 11 * 8 + 40 = 128.
    for (int row = 0; row < 150; ++row)
        manyCells.append(row == 120 ? QString(300, 'x') : QStringLiteral("ab"));
    const QList<Rules::ColumnToFit> columns = {
        {"Name", 60, {"id"}},  // title 32 + 40 = 72 beats 14 + 32 and the minimum
        {"Type", 170, {"int"}},  // the minimum wins
        {"Default", 60, {QString(200, 'd')}},  // 1432: cut to 600
        {"Check", 60, {"x", "a somewhat long check"}},  // widest cell: 21 * 7 + 32 = 179
        {"Foreign key", 60, manyCells},  // the long cell lies past the first 100
    };
    EXPECT_EQ(Rules::fittedWidths(columns, measure), (QList<int>{72, 170, 600, 179, 128}));
}

// Rows that still exist stay selected. If none survives, the last row stands in, as with {5, 6} in
// 4 rows, which gives {3}. An empty selection stays empty, and so does the result for a grid
// without rows.
TEST(StructureGridRulesTest, SelectionKeepsSurvivingRowsOrTheLast)
{
    struct Case {
        QList<int> before;
        int rowCount;
        QList<int> after;
    };
    const QList<Case> cases = {
        {{0, 2, 4}, 4, {0, 2}},
        {{5, 6}, 4, {3}},
        {{}, 4, {}},
        {{1}, 0, {}},
        {{1, 3}, 5, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before.size() << " selected of " << c.rowCount);
        EXPECT_EQ(Rules::restoredSelection(c.before, c.rowCount), c.after);
    }
}

// Section 0 sorts by "ordinal" and section n by keys[n - 1], so without the check column section 4
// means "default". Clicking the current key flips its direction, another key starts ascending, and
// a section outside the keys asks for nothing.
TEST(StructureGridRulesTest, HeaderClicksAskForKeyAndDirection)
{
    const QStringList withCheck = {"name", "type", "nullable", "check", "default", "foreignKey"};
    const QStringList withoutCheck = {"name", "type", "nullable", "default", "foreignKey"};
    struct Case {
        int section;
        QStringList keys;
        std::optional<QString> current;
        bool ascending;
        std::optional<Rules::SortRequest> request;
    };
    const QList<Case> cases = {
        {2, withCheck, std::nullopt, true, Rules::SortRequest{"type", true}},
        {2, withCheck, "type", true, Rules::SortRequest{"type", false}},
        {2, withCheck, "type", false, Rules::SortRequest{"type", true}},
        {1, withCheck, "type", false, Rules::SortRequest{"name", true}},
        {0, withCheck, std::nullopt, true, Rules::SortRequest{"ordinal", true}},
        {0, withCheck, "ordinal", true, Rules::SortRequest{"ordinal", false}},
        {4, withoutCheck, std::nullopt, true, Rules::SortRequest{"default", true}},
        {5, withoutCheck, std::nullopt, true, Rules::SortRequest{"foreignKey", true}},
        {6, withoutCheck, std::nullopt, true, std::nullopt},
        {-1, withCheck, std::nullopt, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "section " << c.section);
        EXPECT_EQ(Rules::sortRequest(c.section, c.keys, c.current, c.ascending), c.request);
    }
}

// The clicked row decides: inside the selection it brings the whole selection along, outside it
// stands alone. Rows from the item count upwards are no items, so the ghost row 4 is filtered out
// of {4, 1, 3}.
TEST(StructureGridRulesTest, DropMenuOffersTheSelectedItems)
{
    const StructureGridPolicy& columns = StructureGridPolicy::columns();
    const StructureGridPolicy& indexes = StructureGridPolicy::indexes();
    const QStringList names = {"id", "name", "email", "created"};
    struct Case {
        const char* what;
        int clicked;
        QList<int> selected;
        bool dropsAllowed;
        std::optional<QList<int>> rows;
        QString columnTitle;
        QString indexTitle;
    };
    // Four items and the ghost row (row 4).
    const QList<Case> cases = {
        {"unselected row replaces the selection", 2, {0, 1}, true, QList<int>{2}, "Drop Column \"email\"", "Drop Index \"email\""},
        {"selected row keeps it, ghost left out", 1, {4, 1, 3}, true, QList<int>{1, 3}, "Drop 2 Columns", "Drop 2 Indexes"},
        {"ghost row", 4, {4}, true, std::nullopt, "", ""},
        {"below the rows", -1, {1}, true, std::nullopt, "", ""},
        {"no drops", 1, {1}, false, std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Rules::DropMenu> menu = Rules::dropMenu(c.clicked, c.selected, 4, c.dropsAllowed);
        // An assertion, because the lines below dereference both optionals once the menu is known
        // to exist.
        ASSERT_EQ(menu.has_value(), c.rows.has_value());
        if (!menu)
            continue;
        EXPECT_EQ(menu->rows, *c.rows);
        QStringList dropped;
        for (int row : menu->rows)
            dropped.append(names[row]);
        EXPECT_EQ(columns.dropMenuTitle(dropped), c.columnTitle);
        EXPECT_EQ(indexes.dropMenuTitle(dropped), c.indexTitle);
    }
}

// Both twins put the ghost mark first, but for a row that is dropped and altered at once columns
// show the deletion and indexes the alteration. A row with no flag set has neither mark nor
// colour.
TEST(StructureGridRulesTest, TwinsOrderTheirRowMarks)
{
    const StructureGridPolicy& columns = StructureGridPolicy::columns();
    const StructureGridPolicy& indexes = StructureGridPolicy::indexes();
    using Mark = StructureGridPolicy::Mark;
    const StructureRowState droppedAndAltered{false, true, true};
    EXPECT_EQ(columns.markOf(droppedAndAltered), Mark::deleted);
    EXPECT_EQ(indexes.markOf(droppedAndAltered), Mark::altered);
    EXPECT_EQ(columns.markOf({true, true, true}), Mark::ghost);
    EXPECT_EQ(indexes.markOf({true, true, true}), Mark::ghost);
    EXPECT_EQ(columns.markOf({}), std::nullopt);
    EXPECT_EQ(columns.markColor({}), std::nullopt);
    // The tolerance leaves room for alpha rounded to 8 bits: 0.15 becomes 38 / 255, about 0.149.
    EXPECT_NEAR(columns.markColor({false, false, true})->alphaF(), 0.2, 0.005);
    EXPECT_NEAR(indexes.markColor({false, false, true})->alphaF(), 0.15, 0.005);
    EXPECT_NEAR(columns.markColor({false, true, false})->alphaF(), 0.3, 0.005);
    EXPECT_NEAR(columns.markColor({true, false, false})->alphaF(), 0.15, 0.005);
}

}  // namespace
}  // namespace vorn
