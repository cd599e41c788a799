/*
 * Tests the palette's panel by itself, placed in a bare host window. Keys go to the search field,
 * a change of its text filters and ranks the tables in the model, and the list displays the
 * result. The two callbacks, for picking a table and for dismissing, append to one shared list of
 * events, so their order can be checked as well. They do not close the panel, which therefore can
 * still be inspected after a pick or an Escape.
 */
#include "views/commandpalette/CommandPaletteView.h"

#include "models/AppSettings.h"
#include "views/commandpalette/CommandPaletteModel.h"
#include "views/commandpalette/CommandPaletteRow.h"
#include "views/components/ReadableColor.h"

#include "support/TemporaryPreferences.h"
#include "support/TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vorn {
namespace {

class CommandPaletteViewTest : public ::testing::Test {
protected:
    // The host is the panel's parent, but the returned pointer owns it. A test's panel is
    // destroyed before the fixture's host and leaves the host's children by then, so it is not
    // deleted twice.
    std::unique_ptr<CommandPaletteView> shownPanel(const QStringList& tables)
    {
        auto panel = std::make_unique<CommandPaletteView>(
            tables, [this](const QString& table) { events.append(QStringLiteral("select ") + table); },
            [this] { events.append(QStringLiteral("dismiss")); }, AppSettings::shared(), &host);
        // Checks the model's consistency whenever the model reports a change and aborts at the
        // first violation. It is kept in the fixture so that it goes on watching while the test
        // types.
        modelTester = std::make_unique<QAbstractItemModelTester>(
            &panel->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        host.resize(panel->size());
        // Matters when one test builds several panels: a child created under a host that is
        // already visible stays hidden until it is shown itself.
        panel->show();
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
        return panel;
    }

    static QStringList rows(const CommandPaletteView& panel)
    {
        QStringList names;
        for (int row = 0; row < panel.model().rowCount(); ++row)
            names.append(panel.model().index(row).data().toString());
        return names;
    }

    static void type(CommandPaletteView& panel, const QString& text) { QTest::keyClicks(&panel.searchField(), text); }
    // Arrows, Return and Escape go to the search field like any text, because the field keeps the
    // focus while the user moves through the list.
    static void press(CommandPaletteView& panel, Qt::Key key) { QTest::keyClick(&panel.searchField(), key); }

    static QPoint rowCentre(const CommandPaletteView& panel, int row)
    {
        return panel.list().visualRect(panel.model().index(row)).center();
    }

    // Declared first so that temporary preferences are in place before anything else, and the font
    // test does not touch the real ones.
    test::TemporaryPreferences preferences;
    // The panel lives inside a window, as over the database window.
    QWidget host;
    std::unique_ptr<QAbstractItemModelTester> modelTester;
    QStringList events;
};

TEST_F(CommandPaletteViewTest, StartsWithEveryTableInOrderAndTheFirstSelected)
{
    const auto panel = shownPanel({"Zebra", "apple", "orders"});
    EXPECT_EQ(panel->size(), QSize(600, 400));
    EXPECT_EQ(rows(*panel), (QStringList{"Zebra", "apple", "orders"}));
    EXPECT_EQ(panel->model().selectedIndex(), 0);
    EXPECT_TRUE(panel->searchField().text().isEmpty());
    EXPECT_EQ(panel->searchField().placeholderText(), "Search tables...");
    // A widget counts as visible only when its parents are shown too, which is why the panel is
    // shown in a window before these checks.
    EXPECT_FALSE(panel->clearButton().isVisible());
    EXPECT_TRUE(panel->list().isVisible());
    EXPECT_FALSE(panel->emptyState().isVisible());
    // The field takes the keyboard focus a moment after the panel appears.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->searchField().hasFocus(); }, 1000));
}

TEST_F(CommandPaletteViewTest, TypingRanksTheMatchesAndKeepsTheMatchedOffsets)
{
    const auto panel = shownPanel({"customer_orders", "orders", "order_items", "users", "a users", "xusers"});
    struct Case {
        QString text;
        QStringList expected;
    };
    // A match at the start ranks first, then one that begins earlier: "xusers" matches from 1, "a
    // users" from 2. Letters need not be adjacent, so "customer_orders" still matches "USERS" but
    // comes last. "order_items" precedes "orders" although it was passed in after it.
    const QList<Case> cases = {
        {"ord", {"order_items", "orders", "customer_orders"}},
        // Spaces are part of the query, never trimmed.
        {" users", {"a users"}},
        {"USERS", {"users", "xusers", "a users", "customer_orders"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text.toStdString());
        // Keys add to the text already there, so each case starts from an empty field.
        panel->searchField().clear();
        type(*panel, test.text);
        EXPECT_EQ(rows(*panel), test.expected);
    }
    panel->searchField().clear();
    type(*panel, "ord");
    const QModelIndex last = panel->model().index(2);
    // The third row is "customer_orders". Each letter takes the first place it can: "o" at 4, the
    // next "r" at 7, then "d" at 11. The unbroken "ord" at 9 to 11 is not preferred.
    EXPECT_EQ(last.data(CommandPaletteModel::matchedIndicesRole).value<QList<qint64>>(), (QList<qint64>{4, 7, 11}));
}

TEST_F(CommandPaletteViewTest, ArrowsMoveTheSelectionAndStopAtBothEnds)
{
    const auto panel = shownPanel({"a", "b", "c"});
    press(*panel, Qt::Key_Up);
    EXPECT_EQ(panel->model().selectedIndex(), 0);
    // Four steps over three rows: the last two must leave the selection at index 2 and not wrap
    // round to the top.
    for (int i = 0; i < 4; ++i)
        press(*panel, Qt::Key_Down);
    EXPECT_EQ(panel->model().selectedIndex(), 2);
    press(*panel, Qt::Key_Up);
    EXPECT_EQ(panel->model().selectedIndex(), 1);
    EXPECT_TRUE(panel->model().index(1).data(CommandPaletteModel::isSelectedRole).toBool());
    EXPECT_FALSE(panel->model().index(0).data(CommandPaletteModel::isSelectedRole).toBool());
    // Moving the selection must neither pick a table nor dismiss the panel.
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(CommandPaletteViewTest, EveryChangeOfTheTextSelectsTheFirstRowAndScrollsBackToIt)
{
    QStringList tables;
    // The numbers are padded to three digits, from "table_000" to "table_199", which is far more
    // than the list can show at once.
    for (int i = 0; i < 200; ++i)
        tables.append(QStringLiteral("table_%1").arg(i, 3, 10, QLatin1Char('0')));
    const auto panel = shownPanel(tables);
    for (int i = 0; i < 120; ++i)
        press(*panel, Qt::Key_Down);
    EXPECT_EQ(panel->model().selectedIndex(), 120);
    // The selected row sits in the middle of the list.
    const QRect selected = panel->list().visualRect(panel->model().index(120));
    // Centring is exact only to within a row, so the tolerance is one row's height.
    EXPECT_NEAR(selected.center().y(), panel->list().viewport()->height() / 2, selected.height());

    // All 200 names contain a "t", so the list keeps its length and the jump to the top comes from
    // the change of text alone.
    type(*panel, "t");
    EXPECT_EQ(panel->model().selectedIndex(), 0);
    EXPECT_EQ(panel->list().verticalScrollBar()->value(), 0);
    press(*panel, Qt::Key_Down);
    // Emptying the field is a change of text as well and resets the selection from 1 to 0.
    press(*panel, Qt::Key_Backspace);
    EXPECT_EQ(panel->model().selectedIndex(), 0);
}

TEST_F(CommandPaletteViewTest, ReturnPicksTheSelectedTableThenDismisses)
{
    const auto panel = shownPanel({"customers", "orders", "order_items"});
    type(*panel, "ord");
    // "ord" leaves "order_items" and "orders" in this order, so one step down selects "orders".
    press(*panel, Qt::Key_Down);
    press(*panel, Qt::Key_Return);
    // The table is reported before the dismissal; the receiver can rely on having it when the
    // panel is told to go.
    EXPECT_EQ(events, (QStringList{"select orders", "dismiss"}));
}

TEST_F(CommandPaletteViewTest, AClickOnARowPicksItAtOnce)
{
    const auto panel = shownPanel({"customers", "orders", "products"});
    // The first row is still selected, so the pick must follow the row under the mouse and not the
    // selection.
    QTest::mouseClick(panel->list().viewport(), Qt::LeftButton, {}, rowCentre(*panel, 2));
    EXPECT_EQ(events, (QStringList{"select products", "dismiss"}));
}

TEST_F(CommandPaletteViewTest, EscapeDismissesWithoutClearingTheText)
{
    const auto panel = shownPanel({"customers"});
    type(*panel, "cus");
    press(*panel, Qt::Key_Escape);
    EXPECT_EQ(events, QStringList{"dismiss"});
    EXPECT_EQ(panel->searchField().text(), "cus");
}

TEST_F(CommandPaletteViewTest, NothingToPickShowsNoTablesFound)
{
    // The list can be empty for two reasons, no tables at all or no match for the text, and both
    // must look and behave the same.
    for (const QStringList& tables : {QStringList{}, QStringList{"customers", "orders"}}) {
        SCOPED_TRACE(tables.join(',').toStdString());
        // The events belong to the fixture, so the dismissal of the first round would otherwise
        // still be there in the second.
        events.clear();
        const auto panel = shownPanel(tables);
        if (!tables.isEmpty())
            type(*panel, "zzz");
        EXPECT_TRUE(panel->emptyState().isVisible());
        EXPECT_FALSE(panel->list().isVisible());
        const QList<QLabel*> labels = panel->emptyState().findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                                [](const QLabel* label) { return label->text() == "No tables found"; }));
        press(*panel, Qt::Key_Down);
        press(*panel, Qt::Key_Up);
        press(*panel, Qt::Key_Return);
        // The selected index stays 0 even though there is no row 0, so Return has to check it
        // against the row count before it picks.
        EXPECT_EQ(panel->model().selectedIndex(), 0);
        EXPECT_TRUE(events.isEmpty());
        press(*panel, Qt::Key_Escape);
        EXPECT_EQ(events, QStringList{"dismiss"});
    }
}

TEST_F(CommandPaletteViewTest, TheClearButtonShowsWhileThereIsTextAndEmptiesTheField)
{
    const auto panel = shownPanel({"customers", "orders"});
    EXPECT_FALSE(panel->clearButton().isVisible());
    type(*panel, "o");
    EXPECT_TRUE(panel->clearButton().isVisible());
    // The button works on the text only: the full list comes back with its first row selected, and
    // the panel is not dismissed.
    QTest::mouseClick(&panel->clearButton(), Qt::LeftButton);
    EXPECT_TRUE(panel->searchField().text().isEmpty());
    EXPECT_FALSE(panel->clearButton().isVisible());
    EXPECT_EQ(rows(*panel), (QStringList{"customers", "orders"}));
    EXPECT_EQ(panel->model().selectedIndex(), 0);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(CommandPaletteViewTest, ASelectionPastTheEndOfShrunkTablesPicksNothingUntilUp)
{
    const auto panel = shownPanel({"a", "b", "c", "d"});
    press(*panel, Qt::Key_Down);
    press(*panel, Qt::Key_Down);
    press(*panel, Qt::Key_Down);
    // The new tables end at index 1 while the selection stays at 3. It is not pulled back, so no
    // row is drawn as selected and Return has nothing to pick.
    panel->setTables({"a", "b"});
    EXPECT_EQ(panel->model().selectedIndex(), 3);
    for (int row = 0; row < 2; ++row)
        EXPECT_FALSE(panel->model().index(row).data(CommandPaletteModel::isSelectedRole).toBool());
    press(*panel, Qt::Key_Return);
    EXPECT_TRUE(events.isEmpty());
    // The first step leads from 3 to 2, still past the end; the second reaches 1, the last row,
    // and Return works again.
    press(*panel, Qt::Key_Up);
    press(*panel, Qt::Key_Up);
    EXPECT_EQ(panel->model().selectedIndex(), 1);
    press(*panel, Qt::Key_Return);
    EXPECT_EQ(events, (QStringList{"select b", "dismiss"}));
}

TEST_F(CommandPaletteViewTest, TablesChangingWhileOpenKeepTheSearchText)
{
    const auto panel = shownPanel({"orders"});
    type(*panel, "ord");
    // The new tables pass through the search already typed: "users" drops out, and "old_orders"
    // falls behind "orders" because its match starts later.
    panel->setTables({"old_orders", "orders", "users"});
    EXPECT_EQ(panel->searchField().text(), "ord");
    EXPECT_EQ(rows(*panel), (QStringList{"orders", "old_orders"}));
}

// Counts the pixels of a row image close to a colour.
int pixelsNear(const QImage& image, const QRect& area, const QColor& colour)
{
    int count = 0;
    // QRect's bottom and right are the last pixels inside the area, so both loops include them.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // The differences of red, green and blue are added up and must stay below 40: 10, 15
            // and 14 still count, 10, 15 and 15 do not. Slightly blended pixels at the edge of a
            // letter can thus be included.
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green())
                    + std::abs(pixel.blue() - colour.blue())
                < 40)
                ++count;
        }
    }
    return count;
}

TEST_F(CommandPaletteViewTest, RowsDrawMatchedCharactersAndTheSelectionInTheHighlightColour)
{
    const auto panel = shownPanel({"orders", "users"});
    type(*panel, "s");
    // Both match; "users" is selected, "orders" is not.
    ASSERT_EQ(rows(*panel), (QStringList{"users", "orders"}));
    // The rectangles below are used directly as pixel positions in this image, which presumes a
    // device pixel ratio of 1.
    const QImage image = panel->grab().toImage();
    const QColor highlight = panel->palette().color(QPalette::Highlight);
    // Row rectangles are relative to the list's viewport and the image covers the whole panel, so
    // they are moved by this offset.
    const QPoint viewportOrigin = panel->list().viewport()->mapTo(panel.get(), QPoint(0, 0));
    const QRect selectedRow = panel->list().visualRect(panel->model().index(0)).translated(viewportOrigin);
    const QRect otherRow = panel->list().visualRect(panel->model().index(1)).translated(viewportOrigin);
    // A row begins with its inset, the symbol and a gap; the table's name starts after these
    // three.
    const int textLeft = viewportOrigin.x() + CommandPaletteRow::horizontalInset + CommandPaletteRow::symbolWidth + CommandPaletteRow::spacing;
    // The selected row is filled with the highlight colour, so more than half of its pixels must
    // be close to it even with the text on top.
    EXPECT_GT(pixelsNear(image, selectedRow, highlight), selectedRow.width() * selectedRow.height() / 2);
    // In "orders" only the final "s" is in the highlight colour: its right part.
    const QFontMetrics metrics(AppSettings::shared().getUIFont());
    // Has to be measured in the font the rows are drawn with, or the border between "order" and
    // "s" would be in the wrong place.
    const int prefixWidth = metrics.horizontalAdvance(QStringLiteral("order"));
    // One pixel narrower than the text, so that the edge of the coloured "s" does not count as
    // part of the unmatched letters.
    const QRect prefix(textLeft, otherRow.top(), prefixWidth - 1, otherRow.height());
    const QRect rest(textLeft + prefixWidth, otherRow.top(), 3 * metrics.averageCharWidth(), otherRow.height());
    // The highlight hue, darkened or lightened as far as the row's colour asks.
    const QColor matched = readableOn(highlight, panel->palette().color(QPalette::Window));
    EXPECT_EQ(pixelsNear(image, prefix, matched), 0);
    EXPECT_GT(pixelsNear(image, rest, matched), 3);
}

TEST_F(CommandPaletteViewTest, FollowsTheInterfaceFontSetting)
{
    const auto panel = shownPanel({"orders"});
    // Measured before the setting changes, as the panel is not built anew and the same row must
    // grow in place.
    const int rowHeight = panel->list().visualRect(panel->model().index(0)).height();
    AppSettings::shared().setUiFontSize(AppSettings::shared().uiFontSize() + 8);
    EXPECT_EQ(panel->searchField().font(), AppSettings::shared().getUIFont());
    EXPECT_GT(panel->list().visualRect(panel->model().index(0)).height(), rowHeight);
}

}  // namespace
}  // namespace vorn
