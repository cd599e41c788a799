/*
 * Drives the whole database window as a user would, with clicks, keys and alert buttons, against
 * small SQLite files in a temporary folder. Showing the window starts the connection, so tests
 * that need the sidebar wait for its rows before clicking. Tabs live in the TabModel, and the
 * content area shows the widget for the selected one. Unsaved work appears in two places, as a
 * change count reported by a tab and as edits queued in the window's buffer, and tests set one or
 * both to choose the path. Alerts are looked up by title among the window's children and answered
 * through their buttons or keys.
 */
#include "views/window/MainDatabaseView.h"

#include "views/AppNotifications.h"
#include "models/AppSettings.h"
#include "models/EditBuffer.h"
#include "models/UpdateRowEdit.h"
#include "services/ConnectionManager.h"
#include "services/DatabaseSession.h"
#include "views/components/ContentPlaceholder.h"
#include "views/sidebar/DatabaseSidebarView.h"
#include "views/tabs/DatabaseTabBar.h"
#include "views/window/PendingChangesBar.h"
#include "views/components/KeyCapLabel.h"
#include "views/query/QueryRunnerView.h"
#include "views/query/SQLCodeEditor.h"
#include "views/query/SQLTextView.h"
#include "views/browser/TableBrowserView.h"
#include "views/browser/TableStatusBar.h"
#include "views/browser/TableStructureView.h"
#include "views/grid/DataGridView.h"
#include "views/browser/TablePropertiesPanel.h"
#include "views/components/ShortcutRow.h"
#include "views/sidebar/SidebarTableList.h"
#include "views/sidebar/SidebarTableModel.h"
#include "views/window/TabContentArea.h"
#include "views/tabs/TabModel.h"
#include "views/tabs/TableTabBinding.h"

#include "support/AwaitTask.h"
#include "support/SqliteTestFile.h"
#include "support/TemporaryPreferences.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <gtest/gtest.h>

namespace vorn {
namespace {

class MainDatabaseViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Two tables give the row count that the tests wait for, and a second table to tell apart
        // from the one being edited.
        test::makeSqliteFile(shopPath(), {QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT)"), QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY)")});
    }

    QString shopPath() const { return folder.filePath(QStringLiteral("shop.db")); }

    // Returns a connection with a new id on each call that no manager knows about. A test that
    // needs it stored must call saveConnection itself.
    static Connection sqliteConnection(const QString& filePath)
    {
        Connection connection;
        connection.id = QUuid::createUuid();
        connection.name = QStringLiteral("Shop");
        connection.type = DatabaseType::sqlite;
        connection.filePath = filePath;
        connection.createdAt = QDateTime::currentDateTimeUtc();
        // The starting value that the page size tests change to 250 and 500.
        connection.pageSize = 100;
        return connection;
    }

    static std::shared_ptr<DatabaseSession> session(const Connection& connection)
    {
        return std::make_shared<DatabaseSession>(connection);
    }

    // The caller keeps its own shared pointer when it wants to inspect the session later. Without
    // a callback an empty function is passed on.
    std::unique_ptr<MainDatabaseView> shownView(std::shared_ptr<DatabaseSession> session,
                                                std::function<void()> onDisconnect = {})
    {
        auto view = std::make_unique<MainDatabaseView>(std::move(session), manager, AppSettings::shared(),
                                                       std::move(onDisconnect));
        view->show();
        return view;
    }

    // The table list arrives through the event loop, so this polls the row count and returns false
    // after five seconds.
    static bool waitForTables(MainDatabaseView& view, int count)
    {
        return QTest::qWaitFor([&] { return view.sidebar().tableModel().rowCount() == count; }, 5000);
    }

    static QMessageBox* visibleAlert(QWidget& view, const QString& title)
    {
        for (QMessageBox* box : view.findChildren<QMessageBox*>()) {
            // findChildren also returns hidden boxes, so visibility has to be checked; otherwise
            // an alert that was already answered would count as showing.
            if (box->isVisible() && box->windowTitle() == title)
                return box;
        }
        return nullptr;
    }

    // Returns null on timeout, so callers assert on the result before using it.
    static QMessageBox* waitForAlert(QWidget& view, const QString& title)
    {
        QMessageBox* found = nullptr;
        // The lambda stores the box it finds, so the one returned is the one that ended the wait.
        return QTest::qWaitFor([&] { return (found = visibleAlert(view, title)) != nullptr; }, 5000) ? found : nullptr;
    }

    // Compares the full button text. A missing button is recorded as a failure but does not stop
    // the test.
    static void press(QMessageBox& alert, const QString& buttonText)
    {
        for (QAbstractButton* button : alert.buttons()) {
            if (button->text() == buttonText) {
                button->click();
                // Leaves right after the click, because answering an alert may change or close it.
                return;
            }
        }
        ADD_FAILURE() << "no button " << buttonText.toStdString();
    }

    // Finds the row by table name and clicks the middle of it. The rectangle is in viewport
    // coordinates, which is why the events go to the viewport and not to the list. A failed ASSERT
    // leaves only this helper, and the test carries on.
    static void clickTable(MainDatabaseView& view, const QString& name, bool twice = false)
    {
        SidebarTableList& list = view.sidebar().tableList();
        const int row = view.sidebar().tableModel().rowOf(name);
        ASSERT_GE(row, 0);
        // A double click is a click and then the double-click event, as
        // the window system delivers it.
        const QPoint centre = list.visualRect(view.sidebar().tableModel().index(row)).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre);
        if (twice)
            QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centre);
    }

    // Puts an edit straight into the window's buffer without telling any tab. The row identifier
    // and values stay empty, since the tests look at the table name and the number of edits.
    static void queueRowEdit(MainDatabaseView& view, const QString& table)
    {
        view.editBuffer().addEdit(std::make_shared<UpdateRowEdit>(DatabaseEdit::Header::fresh(table, std::nullopt),
                                                                  RowIdentifier{}, ColumnValues{}, ColumnValues{}));
    }

    // Relies on the new tab being selected at once. The result is null if the current widget is
    // not a table view, so callers check it.
    static TableBrowserView* openTable(MainDatabaseView& view, const QString& name)
    {
        view.tabModel().openTablePermanently(name);
        return qobject_cast<TableBrowserView*>(view.contentArea().currentWidget());
    }

    // Qt delivers window shortcuts only in the active window, so tests that send key combinations
    // call this first.
    static void activate(QWidget& window)
    {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Declared before manager, so it is set up before the manager is built and outlives it.
    test::TemporaryPreferences preferences;
    QTemporaryDir folder;
    ConnectionManager manager;
};

TEST_F(MainDatabaseViewTest, FirstShowConnectsAndListsTheTables)
{
    const auto shop = session(sqliteConnection(shopPath()));
    const auto view = shownView(shop);
    // Nothing here calls connect; rows can appear only if showing the window did so.
    ASSERT_TRUE(waitForTables(*view, 2));
    EXPECT_TRUE(shop->isConnected());
    EXPECT_EQ(view->sidebar().tableModel().tables(), (QStringList{"customers", "orders"}));
    EXPECT_EQ(visibleAlert(*view, QStringLiteral("Connection Failed")), nullptr);
}

TEST_F(MainDatabaseViewTest, AConnectedSessionIsNotConnectedAgain)
{
    const auto shop = session(sqliteConnection(shopPath()));
    test::await(shop->connect());
    ASSERT_TRUE(shop->isConnected());
    // Created after the connection is up, so it counts only loading that the window itself starts.
    QSignalSpy loading(shop.get(), &DatabaseSession::isLoadingChanged);
    const auto view = shownView(shop);
    // Gives a connection attempt made from the event loop the chance to happen before the count is
    // read.
    QTest::qWait(50);
    EXPECT_EQ(loading.count(), 0);
    // The rows must come from the tables the session already holds, as no load ran.
    EXPECT_EQ(view->sidebar().tableModel().rowCount(), 2);
}

TEST_F(MainDatabaseViewTest, AFailedConnectionIsReportedAndRetried)
{
    // The folder does not exist yet. SQLite can create a database file but not its parent folder,
    // so connecting fails until the folder is made below.
    const QString missingFolder = folder.filePath(QStringLiteral("later"));
    const auto shop = session(sqliteConnection(missingFolder + QStringLiteral("/shop.db")));
    const auto view = shownView(shop);

    QMessageBox* alert = waitForAlert(*view, QStringLiteral("Connection Failed"));
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(shop->errorMessage());
    // The alert must carry the session's own error text; the ASSERT above keeps the optional from
    // being read while empty.
    EXPECT_EQ(alert->informativeText(), *shop->errorMessage());
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);

    // A retry that fails again brings the alert back.
    press(*alert, QStringLiteral("Retry"));
    // Answering a message box hides it, so a visible one found now is the alert shown again.
    alert = waitForAlert(*view, QStringLiteral("Connection Failed"));
    ASSERT_NE(alert, nullptr);

    // One that succeeds leaves it hidden.
    ASSERT_TRUE(QDir().mkpath(missingFolder));
    press(*alert, QStringLiteral("Retry"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shop->isConnected(); }, 5000));
    // Leaves time for an alert raised just after connecting, which the next check would then see.
    QTest::qWait(20);
    EXPECT_EQ(visibleAlert(*view, QStringLiteral("Connection Failed")), nullptr);
}

TEST_F(MainDatabaseViewTest, CloseOnAFailedConnectionEndsTheSessionAndClosesTheWindow)
{
    const auto shop = session(sqliteConnection(folder.filePath(QStringLiteral("missing/shop.db"))));
    int disconnects = 0;
    const auto view = shownView(shop, [&] { ++disconnects; });
    QMessageBox* alert = waitForAlert(*view, QStringLiteral("Connection Failed"));
    ASSERT_NE(alert, nullptr);

    press(*alert, QStringLiteral("Close"));
    // The callback has to run within the click, while the window closes later: it is still visible
    // on the next line and goes away once events are processed.
    EXPECT_EQ(disconnects, 1);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isVisible(); }, 2000));
}

TEST_F(MainDatabaseViewTest, ThePlaceholderShowsWhileNoTabIsSelected)
{
    const auto view = shownView(session(sqliteConnection(shopPath())));
    TabContentArea& content = view->contentArea();
    EXPECT_EQ(content.currentWidget(), &content.placeholder());
    EXPECT_FALSE(view->tabBar().isVisible());

    // The rows come back in the order they were added to their parent, which is what the
    // comparison by index relies on.
    const QList<ShortcutRow*> rows = content.placeholder().findChildren<ShortcutRow*>();
    ASSERT_EQ(rows.size(), 3);
    const std::pair<const char*, const char*> expected[] = {
        {"Ctrl+B", "Sidebar toggle"}, {"Ctrl+K", "Command palette"}, {"Ctrl+T", "New query"}};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(rows.at(row)->key(), QString::fromUtf8(expected[row].first));
        EXPECT_EQ(rows.at(row)->description(), QString::fromUtf8(expected[row].second));
    }
    const QList<KeyCapLabel*> caps = content.placeholder().findChildren<KeyCapLabel*>();
    ASSERT_EQ(caps.size(), 3);
    // Each cap may sit in its own row widget, so positions are mapped to the placeholder before
    // they are compared.
    const int left = caps.at(0)->mapTo(&content.placeholder(), QPoint()).x();
    for (KeyCapLabel* cap : caps)
        EXPECT_EQ(cap->mapTo(&content.placeholder(), QPoint()).x(), left);

    // Opening and closing a tab must swap the content and the tab bar at once, as nothing here
    // waits.
    view->tabModel().createNewQueryTab();
    EXPECT_NE(content.currentWidget(), &content.placeholder());
    EXPECT_TRUE(view->tabBar().isVisible());
    view->tabModel().closeTab(view->tabModel().openTabs().at(0));
    EXPECT_EQ(content.currentWidget(), &content.placeholder());
}

TEST_F(MainDatabaseViewTest, TheHintsFollowTheInterfaceFont)
{
    AppSettings& settings = AppSettings::shared();
    settings.setUiFontFamily(QStringLiteral("System"));
    settings.setUiFontWeight(QStringLiteral("light"));
    // Set before the window exists and changed to 23 after it, so finding 23 below proves that
    // existing labels follow the setting and do not keep the size they were built with.
    settings.setUiFontSize(21);
    const auto view = shownView(session(sqliteConnection(shopPath())));
    settings.setUiFontSize(23);
    for (KeyCapLabel* cap : view->contentArea().placeholder().findChildren<KeyCapLabel*>()) {
        EXPECT_EQ(cap->font().pixelSize(), 23);
        // The caps keep a medium weight even though the setting is light; the descriptions take
        // the weight from the setting.
        EXPECT_EQ(cap->font().weight(), QFont::Medium);
    }
    for (ShortcutRow* row : view->contentArea().placeholder().findChildren<ShortcutRow*>()) {
        // The description is expected to be the last label in its row, after the key cap.
        const QLabel* description = row->findChildren<QLabel*>().last();
        EXPECT_EQ(description->font().pixelSize(), 23);
        EXPECT_EQ(description->font().weight(), settings.getUIFont().weight());
    }
}

TEST_F(MainDatabaseViewTest, HiddenTabViewsKeepTheirStateAcrossTabSwitches)
{
    const auto view = shownView(session(sqliteConnection(shopPath())));
    ASSERT_TRUE(waitForTables(*view, 2));
    TabModel& tabs = view->tabModel();
    TabContentArea& content = view->contentArea();

    // Opened first, so the query tab is index 0 in the bar and the table tab index 1.
    tabs.createNewQueryTab();
    auto* queryView = qobject_cast<QueryRunnerView*>(content.currentWidget());
    ASSERT_NE(queryView, nullptr);
    QTest::keyClicks(&queryView->editor().textView(), QStringLiteral("SELECT 1"));

    clickTable(*view, QStringLiteral("customers"), true);
    auto* tableView = qobject_cast<TableBrowserView*>(content.currentWidget());
    ASSERT_NE(tableView, nullptr);
    EXPECT_EQ(tableView->objectName(), QStringLiteral("table-customers"));
    // The state is marked as loaded at once, but the result itself arrives later, hence the wait
    // on the next line.
    EXPECT_TRUE(tabs.tableState(QStringLiteral("customers")).hasLoaded);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tabs.tableState(QStringLiteral("customers")).queryResult.has_value(); }));
    // The double click must leave an ordinary tab, although its first click opened a preview.
    EXPECT_FALSE(tabs.temporaryTab());
    // Attached once the first result is there, so that it catches a reload caused by switching
    // tabs.
    QSignalSpy loads(tableView, &TableBrowserView::loadFinished);

    DatabaseTabBar& bar = view->tabBar();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.tabRect(0).center());
    // Comparing pointers shows that the same widget came back, not a rebuilt one with equal text.
    EXPECT_EQ(content.currentWidget(), queryView);
    EXPECT_EQ(queryView->editor().text(), QStringLiteral("SELECT 1"));
    // The typed text must also have reached the tab model, not only the editor.
    EXPECT_EQ(tabs.queryState(tabs.openTabs().at(0).uuid()).queryText, QStringLiteral("SELECT 1"));

    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.tabRect(1).center());
    EXPECT_EQ(content.currentWidget(), tableView);
    EXPECT_EQ(loads.count(), 0);

    tabs.requestRefresh(QStringLiteral("customers"));
    // The refresh may finish before the wait starts. QSignalSpy::wait looks only for a new signal,
    // so the count is checked first.
    EXPECT_TRUE(loads.count() == 1 || loads.wait(5000));
}

TEST_F(MainDatabaseViewTest, SidebarClicksOpenThePreviewAndDoubleClicksAnOrdinaryTab)
{
    const auto view = shownView(session(sqliteConnection(shopPath())));
    ASSERT_TRUE(waitForTables(*view, 2));
    TabModel& tabs = view->tabModel();

    clickTable(*view, QStringLiteral("customers"));
    EXPECT_EQ(tabs.temporaryTab(), DatabaseTab::table(QStringLiteral("customers")));
    clickTable(*view, QStringLiteral("orders"));
    // The preview is one slot: clicking orders replaces customers instead of adding a second tab,
    // and the view for customers goes with it.
    EXPECT_EQ(tabs.openTabs(), QList<DatabaseTab>{DatabaseTab::table(QStringLiteral("orders"))});
    EXPECT_EQ(view->contentArea().viewFor(DatabaseTab::table(QStringLiteral("customers"))), nullptr);

    clickTable(*view, QStringLiteral("orders"), true);
    EXPECT_FALSE(tabs.temporaryTab());
    // Still one tab, because the double click turns the existing preview into an ordinary tab and
    // opens no copy.
    EXPECT_EQ(tabs.openTabs().size(), 1);
}

TEST_F(MainDatabaseViewTest, DiscardingATabsChangesOnCloseTakesItsRowEditsOutOfTheBuffer)
{
    const auto view = shownView(session(sqliteConnection(shopPath())));
    activate(*view);
    ASSERT_TRUE(waitForTables(*view, 2));
    TabModel& tabs = view->tabModel();
    // Opened before customers, so that customers is the selected tab when Ctrl+W is pressed.
    tabs.openTablePermanently(QStringLiteral("orders"));
    auto* tableView = openTable(*view, QStringLiteral("customers"));
    ASSERT_NE(tableView, nullptr);
    // The tab reports one change and the buffer holds one edit for the same table. The alert must
    // say 1, so the two are not added up, and the edit for orders is not counted.
    tableView->binding().reportEditState(true, QString(), 1, true);
    queueRowEdit(*view, QStringLiteral("customers"));
    queueRowEdit(*view, QStringLiteral("orders"));

    QTest::keyClick(view.get(), Qt::Key_W, Qt::ControlModifier);
    QMessageBox* alert = waitForAlert(*view, QStringLiteral("Unsaved Changes"));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->informativeText(),
              QStringLiteral("The table 'customers' has 1 uncommitted change. Do you want to discard these changes?"));
    // Nothing may close while the question is still open.
    EXPECT_EQ(tabs.openTabs().size(), 2);

    press(*alert, QStringLiteral("Discard Changes"));
    EXPECT_EQ(tabs.openTabs(), QList<DatabaseTab>{DatabaseTab::table(QStringLiteral("orders"))});
    // An ASSERT, because the next line reads the first element.
    ASSERT_EQ(view->editBuffer().pendingEdits().size(), 1);
    EXPECT_EQ(view->editBuffer().pendingEdits().at(0)->table, QStringLiteral("orders"));
}

// While the pending-changes bar shows, every kind of tab keeps room for it:
// it lies over no content and over no status bar.
TEST_F(MainDatabaseViewTest, ThePendingChangesBarCoversNoContent)
{
    const auto view = shownView(session(sqliteConnection(shopPath())));
    view->resize(1200, 800);
    ASSERT_TRUE(waitForTables(*view, 2));
    TabModel& tabs = view->tabModel();
    PendingChangesBar& bar = view->pendingChangesBar();
    // The bar's geometry is relative to its parent, so every other widget is mapped into that same
    // parent before comparing.
    const auto rectOf = [&](const QWidget* widget) {
        return QRect(widget->mapTo(bar.parentWidget(), QPoint(0, 0)), widget->size());
    };
    // Polls, since layouts settle through the event loop. Rectangles that only touch do not
    // intersect: a widget covering rows 600 to 699 is clear of a bar that starts at row 700.
    const auto keepsClear = [&](const QList<const QWidget*>& widgets) {
        return QTest::qWaitFor([&] {
            return std::none_of(widgets.cbegin(), widgets.cend(),
                                [&](const QWidget* widget) { return rectOf(widget).intersects(bar.geometry()); });
        });
    };

    auto* tableView = openTable(*view, QStringLiteral("customers"));
    ASSERT_NE(tableView, nullptr);
    // The edit belongs to another table than the open tab, so the bar must follow the whole buffer
    // and not the current tab.
    queueRowEdit(*view, QStringLiteral("orders"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.isVisible(); }));
    EXPECT_TRUE(keepsClear({tableView->grid(), tableView->statusBar()}));
    tableView->selectViewMode(TableBrowserViewMode::structure);
    EXPECT_TRUE(keepsClear({tableView->structureView(), tableView->statusBar()}));

    tabs.createNewQueryTab();
    auto* queryView = qobject_cast<QueryRunnerView*>(view->contentArea().currentWidget());
    ASSERT_NE(queryView, nullptr);
    EXPECT_TRUE(keepsClear({static_cast<const QWidget*>(&queryView->statusBar())}));
    tabs.openNewTableEditor();
    QList<const QWidget*> newTableParts;
    for (const QWidget* part : view->contentArea().currentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        newTableParts.append(part);
    // An empty list would pass the overlap check without testing anything.
    ASSERT_FALSE(newTableParts.isEmpty());
    EXPECT_TRUE(keepsClear(newTableParts));

    // Without the bar the content takes the room back.
    view->editBuffer().clear();
    // The new table editor is the current tab, so the table tab has to be selected again before
    // its layout can be measured. The earlier pointer stays valid because the tab was never
    // closed.
    tabs.openTablePermanently(QStringLiteral("customers"));
    tableView->selectViewMode(TableBrowserViewMode::data);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // QRect::bottom() is the last row inside the rectangle. A grid ending at row 699 meets a
        // status bar starting at 700, which means no gap is left for the bar.
        return rectOf(tableView->grid()).bottom() + 1 == rectOf(tableView->statusBar()).top();
    }));
}

// Return in the name field, then Save with the focus still there: one rename,
// and the field leaving focus afterwards queues nothing.
TEST_F(MainDatabaseViewTest, ARenameSavedFromItsFieldIsSentOnce)
{
    const auto view = shownView(session(sqliteConnection(shopPath())));
    activate(*view);
    ASSERT_TRUE(waitForTables(*view, 2));
    TabModel& tabs = view->tabModel();
    auto* tableView = openTable(*view, QStringLiteral("customers"));
    ASSERT_NE(tableView, nullptr);
    tableView->selectViewMode(TableBrowserViewMode::structure);
    QLineEdit* name = tableView->structureView()->propertiesPanel()->nameField();
    ASSERT_NE(name, nullptr);
    // Focus must really be in the field, because the test is about saving without leaving it.
    name->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return name->hasFocus(); }));
    // Makes the typing replace the old name; otherwise the new text would be added to it.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("clients"));
    QTest::keyClick(name, Qt::Key_Return);
    // Sent to the field itself, so the save shortcut has to work while the line edit has the
    // focus.
    QTest::keyClick(name, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);

    EXPECT_TRUE(QTest::qWaitFor([&] { return tabs.isOpen(DatabaseTab::table(QStringLiteral("clients"))); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->session().tables().contains(QStringLiteral("clients")); }, 5000));
    // A second rename queued when the field loses focus could come late, so events run a little
    // longer before the buffer is checked.
    QTest::qWait(50);
    EXPECT_TRUE(view->editBuffer().pendingEdits().isEmpty());
    EXPECT_EQ(visibleAlert(*view, QStringLiteral("Commit Failed")), nullptr);
}

// Return and Escape answer a question that would discard work by keeping it.
TEST_F(MainDatabaseViewTest, ReturnAndEscapeKeepTheWorkAQuestionWouldDiscard)
{
    // Pairs an alert title with the action that raises it, so both questions go through the same
    // checks.
    struct Question {
        const char* title;
        std::function<void(MainDatabaseView&)> ask;
    };
    const QList<Question> questions{
        {"Unsaved Changes", [](MainDatabaseView& view) { QTest::keyClick(&view, Qt::Key_W, Qt::ControlModifier); }},
        {"Close All Tabs?",
         [](MainDatabaseView& view) { Q_EMIT view.sidebar().schemaSwitchRequested(QStringLiteral("temp")); }},
    };
    const auto view = shownView(session(sqliteConnection(shopPath())));
    activate(*view);
    ASSERT_TRUE(waitForTables(*view, 2));
    TabModel& tabs = view->tabModel();
    auto* tableView = openTable(*view, QStringLiteral("customers"));
    ASSERT_NE(tableView, nullptr);
    // Both kinds of unsaved work are set up, so there is something to lose whichever one a
    // question looks at.
    tableView->binding().reportEditState(true, QString(), 1, true);
    queueRowEdit(*view, QStringLiteral("customers"));

    // Two questions with two keys give four rounds in one window. Each round must leave tab, edit
    // and schema untouched, or the next would start from a different state.
    for (const Question& question : questions) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            const std::unique_ptr<char[]> keyName(QTest::toString(key));  // QTest hands over the text
            SCOPED_TRACE(keyName.get());
            question.ask(*view);
            QMessageBox* alert = waitForAlert(*view, QString::fromLatin1(question.title));
            ASSERT_NE(alert, nullptr);
            // The box may be deleted when it closes. The QPointer then turns null, which the wait
            // accepts as closed.
            const QPointer<QMessageBox> asked(alert);
            QTest::keyClick(alert, key);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !asked || !asked->isVisible(); }, 2000));
            EXPECT_EQ(tabs.openTabs(), QList<DatabaseTab>{DatabaseTab::table(QStringLiteral("customers"))});
            EXPECT_EQ(view->editBuffer().changeCount(), 1);
            EXPECT_EQ(view->session().currentSchema(), QStringLiteral("main"));
        }
    }
}

TEST_F(MainDatabaseViewTest, CloseKeyWithoutTabsEndsTheSession)
{
    int disconnects = 0;
    const auto view = shownView(session(sqliteConnection(shopPath())), [&] { ++disconnects; });
    activate(*view);
    view->tabModel().createNewQueryTab();
    QTest::keyClick(view.get(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(view->tabModel().openTabs().isEmpty());
    // The first press only closes the empty query tab. The session ends on the second, when no tab
    // is left.
    EXPECT_EQ(disconnects, 0);
    QTest::keyClick(view.get(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(disconnects, 1);
}

TEST_F(MainDatabaseViewTest, NotificationsActOnlyInTheActiveWindow)
{
    const auto first = shownView(session(sqliteConnection(shopPath())));
    const auto second = shownView(session(sqliteConnection(shopPath())));
    // Both windows get the same tab and the same reported change, so the active window is the only
    // difference between them.
    for (MainDatabaseView* view : {first.get(), second.get()}) {
        view->tabModel().openTablePermanently(QStringLiteral("customers"));
        view->tabModel().reportEditState(QStringLiteral("customers"), true, 1, true);
    }
    // The second window was shown last and may have the focus, so the first is activated
    // explicitly.
    activate(*first);
    auto* tableView = qobject_cast<TableBrowserView*>(
        first->contentArea().viewFor(DatabaseTab::table(QStringLiteral("customers"))));
    ASSERT_NE(tableView, nullptr);
    // Watches the tab's own binding, to show that the request reaches the table view and does not
    // stop at the model's counter.
    QSignalSpy commits(&tableView->binding(), &TableTabBinding::commitRequested);

    // Runs before the save, so customers must still be asked to commit after another tab has been
    // opened.
    Q_EMIT AppNotifications::shared().createNewTable();
    Q_EMIT AppNotifications::shared().saveAllChanges();

    EXPECT_EQ(first->tabModel().openTabs().size(), 2);
    // commitTrigger is a counter: one save moves it from 0 to 1, and the inactive window's stays
    // at 0.
    EXPECT_EQ(first->tabModel().tableState(QStringLiteral("customers")).commitTrigger, 1);
    EXPECT_EQ(second->tabModel().openTabs().size(), 1);
    EXPECT_EQ(second->tabModel().tableState(QStringLiteral("customers")).commitTrigger, 0);
    EXPECT_EQ(commits.count(), 1);
}

TEST_F(MainDatabaseViewTest, SaveWithPendingEditsAsksNoTabToCommit)
{
    const auto view = shownView(session(sqliteConnection(shopPath())));
    view->tabModel().openTablePermanently(QStringLiteral("customers"));
    view->tabModel().reportEditState(QStringLiteral("customers"), true, 1, true);
    // This queued edit is the difference from the notification test, where the buffer is empty and
    // the same reported change makes the tab commit.
    queueRowEdit(*view, QStringLiteral("customers"));
    view->saveAllChanges();
    EXPECT_EQ(view->tabModel().tableState(QStringLiteral("customers")).commitTrigger, 0);
}

TEST_F(MainDatabaseViewTest, ThePageSizeIsTheConnectionsAndIsSavedWithIt)
{
    const Connection saved = sqliteConnection(shopPath());
    // Stored before the window opens, so the manager already knows this id when the page size
    // changes.
    manager.saveConnection(saved);
    const auto shop = session(saved);
    const auto view = shownView(shop);
    TabModel& tabs = view->tabModel();
    tabs.openTablePermanently(QStringLiteral("customers"));
    tabs.openTablePermanently(QStringLiteral("orders"));
    // Uses the view without a null check, so it may be called only for tables whose tab is open.
    auto bindingOf = [&](const char* table) -> TableTabBinding& {
        return qobject_cast<TableBrowserView*>(
                   view->contentArea().viewFor(DatabaseTab::table(QString::fromUtf8(table))))
            ->binding();
    };
    EXPECT_EQ(bindingOf("orders").pageSize(), 100);
    QSignalSpy otherTab(&bindingOf("orders"), &TableTabBinding::pageSizeChanged);

    bindingOf("customers").setPageSize(250);

    // Changing the size in one tab must notify the other exactly once, as both take it from the
    // connection.
    EXPECT_EQ(otherTab.count(), 1);
    EXPECT_EQ(bindingOf("orders").pageSize(), 250);
    EXPECT_EQ(shop->connection().pageSize, 250);
    // Still one entry: the stored connection is updated in place, not added a second time.
    ASSERT_EQ(manager.connections().size(), 1);
    EXPECT_EQ(manager.connections().at(0).pageSize, 250);
    EXPECT_EQ(manager.connections().at(0).name, saved.name);
}

TEST_F(MainDatabaseViewTest, AnUnsavedConnectionKeepsItsPageSizeInMemory)
{
    const auto shop = session(sqliteConnection(shopPath()));
    const auto view = shownView(shop);
    view->tabModel().openTablePermanently(QStringLiteral("customers"));
    auto* tableView = qobject_cast<TableBrowserView*>(view->contentArea().currentWidget());
    ASSERT_NE(tableView, nullptr);
    tableView->binding().setPageSize(500);
    EXPECT_EQ(shop->connection().pageSize, 500);
    // Changing the page size must not save a connection the user never saved. A newly built
    // manager is asked as well, to look beyond what the first one holds in memory.
    EXPECT_TRUE(manager.connections().isEmpty());
    EXPECT_TRUE(ConnectionManager().connections().isEmpty());
}

TEST_F(MainDatabaseViewTest, TheTitleNamesTheConnectionAndItsLabel)
{
    struct Case {
        std::optional<ConnectionLabel> label;
        std::optional<QString> customLabel;
        QString title;
    };
    // The built-in label wins when both are set, so the first case shows Staging and not mine.
    // With neither, the title is the bare name without a dash.
    const Case cases[] = {
        {ConnectionLabel::staging, QStringLiteral("mine"), QStringLiteral("Shop \u2014 Staging")},
        {std::nullopt, QStringLiteral("mine"), QStringLiteral("Shop \u2014 mine")},
        {std::nullopt, std::nullopt, QStringLiteral("Shop")},
    };
    for (const Case& c : cases) {
        Connection connection = sqliteConnection(shopPath());
        connection.label = c.label;
        connection.customLabel = c.customLabel;
        // The window is never shown, so its title has to be right before any connection is made.
        MainDatabaseView view(session(connection), manager, AppSettings::shared(), {});
        EXPECT_EQ(view.title(), c.title);
    }

    const auto shop = session(sqliteConnection(shopPath()));
    MainDatabaseView view(shop, manager, AppSettings::shared(), {});
    QSignalSpy titleChanged(&view, &MainDatabaseView::titleChanged);
    Connection renamed = shop->connection();
    renamed.label = ConnectionLabel::production;
    shop->setConnection(renamed);
    // At least one signal is enough, since the number sent for one change does not matter here.
    EXPECT_GE(titleChanged.count(), 1);
    EXPECT_EQ(view.title(), QStringLiteral("Shop \u2014 Production"));
}

TEST_F(MainDatabaseViewTest, ASchemaSwitchClosesEveryTab)
{
    const auto shop = session(sqliteConnection(shopPath()));
    const auto view = shownView(shop);
    ASSERT_TRUE(waitForTables(*view, 2));
    view->tabModel().openTableSchema(QStringLiteral("customers"));
    view->tabModel().createNewQueryTab();

    // Set on the session directly, bypassing the question about open tabs, so the window has to
    // react to the schema change itself.
    shop->setActiveSchema(QStringLiteral("temp"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->tabModel().openTabs().isEmpty(); }, 1000));
    // The states must go along with the tabs, or a table of the same name in the new schema would
    // find old ones.
    EXPECT_TRUE(view->tabModel().tableStates().isEmpty());
    EXPECT_EQ(view->contentArea().currentWidget(), &view->contentArea().placeholder());
    // Whatever the table list load then reports, the session stays connected: no alert.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shop->isLoading(); }, 5000));
    EXPECT_TRUE(shop->isConnected());
    EXPECT_EQ(visibleAlert(*view, QStringLiteral("Connection Failed")), nullptr);
}

}  // namespace
}  // namespace vorn
