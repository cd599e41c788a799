/*
 * Drives a real DatabaseTabBar in a shown window with synthetic mouse, drag, wheel and context
 * menu events, and reads the outcome from the bar and from the TabModel behind it. The model holds
 * the open tabs and the selection; the bar shows them and turns input into changes of the model,
 * so the tests act from both sides. The unsaved mark also depends on the EditBuffer that both of
 * them are given. A drag carries the tab's id as text, and a drop moves the tab with that id to
 * the place of the tab under the pointer.
 */
#include "views/tabs/DatabaseTabBar.h"

#include "models/AppSettings.h"
#include "models/EditBuffer.h"
#include "models/UpdateRowEdit.h"
#include "views/tabs/TabModel.h"

#include "support/TemporaryPreferences.h"
#include "support/TestEnvironment.h"

#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace vorn {
namespace {

// Each test gets its own model, buffer, window and bar, while AppSettings::shared() is one object
// for the whole process.
class DatabaseTabBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(700, 100);
        bar.resize(700, bar.height());
        window.show();
        // The simulated input needs a window that is really on screen. A fatal failure here makes
        // GoogleTest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void openTables(const QStringList& names)
    {
        for (const QString& name : names)
            tabs.openTablePermanently(name);
    }

    QPoint centreOf(int index) const { return bar.tabRect(index).center(); }
    // A point on the title, 40 pixels in from the tab's left edge and off the close control, for
    // hovering a tab without touching its control.
    QPoint titlePoint(int index) const { return bar.tabRect(index).topLeft() + QPoint(40, bar.tabRect(index).height() / 2); }
    QPoint closePoint(int index) const { return bar.closeControlRect(index).center(); }

    void click(const QPoint& position) { QTest::mouseClick(&bar, Qt::LeftButton, {}, position); }
    // As the window system delivers it: a click, then the double-click event.
    void doubleClick(const QPoint& position)
    {
        click(position);
        QTest::mouseDClick(&bar, Qt::LeftButton, {}, position);
    }

    void addPendingEdit(const QString& tableName)
    {
        // Only the table name matters to the bar's mark, so the row identifier and both sets of
        // values stay empty.
        editBuffer.addEdit(std::make_shared<UpdateRowEdit>(DatabaseEdit::Header::fresh(tableName, std::nullopt),
                                                           RowIdentifier{}, ColumnValues{}, ColumnValues{}));
    }

    // The ids in bar order, which lets a test compare a whole arrangement with one list.
    QStringList order() const
    {
        QStringList ids;
        for (const DatabaseTab& tab : tabs.openTabs())
            ids.append(tab.id());
        return ids;
    }

    // Drags the data over the tab at the index and drops it there, as the
    // window system delivers a drop; answers whether the drop was taken.
    bool dropOn(int index, const QMimeData& data)
    {
        const QPointF position = centreOf(index);
        QDragEnterEvent enter(position.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&bar, &enter);
        // A widget that refuses the enter event gets no moves and no drop from Qt, so the sequence
        // ends here.
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(position.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&bar, &move);
        // Compared before the drop is sent, since the drop may put another tab at this index.
        EXPECT_EQ(bar.dropTargetTab(), tabs.openTabs().at(index));
        QDropEvent drop(position, Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&bar, &drop);
        // The mark has to go even when the dropped text moves no tab.
        EXPECT_FALSE(bar.dropTargetTab());
        return drop.isAccepted();
    }

    // Plain text as another program might offer it, in contrast to dragData, which builds the data
    // from a tab.
    static std::unique_ptr<QMimeData> textData(const QString& text)
    {
        auto data = std::make_unique<QMimeData>();
        data->setText(text);
        return data;
    }

    // Declared first, so it is in place before the other members are built and is destroyed after
    // them.
    test::TemporaryPreferences preferences;
    EditBuffer editBuffer;
    TabModel tabs{&editBuffer};
    QWidget window;
    // Has to stay below the members it refers to. Being destroyed before its parent window matters
    // too: a QWidget deletes the children it still has, and this one is a member, not a heap
    // object.
    DatabaseTabBar bar{tabs, editBuffer, AppSettings::shared(), &window};
};

TEST_F(DatabaseTabBarTest, OneButtonPerOpenTabTitledByKind)
{
    // The window is already shown, so it is the bar that hides itself while no tab is open.
    EXPECT_FALSE(bar.isVisible());
    tabs.openTablePermanently(QStringLiteral("orders"));
    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.height(), DatabaseTabBar::rowHeight + 1);
    tabs.createNewQueryTab();
    tabs.openNewTableEditor();
    tabs.openQueryLog();

    ASSERT_EQ(bar.count(), 4);
    const QStringList titles{"orders", "Query", "New Table", "Log"};
    for (int index = 0; index < 4; ++index) {
        EXPECT_EQ(bar.shownTitle(index), titles.at(index));
        // Side by side, no spacing, inside the row.
        if (index > 0) {
            // QRect::right() is left + width - 1, so a neighbour without a gap starts at right() +
            // 1.
            EXPECT_EQ(bar.tabRect(index).left(), bar.tabRect(index - 1).right() + 1);
        }
        EXPECT_GE(bar.tabRect(index).top(), 0);
        EXPECT_LE(bar.tabRect(index).bottom(), DatabaseTabBar::rowHeight);
    }

    // Leaves only the first tab, so the next line closes the last one and takes the bar back to
    // its hidden state.
    tabs.closeOtherTabs(tabs.openTabs().at(0));
    tabs.closeTab(tabs.openTabs().at(0));
    EXPECT_EQ(bar.count(), 0);
    EXPECT_FALSE(bar.isVisible());
}

// A temporary tab is a preview with an italic title. It lasts until another tab is selected,
// unless a double click has made it permanent.
TEST_F(DatabaseTabBarTest, AClickSelectsAndADoubleClickMakesThePreviewPermanent)
{
    openTables({"orders"});
    tabs.openTableTemporarily(QStringLiteral("customers"));
    ASSERT_EQ(bar.count(), 2);
    EXPECT_TRUE(bar.titleFont(1).italic());
    EXPECT_FALSE(bar.titleFont(0).italic());

    doubleClick(centreOf(1));
    EXPECT_FALSE(tabs.temporaryTab());
    EXPECT_FALSE(bar.titleFont(1).italic());

    click(centreOf(0));
    EXPECT_EQ(tabs.selectedTab(), DatabaseTab::table(QStringLiteral("orders")));
    // The former preview "customers" survives the change of selection because it is permanent now.
    EXPECT_EQ(bar.count(), 2);

    // Clicking another tab closes the preview, as the model says.
    tabs.openTableTemporarily(QStringLiteral("items"));
    click(centreOf(0));
    // "items" was the third tab and still temporary, so selecting "orders" removed it.
    EXPECT_EQ(tabs.openTabs().size(), 2);
    EXPECT_EQ(tabs.selectedTab(), DatabaseTab::table(QStringLiteral("orders")));
}

// The mark depends on selection, hover and unsaved work together. The tabs are 0 orders with local
// edits, 1 goods_a with an edit in the buffer, 2 goods_b selected and 3 a query with nothing to
// save.
TEST_F(DatabaseTabBarTest, TheCloseControlShowsTheUnsavedDotUntilThePointerIsOnIt)
{
    openTables({"orders", "goods_a", "goods_b"});
    tabs.createNewQueryTab();
    tabs.handleTabSelection(DatabaseTab::table(QStringLiteral("goods_b")));
    // Unsaved work reaches the bar by two routes: the edit state reported to the model, used here,
    // and the edits waiting in the buffer, used on the next line. Only the first makes closing
    // ask.
    tabs.reportEditState(QStringLiteral("orders"), true, 2, true);
    addPendingEdit(QStringLiteral("goods_a"));
    using Mark = DatabaseTabBar::CloseMark;

    // Unhovered, unselected: the dot for unsaved changes (local or pending
    // in the buffer), nothing otherwise; the selected tab shows the cross.
    EXPECT_EQ(bar.closeMark(0), Mark::unsavedDot);
    EXPECT_EQ(bar.closeMark(1), Mark::unsavedDot);
    EXPECT_EQ(bar.closeMark(2), Mark::cross);
    EXPECT_EQ(bar.closeMark(3), Mark::none);
    // The hidden control keeps its place.
    EXPECT_EQ(bar.closeControlRect(3).size(), QSize(14, 14));

    QTest::mouseMove(&bar, titlePoint(3));
    EXPECT_EQ(bar.hoveredTab(), tabs.openTabs().at(3));
    EXPECT_EQ(bar.closeMark(3), Mark::cross);
    EXPECT_EQ(bar.toolTipAt(closePoint(3)), QStringLiteral("Close tab"));

    // Hovering the title brings up the cross only on a tab without unsaved work. Here the dot
    // stays until the pointer is on the control itself.
    QTest::mouseMove(&bar, titlePoint(0));
    EXPECT_EQ(bar.closeMark(0), Mark::unsavedDot);
    EXPECT_EQ(bar.closeMark(3), Mark::none);
    QTest::mouseMove(&bar, closePoint(0));
    EXPECT_EQ(bar.closeMark(0), Mark::cross);
    EXPECT_EQ(bar.toolTipAt(closePoint(0)), QStringLiteral("Unsaved changes"));

    // Closing a tab with local edits asks first.
    QSignalSpy asked(&tabs, &TabModel::closeConfirmationRequested);
    click(closePoint(0));
    EXPECT_EQ(asked.count(), 1);
    EXPECT_EQ(tabs.tabToClose(), DatabaseTab::table(QStringLiteral("orders")));
    // The tab remains open while the question is pending; the model only remembers it in
    // tabToClose.
    EXPECT_EQ(tabs.openTabs().size(), 4);

    // A press that leaves the control before the release closes nothing.
    QTest::mousePress(&bar, Qt::LeftButton, {}, closePoint(3));
    // The press and the release must both land on the close control of the tab. The full click
    // below does close it.
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, titlePoint(3));
    EXPECT_EQ(tabs.openTabs().size(), 4);
    click(closePoint(3));
    EXPECT_EQ(order(), (QStringList{"table_orders", "table_goods_a", "table_goods_b"}));
    EXPECT_EQ(tabs.selectedTab(), DatabaseTab::table(QStringLiteral("goods_b")));

    // Pending edits in the buffer alone do not ask; the next tab moves under
    // the pointer and shows its close mark at once.
    QTest::mouseMove(&bar, closePoint(1));
    click(closePoint(1));
    EXPECT_EQ(order(), (QStringList{"table_orders", "table_goods_b"}));
    EXPECT_EQ(bar.hoveredTab(), DatabaseTab::table(QStringLiteral("goods_b")));
    EXPECT_EQ(bar.closeMark(1), Mark::cross);
}

// The name has 9 + 80 + 8 = 97 characters. Cutting in the middle keeps both "customer_" and
// "_archive" readable, which tell similar tables apart.
TEST_F(DatabaseTabBarTest, ALongTitleIsShortenedInTheMiddleAndShownWholeInItsTooltip)
{
    const QString longName = QStringLiteral("customer_") + QString(80, QLatin1Char('x')) + QStringLiteral("_archive");
    openTables({longName, "orders"});
    const QString shown = bar.shownTitle(0);
    EXPECT_NE(shown, longName);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("customer_")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("_archive")));
    // The limit is in pixels, so the text is measured in the font this tab uses for its title.
    EXPECT_LE(QFontMetrics(bar.titleFont(0)).horizontalAdvance(shown), DatabaseTabBar::maximumTitleWidth);
    EXPECT_EQ(bar.toolTipAt(titlePoint(0)), longName);
    EXPECT_EQ(bar.shownTitle(1), QStringLiteral("orders"));
    EXPECT_EQ(bar.toolTipAt(titlePoint(1)), QStringLiteral("orders"));
}

// The bar has to react to a font change while tabs are open. The larger font may widen a button
// but not push it beyond the row height.
TEST_F(DatabaseTabBarTest, TheButtonsFollowTheInterfaceFont)
{
    AppSettings& settings = AppSettings::shared();
    // Sets a known starting size, because the settings object is shared and the width below is
    // compared with the one at this size.
    settings.setUiFontSize(13);
    openTables({"orders"});
    const int width = bar.tabRect(0).width();
    settings.setUiFontSize(18);
    EXPECT_EQ(bar.titleFont(0), settings.getUIFont());
    EXPECT_GT(bar.tabRect(0).width(), width);
    EXPECT_LE(bar.tabRect(0).height(), DatabaseTabBar::rowHeight);
}

// The menu has the same five entries, separator included, on each tab it is opened for. A command
// with nothing to do stays enabled and changes nothing, such as closing to the right of the last
// tab.
TEST_F(DatabaseTabBarTest, TheContextMenuOffersItsCommandsOnEveryTab)
{
    openTables({"a", "b", "c", "d"});
    // Opens a new menu for the tab at the index, compares its entries and triggers the one with
    // the given text. The index is looked up at the time of the call, so each call below acts on
    // the tabs left by the one before.
    auto runMenuItem = [&](int index, const QString& text) {
        QMenu* menu = bar.makeContextMenu(tabs.openTabs().at(index));
        QStringList texts;
        for (QAction* action : menu->actions()) {
            texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            EXPECT_TRUE(action->isEnabled());
        }
        EXPECT_EQ(texts, (QStringList{"New Tab", "-", "Close Tab", "Close Other Tabs", "Close Tabs to the Right"}));
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                action->trigger();
        }
        // The caller disposes of the menu, which also keeps it from being found by the findChild
        // call further down.
        delete menu;
    };

    runMenuItem(1, QStringLiteral("Close Tabs to the Right"));
    EXPECT_EQ(order(), (QStringList{"table_a", "table_b"}));
    // Tab b is the last one now, so nothing lies to its right and the order stays.
    runMenuItem(1, QStringLiteral("Close Tabs to the Right"));
    EXPECT_EQ(order(), (QStringList{"table_a", "table_b"}));
    runMenuItem(1, QStringLiteral("Close Other Tabs"));
    EXPECT_EQ(order(), QStringList{"table_b"});
    runMenuItem(0, QStringLiteral("Close Other Tabs"));
    EXPECT_EQ(order(), QStringList{"table_b"});
    runMenuItem(0, QStringLiteral("New Tab"));
    ASSERT_EQ(tabs.openTabs().size(), 2);
    // The new query is appended behind table_b, so closing index 0 next leaves only the query.
    EXPECT_EQ(tabs.openTabs().at(1).kind(), DatabaseTab::Kind::query);
    runMenuItem(0, QStringLiteral("Close Tab"));
    EXPECT_EQ(tabs.openTabs().size(), 1);
    EXPECT_EQ(tabs.openTabs().at(0).kind(), DatabaseTab::Kind::query);

    // A right click pops the menu up over the bar.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, centreOf(0), bar.mapToGlobal(centreOf(0)));
    // Returns while the menu is still open, which is why the test can go on to find it and wait
    // for it to appear.
    QApplication::sendEvent(&bar, &rightClick);
    QMenu* shown = bar.findChild<QMenu*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown->isVisible(); }, 1000));
    shown->close();
}

// The dragged tab ends at the index the target had, whichever side it comes from: table_a dragged
// from 0 onto 2 leaves table_b and table_c before it.
TEST_F(DatabaseTabBarTest, ADraggedTabCarriesItsIdAndADropMovesItToTheTargetsPlace)
{
    // Five tabs: 0 a, 1 b, 2 c, 3 new table, 4 e.
    openTables({"a", "b", "c"});
    tabs.openNewTableEditor();
    openTables({"e"});
    // The id contains a random UUID, so the expected orders have to use the value read here.
    const QString newTableId = tabs.openTabs().at(3).id();
    EXPECT_EQ(DatabaseTabBar::dragData(tabs.openTabs().at(3))->text(), newTableId);

    struct Case {
        QString dragged;
        int target;
        QStringList order;
    };
    // The cases build on each other, each starting from the order the previous one left. The fifth
    // drops table_b on itself and leaves everything in place.
    const Case cases[] = {
        {"table_c", 0, {"table_c", "table_a", "table_b", newTableId, "table_e"}},
        {"table_c", 2, {"table_a", "table_b", "table_c", newTableId, "table_e"}},
        {"table_a", 2, {"table_b", "table_c", "table_a", newTableId, "table_e"}},
        {"table_a", 0, {"table_a", "table_b", "table_c", newTableId, "table_e"}},
        {"table_b", 1, {"table_a", "table_b", "table_c", newTableId, "table_e"}},
        {newTableId, 0, {newTableId, "table_a", "table_b", "table_c", "table_e"}},
        {"table_e", 0, {"table_e", newTableId, "table_a", "table_b", "table_c"}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(dropOn(c.target, *DatabaseTabBar::dragData(*DatabaseTab::fromId(c.dragged))));
        EXPECT_EQ(order(), c.order) << c.dragged.toStdString() << " onto " << c.target;
    }
}

// Any text is accepted as a drop, but only the id of a tab open in this model moves something. Ids
// of tabs open elsewhere, malformed ids and empty text leave the order alone.
TEST_F(DatabaseTabBarTest, DroppedTextFromElsewhereMovesOnlyAnOpenTabOfThisWindow)
{
    openTables({"a", "b", "c"});
    tabs.openQueryLog();
    const QStringList unchanged{"table_a", "table_b", "table_c", "queryLog"};
    // Well formed, but its fresh UUID belongs to no tab opened here.
    const QString otherWindowsQuery = DatabaseTab::query(QUuid::createUuid()).id();
    for (const QString& text : {QStringLiteral("hello"), otherWindowsQuery, QStringLiteral("table_z"),
                                QStringLiteral("query_1234"), QString()}) {
        EXPECT_TRUE(dropOn(0, *textData(text)));
        EXPECT_EQ(order(), unchanged) << text.toStdString();
    }

    // Text that is not UTF-8 is read as nothing.
    QMimeData notUtf8;
    // The bytes ff and fe never occur in UTF-8. The text before them names an open tab, so reading
    // just the valid part would wrongly move table_c.
    notUtf8.setData(QStringLiteral("text/plain"), QByteArray("table_c\xff\xfe"));
    dropOn(0, notUtf8);
    EXPECT_EQ(order(), unchanged);

    // Anything that is not text is refused at the door.
    QMimeData image;
    image.setData(QStringLiteral("image/png"), QByteArray("png"));
    EXPECT_FALSE(dropOn(0, image));

    // The same ids as this window's tabs: the table tab and the log move.
    dropOn(0, *textData(QStringLiteral("table_c")));
    dropOn(1, *textData(QStringLiteral("queryLog")));
    EXPECT_EQ(order(), (QStringList{"table_c", "queryLog", "table_a", "table_b"}));
}

// Sends the events one by one instead of through dropOn, to see the mark between them. The enter
// comes first because Qt passes moves and leaves on to the widget that accepted it.
TEST_F(DatabaseTabBarTest, TheDropTargetMarkFollowsTheDrag)
{
    openTables({"a", "b"});
    const std::unique_ptr<QMimeData> data = textData(QStringLiteral("table_a"));
    QDragEnterEvent enter(centreOf(0), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(&bar, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(bar.dropTargetTab(), tabs.openTabs().at(0));
    QDragMoveEvent move(centreOf(1), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(&bar, &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(move.dropAction(), Qt::MoveAction);
    EXPECT_EQ(bar.dropTargetTab(), tabs.openTabs().at(1));
    // Past the last tab there is nothing to drop on.
    QDragMoveEvent past(QPoint(bar.width() - 2, 18), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(&bar, &past);
    EXPECT_FALSE(past.isAccepted());
    EXPECT_FALSE(bar.dropTargetTab());
    // Marks a tab again, since the move past the end cleared the mark and the leave event would
    // have nothing to remove.
    QApplication::sendEvent(&bar, &move);
    QDragLeaveEvent leave;
    QApplication::sendEvent(&bar, &leave);
    EXPECT_FALSE(bar.dropTargetTab());
}

// draggingTabChanged is expected twice per drag: once with the tab when it starts and once with
// nothing when it ends.
TEST_F(DatabaseTabBarTest, ADragDimsItsTabUntilItEnds)
{
    openTables({"a", "b", "c"});
    // The drop arrives while the drag runs, as the window system delivers it.
    QList<std::optional<DatabaseTab>> dragging;
    bool dropped = false;
    QObject::connect(&bar, &DatabaseTabBar::draggingTabChanged, &bar, [&] {
        dragging.append(bar.draggingTab());
        // The flag allows a single drop, made while the bar still reports a dragged tab. The
        // closing signal carries no tab and so drops nothing.
        if (bar.draggingTab() && !std::exchange(dropped, true))
            dropOn(0, *DatabaseTabBar::dragData(*bar.draggingTab()));
    });
    QTest::mousePress(&bar, Qt::LeftButton, {}, centreOf(2));
    // Thirty pixels is more than Qt's default start distance of 10, so the press turns into a
    // drag.
    QTest::mouseMove(&bar, centreOf(2) - QPoint(30, 0));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, centreOf(2) - QPoint(30, 0));

    ASSERT_EQ(dragging.size(), 2);
    EXPECT_EQ(dragging.at(0), DatabaseTab::table(QStringLiteral("c")));
    EXPECT_FALSE(dragging.at(1));
    EXPECT_EQ(order(), (QStringList{"table_c", "table_a", "table_b"}));
    // A drag is no click.
    EXPECT_EQ(tabs.selectedTab(), DatabaseTab::table(QStringLiteral("c")));

    // A drag that ends nowhere clears the dimming as well.
    dragging.clear();
    // Selects a tab other than the one dragged next, so a drag mistaken for a click would show as
    // a changed selection. The dropped flag is still set from the first drag, so the handler drops
    // nothing this time.
    tabs.handleTabSelection(tabs.openTabs().at(1));
    QTest::mousePress(&bar, Qt::LeftButton, {}, centreOf(0));
    QTest::mouseMove(&bar, centreOf(0) + QPoint(30, 0));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, centreOf(0) + QPoint(30, 0));
    ASSERT_EQ(dragging.size(), 2);
    EXPECT_FALSE(bar.draggingTab());
    EXPECT_EQ(tabs.selectedTab(), DatabaseTab::table(QStringLiteral("a")));
}

// A tab out of view is scrolled to the middle of the bar, except near the ends, where the offset
// stays between 0 and the content width minus the bar width.
TEST_F(DatabaseTabBarTest, SelectingATabOutOfViewScrollsItToTheCentre)
{
    bar.resize(400, bar.height());
    bar.show();
    QStringList names;
    for (int index = 0; index < 12; ++index)
        names.append(QStringLiteral("table_number_") + QString::number(index));
    openTables(names);
    // A difference of two tab positions, so the current scroll offset cancels out.
    const int contentWidth = bar.tabRect(11).right() + 1 - bar.tabRect(0).left();
    // Twelve tabs over more than 1200 pixels average above 100 each. Tab 5 then has its centre
    // well over 200 pixels, half the bar, from both ends and can really be centred.
    ASSERT_GT(contentWidth, 3 * bar.width());
    // Opening the last one selected it: the row ends at the bar's end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.scrollOffset() == contentWidth - bar.width(); }, 2000));

    tabs.handleTabSelection(tabs.openTabs().at(5));
    // One pixel of slack for the rounding of centres to whole numbers.
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(bar.tabRect(5).center().x() - bar.width() / 2) <= 1; }, 2000))
        << bar.tabRect(5).center().x();

    tabs.handleTabSelection(tabs.openTabs().at(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.scrollOffset() == 0; }, 2000));

    // The wheel scrolls sideways, never past the ends.
    QWheelEvent wheel(QPointF(100, 18), bar.mapToGlobal(QPointF(100, 18)), QPoint(), QPoint(0, -120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&bar, &wheel);
    // One wheel step of -120 moves the row by 40 pixels. At that rate the 600 sent back below
    // would be 200 pixels, far more than the 40 available, so it has to stop at 0.
    EXPECT_EQ(bar.scrollOffset(), 40);
    QWheelEvent back(QPointF(100, 18), bar.mapToGlobal(QPointF(100, 18)), QPoint(), QPoint(0, 600), Qt::NoButton, {},
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(&bar, &back);
    EXPECT_EQ(bar.scrollOffset(), 0);
}

}  // namespace
}  // namespace vorn
