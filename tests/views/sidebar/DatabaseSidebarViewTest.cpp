/*
 * Drives a complete database window on a temporary SQLite file, so that clicks, drags, keys and
 * menus pass through the real list, tab model and edit buffer. The fixture loads five tables and
 * then attaches signal spies to the list, which record picks and openings; tests compare these
 * with the selected rows, the tabs and the pending edits. A later update brings the list's
 * selection in line with the selected tab, so tests read a selection right after the input and
 * wait for the follow-up with qWaitFor().
 */
#include "views/sidebar/DatabaseSidebarView.h"

#include "models/AppSettings.h"
#include "models/EditBuffer.h"
#include "models/UpdateRowEdit.h"
#include "services/ConnectionManager.h"
#include "services/DatabaseSession.h"
#include "views/sidebar/DatabaseBreadcrumb.h"
#include "views/window/MainDatabaseView.h"
#include "views/sidebar/SidebarRowDelegate.h"
#include "views/sidebar/SidebarSelection.h"
#include "views/sidebar/SidebarTableList.h"
#include "views/sidebar/SidebarTableModel.h"
#include "views/window/TabContentArea.h"
#include "views/tabs/TabModel.h"

#include "support/AwaitTask.h"
#include "support/SqliteTestFile.h"
#include "support/TemporaryPreferences.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QFrame>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace vorn {
namespace {

// Must stay alphabetical: the sidebar sorts its tables, so the position here is the row number,
// with customers at 0, orders at 2 and suppliers at 4.
const QStringList tableNames = {"customers", "items", "orders", "products", "suppliers"};

// The sidebar of a real database window on a SQLite file with five tables.
class DatabaseSidebarViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("shop.db"));
        QStringList statements;
        for (const QString& name : tableNames)
            statements << QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY)").arg(name);
        test::makeSqliteFile(path, statements);
        session = std::make_shared<DatabaseSession>(test::sqliteConnection(path));
        view = std::make_unique<MainDatabaseView>(session, manager, AppSettings::shared(), std::function<void()>());
        view->resize(1000, 600);
        view->show();
        // contextMenuAt() sends its click through the native window, which has to be on screen
        // first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return model().rowCount() == 5 && !session->isLoading(); }, 5000));
        // The spies come last, so they count nothing from the window's own start-up.
        selected = std::make_unique<QSignalSpy>(&list(), &SidebarTableList::tableSelected);
        opened = std::make_unique<QSignalSpy>(&list(), &SidebarTableList::tableDoubleClicked);
    }

    SidebarTableList& list() const { return view->sidebar().tableList(); }
    SidebarTableModel& model() const { return view->sidebar().tableModel(); }
    TabModel& tabs() const { return view->tabModel(); }

    QPoint rowCentre(int row) const { return list().visualRect(model().index(row)).center(); }

    // The first button is the one that caused the event, the second set those held while it
    // happens. press() passes left for both; a move has no causing button, and the held left
    // button is what makes it a drag; release() has nothing held any more. Positions are viewport
    // coordinates.
    void mouse(QEvent::Type type, const QPoint& position, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = {}) const
    {
        QWidget* viewport = list().viewport();
        QMouseEvent event(type, position, viewport->mapToGlobal(position), button, buttons, modifiers);
        QApplication::sendEvent(viewport, &event);
    }
    void press(int row, Qt::KeyboardModifiers modifiers = {}) const
    {
        mouse(QEvent::MouseButtonPress, rowCentre(row), Qt::LeftButton, Qt::LeftButton, modifiers);
    }
    void dragTo(const QPoint& position) const
    {
        mouse(QEvent::MouseMove, position, Qt::NoButton, Qt::LeftButton);
    }
    void release(const QPoint& position) const
    {
        mouse(QEvent::MouseButtonRelease, position, Qt::LeftButton, Qt::NoButton);
    }
    void click(int row, Qt::KeyboardModifiers modifiers = {}) const
    {
        QTest::mouseClick(list().viewport(), Qt::LeftButton, modifiers, rowCentre(row));
    }

    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex& index : list().selectionModel()->selectedRows())
            rows << index.row();
        // The selection model doesn't promise rows in ascending order; sorting lets tests compare
        // with plain lists.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    QStringList namesSelected() const { return selected->isEmpty() ? QStringList() : names(*selected); }
    static QStringList names(const QSignalSpy& spy)
    {
        QStringList result;
        for (const QList<QVariant>& call : spy)
            result << call.at(0).toString();
        return result;
    }

    // Right-clicks at the position, through the window as the window system
    // delivers it, and returns the texts of the menu that opens ("" for a
    // separator); empty when no menu opens.
    QStringList contextMenuAt(const QPoint& position) const
    {
        // A menu still open from an earlier call would otherwise be read below as if this click
        // had opened it. The new one is left open for chooseFromMenu().
        if (QMenu* open = list().contextMenu())
            open->close();
        QTest::mouseClick(view->windowHandle(), Qt::RightButton, {}, list().viewport()->mapTo(view.get(), position));
        QStringList texts;
        if (QMenu* menu = list().contextMenu()) {
            for (const QAction* action : menu->actions())
                texts << action->text();
        }
        return texts;
    }
    void chooseFromMenu(const QString& text) const
    {
        QMenu* menu = list().contextMenu();
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                action->trigger();
                menu->close();
                return;
            }
        }
        ADD_FAILURE() << "no menu item " << text.toStdString();
    }

    // Destroyed from the bottom up: the spies before the list they watch, the window before its
    // session, and the session before the folder with its database file.
    test::TemporaryPreferences preferences;
    QTemporaryDir folder;
    ConnectionManager manager;
    std::shared_ptr<DatabaseSession> session;
    std::unique_ptr<MainDatabaseView> view;
    std::unique_ptr<QSignalSpy> selected;
    std::unique_ptr<QSignalSpy> opened;
};

TEST_F(DatabaseSidebarViewTest, SQLiteShowsTheSortedTablesWithoutABreadcrumb)
{
    EXPECT_EQ(model().tables(), tableNames);
    EXPECT_FALSE(view->sidebar().breadcrumb().isVisible());
    EXPECT_FALSE(view->sidebar().divider().isVisible());
    EXPECT_EQ(list().mapTo(&view->sidebar(), QPoint()).y(), 0);
}

// The second click changes no selection yet must report again, so a pick can't hang on a change of
// the selection alone.
TEST_F(DatabaseSidebarViewTest, APlainClickPicksItsTableEveryTime)
{
    click(1);
    click(1);
    EXPECT_EQ(namesSelected(), (QStringList{"items", "items"}));
    EXPECT_EQ(selectedRows(), QList<int>{1});
    EXPECT_EQ(view->sidebarSelection().selectedTables(), QStringList{"items"});
    EXPECT_EQ(tabs().temporaryTab(), DatabaseTab::table(QStringLiteral("items")));
}

TEST_F(DatabaseSidebarViewTest, DraggingSelectsARunAndPicksNothing)
{
    press(1);
    dragTo(rowCentre(2));
    dragTo(rowCentre(3));
    EXPECT_EQ(selectedRows(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(view->sidebarSelection().selectedTables(), (QStringList{"items", "orders", "products"}));
    // Back on the start row one row stays selected, and still nothing is picked.
    dragTo(rowCentre(1));
    release(rowCentre(1));
    EXPECT_EQ(selectedRows(), QList<int>{1});
    // Events are processed for a moment, so a pick postponed to the event loop would show up
    // before the check.
    QTest::qWait(10);
    EXPECT_TRUE(selected->isEmpty());

    // Above the first row the run reaches row 0; below the last, the last row.
    press(2);
    // Outside the rows the pointer counts as being on the nearest one. From start row 2, y = -5
    // gives rows 0 to 2. Five rows of 30 pixels take 150, so the point near the bottom of the
    // 600-pixel window is below row 4, and the run turns over to rows 2 to 4.
    dragTo(QPoint(rowCentre(0).x(), -5));
    EXPECT_EQ(selectedRows(), (QList<int>{0, 1, 2}));
    dragTo(QPoint(rowCentre(0).x(), list().viewport()->height() - 2));
    EXPECT_EQ(selectedRows(), (QList<int>{2, 3, 4}));
    release(rowCentre(4));
    QTest::qWait(10);
    EXPECT_EQ(selectedRows(), (QList<int>{2, 3, 4})) << "the run stays after the mouse-up";
    EXPECT_TRUE(selected->isEmpty());
    EXPECT_TRUE(tabs().openTabs().isEmpty());
}

TEST_F(DatabaseSidebarViewTest, ADoubleClickAndReturnOpenAnOrdinaryTab)
{
    // As the window system delivers it: a click, then the double click.
    click(2);
    QTest::mouseDClick(list().viewport(), Qt::LeftButton, {}, rowCentre(2));
    // One pick for both events: the double click adds an opening but no second pick, and the
    // temporary tab of the first click ends up as an ordinary one.
    EXPECT_EQ(namesSelected(), QStringList{"orders"});
    EXPECT_EQ(names(*opened), QStringList{"orders"});
    EXPECT_FALSE(tabs().temporaryTab());
    EXPECT_EQ(tabs().openTabs(), QList<DatabaseTab>{DatabaseTab::table(QStringLiteral("orders"))});

    click(3);
    QTest::keyClick(&list(), Qt::Key_Return);
    EXPECT_EQ(names(*opened), (QStringList{"orders", "products"}));
    EXPECT_EQ(tabs().openTabs().size(), 2);

    // Without a selected row Return opens nothing.
    tabs().createNewQueryTab();
    // A later update deselects the row, so Return has to wait for it; before that, products would
    // still be selected and would open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return selectedRows().isEmpty(); }, 1000));
    QTest::keyClick(&list(), Qt::Key_Return);
    EXPECT_EQ(opened->size(), 2);
}

TEST_F(DatabaseSidebarViewTest, ExtendedSelectionsFallBackToTheSelectedTab)
{
    click(0);
    const qsizetype picks = selected->size();
    // The checks come before any event processing, since the next update undoes the extended
    // selection. Adding orders with Ctrl reports no pick, so customers stays the selected tab.
    click(2, Qt::ControlModifier);
    EXPECT_EQ(selectedRows(), (QList<int>{0, 2}));
    EXPECT_EQ(selected->size(), picks);

    // The update that follows selects the selected tab's table alone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return selectedRows() == QList<int>{0}; }, 1000));
    EXPECT_EQ(namesSelected().last(), QStringLiteral("customers"));

    // With a query tab selected, nothing stays selected.
    tabs().createNewQueryTab();
    ASSERT_TRUE(QTest::qWaitFor([&] { return selectedRows().isEmpty(); }, 1000));
    click(1, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return selectedRows().isEmpty(); }, 1000));
}

TEST_F(DatabaseSidebarViewTest, TheSelectionFollowsTheSelectedTabAndTheArrowKeys)
{
    // Opened permanently, so this tab survives the temporary one for products and can be selected
    // again at the end.
    tabs().openTablePermanently(QStringLiteral("orders"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return selectedRows() == QList<int>{2}; }, 1000));
    EXPECT_EQ(namesSelected(), QStringList{"orders"});

    list().setFocus();
    QTest::keyClick(&list(), Qt::Key_Down);
    EXPECT_EQ(namesSelected().last(), QStringLiteral("products"));
    EXPECT_EQ(tabs().selectedTab(), DatabaseTab::table(QStringLiteral("products")));
    EXPECT_EQ(tabs().temporaryTab(), DatabaseTab::table(QStringLiteral("products")));

    tabs().createNewQueryTab();
    ASSERT_TRUE(QTest::qWaitFor([&] { return selectedRows().isEmpty(); }, 1000));
    tabs().handleTabSelection(DatabaseTab::table(QStringLiteral("orders")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return selectedRows() == QList<int>{2}; }, 1000));
}

TEST_F(DatabaseSidebarViewTest, SingleClicksFollowTheOpenOnSingleClickSetting)
{
    // With the setting off, each click reuses the temporary tab: rows 0, 1 and 2 leave one tab.
    // With it on they leave three ordinary tabs and no temporary one. reset() removes the first
    // round's tab, so both counts start from zero.
    for (const bool permanent : {false, true}) {
        AppSettings::shared().setOpenTableOnSingleClick(permanent);
        tabs().reset();
        for (const int row : {0, 1, 2})
            click(row);
        EXPECT_EQ(tabs().openTabs().size(), permanent ? 3 : 1) << permanent;
        EXPECT_EQ(tabs().temporaryTab().has_value(), !permanent) << permanent;
    }
}

TEST_F(DatabaseSidebarViewTest, AClickElsewhereInTheWindowClearsASelectionOfSeveralRows)
{
    QWidget& content = view->contentArea();
    const auto clickContent = [&] { QTest::mouseClick(&content, Qt::LeftButton, {}, content.rect().center()); };

    click(1);
    clickContent();
    EXPECT_EQ(selectedRows(), QList<int>{1}) << "a single row stays selected";

    press(1);
    dragTo(rowCentre(3));
    release(rowCentre(3));
    // A separate top-level window in the same application: its clicks reach the same QApplication,
    // so they have to be told apart by window.
    QWidget otherWindow;
    otherWindow.resize(200, 200);
    otherWindow.show();
    QTest::mouseClick(&otherWindow, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(selectedRows(), (QList<int>{1, 2, 3})) << "clicks in other windows do not count";

    clickContent();
    EXPECT_TRUE(selectedRows().isEmpty());
}

TEST_F(DatabaseSidebarViewTest, ContextMenusOfferWhatTheDriverSupports)
{
    struct Case {
        const char* what;
        DatabaseFeatures features;
        QStringList rowMenu;
        QStringList emptyAreaMenu;
    };
    // Open and the separator are there in each case, even with nothing after the separator. Open
    // Schema depends on structureView. The empty area offers just Create Table; without that
    // feature no menu opens there and contextMenuAt() returns an empty list.
    const Case cases[] = {
        {"every capability",
         {DatabaseFeatures::structureView, DatabaseFeatures::truncateTable, DatabaseFeatures::dropTable,
          DatabaseFeatures::createTable},
         {"Open", "Open Schema", "", "Truncate Table", "Drop Table"},
         {"Create Table"}},
        {"no truncate or drop", {DatabaseFeatures::structureView}, {"Open", "Open Schema", ""}, {}},
        {"none", {}, {"Open", ""}, {}},
    };
    const QPoint belowTheRows(rowCentre(0).x(), list().viewport()->height() - 2);
    for (const Case& c : cases) {
        list().setSupportedFeatures(c.features);
        EXPECT_EQ(contextMenuAt(rowCentre(3)), c.rowMenu) << c.what;
        EXPECT_EQ(contextMenuAt(belowTheRows), c.emptyAreaMenu) << c.what;
    }
    // The right click selected the row under it alone and picked it.
    EXPECT_EQ(selectedRows(), QList<int>{3});
    EXPECT_EQ(namesSelected().first(), QStringLiteral("products"));
}

TEST_F(DatabaseSidebarViewTest, MenuItemsActOnTheRowUnderThePointer)
{
    press(0);
    dragTo(rowCentre(2));
    release(rowCentre(2));
    // Over a row of the selection, the selection stays and the items act on that row.
    contextMenuAt(rowCentre(1));
    EXPECT_EQ(selectedRows(), (QList<int>{0, 1, 2}));
    // Three rows are selected, but the item opens a tab for items alone, the row that was
    // right-clicked.
    chooseFromMenu(QStringLiteral("Open Schema"));
    EXPECT_EQ(tabs().selectedTab(), DatabaseTab::table(QStringLiteral("items")));
    EXPECT_EQ(tabs().tableState(QStringLiteral("items")).selectedView, TableBrowserViewMode::structure);

    contextMenuAt(rowCentre(4));
    chooseFromMenu(QStringLiteral("Open"));
    EXPECT_EQ(tabs().selectedTab(), DatabaseTab::table(QStringLiteral("suppliers")));
    EXPECT_FALSE(tabs().temporaryTab());

    // The menu key opens the selected row's menu.
    ASSERT_TRUE(QTest::qWaitFor([&] { return selectedRows() == QList<int>{4}; }, 1000));
    // The event's position is (0, 0), over the first row, so acting on suppliers shows that a
    // keyboard request goes by the selection and not by the point.
    QContextMenuEvent fromKeyboard(QContextMenuEvent::Keyboard, QPoint(), list().mapToGlobal(QPoint()));
    QApplication::sendEvent(&list(), &fromKeyboard);
    chooseFromMenu(QStringLiteral("Truncate Table"));
    EXPECT_TRUE(view->editBuffer().isTablePendingTruncate(QStringLiteral("suppliers")));

    contextMenuAt(QPoint(rowCentre(0).x(), list().viewport()->height() - 2));
    chooseFromMenu(QStringLiteral("Create Table"));
    EXPECT_EQ(tabs().selectedTab()->kind(), DatabaseTab::Kind::newTable);
}

TEST_F(DatabaseSidebarViewTest, TruncateAndDropQueueEditsAndADropReplacesTheTruncates)
{
    EditBuffer& buffer = view->editBuffer();
    buffer.addEdit(std::make_shared<UpdateRowEdit>(DatabaseEdit::Header::fresh(QStringLiteral("orders"), std::nullopt),
                                                   RowIdentifier{}, ColumnValues{}, ColumnValues{}));
    for (const char* item : {"Truncate Table", "Truncate Table", "Drop Table"}) {
        contextMenuAt(rowCentre(2));
        chooseFromMenu(QString::fromUtf8(item));
    }
    contextMenuAt(rowCentre(0));
    chooseFromMenu(QStringLiteral("Truncate Table"));

    const QList<DatabaseEditPtr>& edits = buffer.pendingEdits();
    // Of five requests three edits remain: the row edit, then the drop of orders, which took the
    // place of its two truncates, then the truncate of customers. The row edit on orders survives
    // the drop.
    ASSERT_EQ(edits.size(), 3);
    EXPECT_EQ(edits.at(0)->kind(), DatabaseEdit::Kind::updateRow);
    const auto* drop = edits.at(1)->as<DropTableEdit>();
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->table, QStringLiteral("orders"));
    // SQLite names the schema of the opened database file main.
    EXPECT_EQ(drop->schema, QStringLiteral("main"));
    EXPECT_TRUE(drop->ifExists);
    EXPECT_FALSE(drop->cascade);
    const auto* truncate = edits.at(2)->as<TruncateTableEdit>();
    ASSERT_NE(truncate, nullptr);
    EXPECT_EQ(truncate->table, QStringLiteral("customers"));
    EXPECT_EQ(truncate->schema, QStringLiteral("main"));
    EXPECT_FALSE(truncate->restartIdentity);
    EXPECT_FALSE(truncate->cascade);
    // The truncates replaced by the drop are not offered for redo.
    EXPECT_TRUE(buffer.redoStack().isEmpty());
}

TEST_F(DatabaseSidebarViewTest, RowsShowTheirPendingStateAndFollowTheSettings)
{
    struct Case {
        bool selected, emphasized, edits, truncate, drop;
        QColor fill;
    };
    const QPalette palette = list().palette();
    // Both colours come from rowFill() itself and get new alphas from alpha(), so the cases check
    // strength and precedence, not the exact hues.
    const QColor red = SidebarRowDelegate::rowFill(palette, false, false, false, false, true);
    const QColor orange = SidebarRowDelegate::rowFill(palette, false, false, false, true, false);
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    const auto alpha = [](const QColor& colour, float a) {
        QColor c = colour;
        c.setAlphaF(a);
        return c;
    };
    // A drop wins over edits, and a drop or truncate keeps its colour on a selected row, with
    // alpha 0.5 instead of 0.3. Plain edits have 0.2 and give way to the highlight when the row is
    // selected and emphasized. A row with nothing pending gets an invalid QColor.
    const Case cases[] = {
        {false, false, true, false, true, alpha(red, 0.3f)},
        {true, true, true, false, true, alpha(red, 0.5f)},
        {false, false, false, true, false, alpha(orange, 0.3f)},
        {true, false, false, true, false, alpha(orange, 0.5f)},
        {false, false, true, false, false, alpha(orange, 0.2f)},
        {true, true, true, false, false, highlight},
        {false, false, false, false, false, QColor()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SidebarRowDelegate::rowFill(palette, c.selected, c.emphasized, c.edits, c.truncate, c.drop), c.fill);
    }
    EXPECT_NE(SidebarRowDelegate::rowFill(palette, true, false, false, false, false), highlight);

    // A queued truncate turns the row orange in place.
    const auto rightEdgeOf = [&](int row) {
        // Reads what the viewport really paints, 4 pixels from the right edge and so clear of the
        // short names. Widget coordinates serve as image pixels, which holds at a device pixel
        // ratio of 1.
        const QImage image = list().viewport()->grab().toImage();
        return image.pixelColor(list().viewport()->width() - 4, rowCentre(row).y());
    };
    const QColor before = rightEdgeOf(1);
    // A reset would drop the view's selection, so a pending state or a setting has to reach the
    // rows without one.
    QSignalSpy resets(&model(), &QAbstractItemModel::modelReset);
    contextMenuAt(rowCentre(1));
    chooseFromMenu(QStringLiteral("Truncate Table"));
    const QColor after = rightEdgeOf(1);
    EXPECT_NE(after, before);
    // The right click has also selected the row, so a changed colour could come from the selection
    // alone. The margin of red over blue is what ties it to orange.
    EXPECT_GT(after.red(), after.blue() + 40);
    EXPECT_EQ(resets.count(), 0);

    // Rows are the interface font size plus twice the padding high.
    EXPECT_EQ(list().visualRect(model().index(0)).height(), 30);
    // Going from 7 to 10, the padding adds 3 pixels above and 3 below: 16 + 14 = 30 becomes 16 +
    // 20 = 36.
    AppSettings::shared().setSidebarRowVerticalPadding(10);
    EXPECT_EQ(list().visualRect(model().index(0)).height(), 36);
    EXPECT_EQ(list().visualRect(model().index(4)).top(), 4 * 36);
    AppSettings::shared().setAccentColorName(QStringLiteral("teal"));
    for (const AppSettings::NamedColor& colour : AppSettings::availableColors()) {
        if (colour.name == QLatin1String("teal")) {
            EXPECT_EQ(view->sidebar().rowDelegate().look().accent, colour.color);
        }
    }
    EXPECT_EQ(resets.count(), 0);
}

TEST_F(DatabaseSidebarViewTest, WhileLoadingTheListIsDimmedUnderTheIndicatorAndStaysUsable)
{
    DatabaseSidebarView& sidebar = view->sidebar();
    EXPECT_EQ(sidebar.tableListOpacity(), 1.0);
    EXPECT_FALSE(sidebar.loadingIndicator().isVisible());
    struct Seen {
        qreal opacity;
        bool indicator;
        bool enabled;
    };
    QList<Seen> seen;
    // Recorded from inside the signal, because the dimmed state is over by the time await()
    // returns. Slots run in the order they were connected, so what the window connected while it
    // was built has already acted when this lambda looks.
    QObject::connect(session.get(), &DatabaseSession::isLoadingChanged, &sidebar, [&] {
        seen << Seen{sidebar.tableListOpacity(), sidebar.loadingIndicator().isVisible(), list().isEnabled()};
    });
    // SQLite connections have a temp schema built in, so the switch needs no preparation. One load
    // gives two changes, at its start and at its end.
    test::await(session->setActiveSchema(QStringLiteral("temp")));
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen.at(0).opacity, 0.3);
    EXPECT_TRUE(seen.at(0).indicator);
    EXPECT_TRUE(seen.at(0).enabled);
    EXPECT_EQ(seen.at(1).opacity, 1.0);
    EXPECT_FALSE(seen.at(1).indicator);
    // The indicator lies over the list, so it has to let mouse events through for the rows to stay
    // clickable.
    EXPECT_TRUE(sidebar.loadingIndicator().testAttribute(Qt::WA_TransparentForMouseEvents));
}

}  // namespace
}  // namespace vorn
