/*
 * Drives the command palette inside real database windows over a SQLite file with four tables. A
 * test shows a window, opens the palette, types or clicks as a user would, and then looks at the
 * tabs, the focus and whether the palette is gone. Keyboard focus depends on an active window, so
 * the helpers wait for that and for the table list before a test goes on. Closing, focusing and
 * reloading finish through the event loop, which is why their outcome is waited for and not read
 * at once.
 */
#include "views/commandpalette/CommandPaletteOverlay.h"

#include "views/AppNotifications.h"
#include "models/AppSettings.h"
#include "services/ConnectionManager.h"
#include "services/DatabaseSession.h"
#include "views/commandpalette/CommandPaletteModel.h"
#include "views/commandpalette/CommandPaletteView.h"
#include "views/sidebar/DatabaseSidebarView.h"
#include "views/window/MainDatabaseView.h"
#include "views/grid/DataGridView.h"
#include "views/browser/TableBrowserView.h"
#include "views/window/TabContentArea.h"
#include "views/tabs/TabModel.h"

#include "support/AwaitTask.h"
#include "support/SqliteTestFile.h"
#include "support/TemporaryPreferences.h"
#include "support/TestEnvironment.h"

#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace vorn {
namespace {

// The windows are local to the tests and are destroyed before the manager and the folder they work
// with.
class CommandPaletteOverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running without a database.
        ASSERT_TRUE(folder.isValid());
        test::makeSqliteFile(shopPath(), {QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY)"), QStringLiteral("CREATE TABLE apple (id INTEGER PRIMARY KEY)"), QStringLiteral("CREATE TABLE Zebra (id INTEGER PRIMARY KEY)"), QStringLiteral("CREATE TABLE order_items (id INTEGER PRIMARY KEY)")});
    }

    QString shopPath() const { return folder.filePath(QStringLiteral("shop.db")); }

    // Every call makes a new connection id, so two windows in one test have separate sessions on
    // the same file.
    std::shared_ptr<DatabaseSession> shopSession() const
    {
        Connection connection;
        connection.id = QUuid::createUuid();
        connection.name = QStringLiteral("Shop");
        connection.type = DatabaseType::sqlite;
        connection.filePath = shopPath();
        connection.createdAt = QDateTime::currentDateTimeUtc();
        connection.pageSize = 100;
        return std::make_shared<DatabaseSession>(connection);
    }

    // A shown, active window whose tables are loaded.
    std::unique_ptr<MainDatabaseView> shownView()
    {
        auto view = std::make_unique<MainDatabaseView>(shopSession(), manager, AppSettings::shared(), nullptr);
        view->resize(1200, 800);
        view->show();
        view->activateWindow();
        // EXPECT is used because ASSERT returns without a value, which a function returning a
        // pointer does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->session().tables().size() == 4; }, 5000));
        return view;
    }

    // The panel returned belongs to the opening that is shown now; after a close the tests call
    // this again for the next one.
    static CommandPaletteView& openPalette(MainDatabaseView& view)
    {
        view.showCommandPalette();
        EXPECT_TRUE(view.isCommandPaletteShown());
        CommandPaletteView& panel = view.commandPaletteOverlay()->panel();
        EXPECT_TRUE(QTest::qWaitFor([&] { return panel.searchField().hasFocus(); }, 1000));
        return panel;
    }

    // Reads the names as the list displays them, in their ranked order and after filtering.
    static QStringList rows(const CommandPaletteView& panel)
    {
        QStringList names;
        for (int row = 0; row < panel.model().rowCount(); ++row)
            names.append(panel.model().index(row).data().toString());
        return names;
    }

    // The palette may stay for a moment after the key or click that closes it, so a plain check
    // right afterwards could come too early.
    static bool waitForClosed(const MainDatabaseView& view)
    {
        return QTest::qWaitFor([&] { return !view.isCommandPaletteShown(); }, 1000);
    }

    // Gives null if the table has no view or its view is not a table browser, so a test has to
    // check the result before using it.
    static DataGridView* grid(const MainDatabaseView& view, const QString& table)
    {
        auto* browser = qobject_cast<TableBrowserView*>(view.contentArea().viewFor(DatabaseTab::table(table)));
        return browser ? browser->grid() : nullptr;
    }

    test::TemporaryPreferences preferences;
    QTemporaryDir folder;
    ConnectionManager manager;
};

TEST_F(CommandPaletteOverlayTest, CoversTheWindowWithThePanelCentredAndTheTablesInCodePointOrder)
{
    const auto view = shownView();
    CommandPaletteView& panel = openPalette(*view);
    const CommandPaletteOverlay& overlay = *view->commandPaletteOverlay();
    EXPECT_EQ(overlay.geometry(), view->rect());
    EXPECT_TRUE(overlay.isVisible());
    // The panel's geometry is relative to the overlay, so its centre is mapped to the window
    // before the two are compared.
    EXPECT_EQ(overlay.mapTo(view.get(), panel.geometry().center()), view->rect().center());
    // The capital "Z" (90) comes before "a" (97), and "_" (95) before "s" (115), so "Zebra" leads
    // and "order_items" precedes "orders". An order that ignores case would put "apple" first.
    EXPECT_EQ(rows(panel), (QStringList{"Zebra", "apple", "order_items", "orders"}));

    // It follows the window's size.
    view->resize(1000, 600);
    EXPECT_EQ(overlay.geometry(), view->rect());
    EXPECT_EQ(overlay.mapTo(view.get(), panel.geometry().center()), view->rect().center());
}

TEST_F(CommandPaletteOverlayTest, ReturnOpensTheTableAsAPermanentTabAndFocusesItsGridOnce)
{
    const auto view = shownView();
    // The picked table is the preview tab: it becomes permanent, no second tab.
    view->tabModel().openTableTemporarily(QStringLiteral("orders"));
    ASSERT_TRUE(view->tabModel().temporaryTab().has_value());
    // The spy has to exist before the palette is used, or it would miss the request.
    QSignalSpy focusRequests(&AppNotifications::shared(), &AppNotifications::focusTableView);

    CommandPaletteView& panel = openPalette(*view);
    QTest::keyClicks(&panel.searchField(), QStringLiteral("orders"));
    QTest::keyClick(&panel.searchField(), Qt::Key_Return);

    EXPECT_TRUE(waitForClosed(*view));
    EXPECT_EQ(view->tabModel().openTabs(), QList<DatabaseTab>{DatabaseTab::table(QStringLiteral("orders"))});
    EXPECT_EQ(view->tabModel().selectedTab(), DatabaseTab::table(QStringLiteral("orders")));
    EXPECT_FALSE(view->tabModel().temporaryTab().has_value());
    // The request has not gone out yet when the palette closes; it follows from the event loop.
    EXPECT_EQ(focusRequests.count(), 0);
    DataGridView* orders = grid(*view, QStringLiteral("orders"));
    ASSERT_NE(orders, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return orders->hasFocus(); }, 1000));
    // Leaves time for a second request to arrive. Without this pause the count below could be 1
    // just because it was read early.
    QTest::qWait(200);
    EXPECT_EQ(focusRequests.count(), 1);
}

TEST_F(CommandPaletteOverlayTest, AClickOnARowOpensThatTable)
{
    const auto view = shownView();
    CommandPaletteView& panel = openPalette(*view);
    // Row 1 is "apple", right behind "Zebra". The rectangle is in the coordinates of the list's
    // viewport, so the click goes to the viewport and not to the list.
    const QPoint apple = panel.list().visualRect(panel.model().index(1)).center();
    QTest::mouseClick(panel.list().viewport(), Qt::LeftButton, {}, apple);
    EXPECT_TRUE(waitForClosed(*view));
    EXPECT_EQ(view->tabModel().selectedTab(), DatabaseTab::table(QStringLiteral("apple")));
}

TEST_F(CommandPaletteOverlayTest, EscapeOrAClickOnTheDimmedAreaClosesWithoutOpening)
{
    const auto view = shownView();
    // Both ways of closing run in the same window, so the second round also shows that the palette
    // opens again after Escape.
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "click" : "Escape");
        CommandPaletteView& panel = openPalette(*view);
        QTest::keyClicks(&panel.searchField(), QStringLiteral("ord"));
        if (click) {
            // Inside the panel nothing closes; outside it does.
            QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(300, 390));
            EXPECT_TRUE(view->isCommandPaletteShown());
            EXPECT_TRUE(panel.searchField().hasFocus());
            // The panel is 600 by 400 and centred in 1200 by 800, so it begins at (300, 200) and
            // this point lies well outside it.
            QTest::mouseClick(view->commandPaletteOverlay(), Qt::LeftButton, {}, QPoint(20, 20));
        } else {
            QTest::keyClick(&panel.searchField(), Qt::Key_Escape);
        }
        EXPECT_TRUE(waitForClosed(*view));
        EXPECT_TRUE(view->tabModel().openTabs().isEmpty());
    }
}

TEST_F(CommandPaletteOverlayTest, EachOpeningStartsAfreshAndOpeningAgainWhileShownKeepsTheState)
{
    const auto view = shownView();
    CommandPaletteView& panel = openPalette(*view);
    QTest::keyClicks(&panel.searchField(), QStringLiteral("ord"));
    QTest::keyClick(&panel.searchField(), Qt::Key_Down);
    // A second call while the palette is shown must not build a new panel: the address, the text
    // and the selected row, moved to 1 by the Down key, all stay.
    view->showCommandPalette();
    EXPECT_EQ(&view->commandPaletteOverlay()->panel(), &panel);
    EXPECT_EQ(panel.searchField().text(), "ord");
    EXPECT_EQ(panel.model().selectedIndex(), 1);

    QTest::keyClick(&panel.searchField(), Qt::Key_Escape);
    ASSERT_TRUE(waitForClosed(*view));
    // Closing has thrown the search away, so the new opening lists all four tables again with the
    // first one selected.
    CommandPaletteView& fresh = openPalette(*view);
    EXPECT_TRUE(fresh.searchField().text().isEmpty());
    EXPECT_EQ(fresh.model().selectedIndex(), 0);
    EXPECT_EQ(rows(fresh).size(), 4);
}

TEST_F(CommandPaletteOverlayTest, TheListFollowsTheSessionsTables)
{
    const auto view = shownView();
    CommandPaletteView& panel = openPalette(*view);
    QTest::keyClicks(&panel.searchField(), QStringLiteral("ord"));
    test::await(view->session().executeQuery(QStringLiteral("CREATE TABLE old_orders (id INTEGER)")));
    // Three of the now five tables match "ord". The wait ends once the open palette shows the
    // third, without anything typed again.
    test::await(view->session().reloadTableList());
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows(panel).size() == 3; }, 5000));
    // By name "old_orders" would come before both others, but it matches in the middle and they
    // match at the start, so it ranks last.
    EXPECT_EQ(rows(panel), (QStringList{"order_items", "orders", "old_orders"}));
    EXPECT_EQ(panel.searchField().text(), "ord");
}

TEST_F(CommandPaletteOverlayTest, AFocusRequestActsOnlyOnTheShownTableOfTheActiveWindow)
{
    // This window is shown first and has the same table open, so it could answer the request too.
    // The one shown after it becomes the active window.
    const auto other = shownView();
    other->tabModel().openTablePermanently(QStringLiteral("orders"));
    const auto view = shownView();
    view->tabModel().openTablePermanently(QStringLiteral("orders"));
    // Opened later, so it would take the focus last if hidden tabs took it.
    view->tabModel().openTablePermanently(QStringLiteral("Zebra"));
    CommandPaletteView& panel = openPalette(*view);
    QTest::keyClicks(&panel.searchField(), QStringLiteral("orders"));
    QTest::keyClick(&panel.searchField(), Qt::Key_Return);

    DataGridView* orders = grid(*view, QStringLiteral("orders"));
    ASSERT_NE(orders, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return orders->hasFocus(); }, 1000));
    // A grid that wrongly claims the focus might do so a little later, so the focus is checked
    // again after a pause.
    QTest::qWait(50);
    EXPECT_TRUE(orders->hasFocus());
    // A window remembers its focus widget even while it is inactive, so a request handled by the
    // wrong window would show here.
    EXPECT_NE(other->window()->focusWidget(), grid(*other, QStringLiteral("orders")));
}

}  // namespace
}  // namespace vorn
