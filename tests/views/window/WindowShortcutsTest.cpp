/*
 * Sends key presses to shown main windows over a small SQLite file and checks what each shortcut
 * does to tabs, sidebar, edits and session. Setup leaves one window active and connected, and some
 * tests replace it or open a second. Keys go to whichever widget has the focus, so window
 * activation decides where a shortcut lands and must be awaited before pressing. Results are read
 * from the tab model and the edit buffer, or counted by signal spies that have to be attached
 * before the key is pressed.
 */
#include "views/window/WindowShortcuts.h"

#include "models/AppSettings.h"
#include "models/EditBuffer.h"
#include "models/UpdateRowEdit.h"
#include "services/ConnectionManager.h"
#include "services/DatabaseSession.h"
#include "views/sidebar/DatabaseSidebarView.h"
#include "views/window/MainDatabaseView.h"
#include "views/query/QueryRunnerView.h"
#include "views/query/SQLCodeEditor.h"
#include "views/query/SQLTextView.h"
#include "views/window/TabContentArea.h"
#include "views/browser/TableBrowserView.h"
#include "views/tabs/TabModel.h"
#include "views/tabs/TableTabBinding.h"

#include "support/SqliteTestFile.h"
#include "support/TemporaryPreferences.h"
#include "support/TestEnvironment.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace vorn {
namespace {

// A text field under the X11 key scheme, where Ctrl+K deletes to the end of
// the line: it asks to keep the key before any shortcut sees it. (The
// offscreen platform follows another scheme.)
class EmacsLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    // Qt first offers a key as ShortcutOverride, and accepting that makes it arrive as an ordinary
    // KeyPress instead of triggering a shortcut. This field accepts both for Ctrl+K, so the window
    // only gets the key if it steps in earlier.
    bool event(QEvent* event) override
    {
        const bool deleteKey = (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
            && static_cast<QKeyEvent*>(event)->keyCombination() == (Qt::CTRL | Qt::Key_K);
        if (!deleteKey)
            return QLineEdit::event(event);
        // Only the real press cuts the text; the override merely claims the key. With the cursor
        // at 0, "customers" would become empty, so a key that slips through is easy to detect.
        if (event->type() == QEvent::KeyPress)
            setText(text().left(cursorPosition()));
        event->accept();
        return true;
    }
};

class WindowShortcutsTest : public ::testing::Test {
protected:
    // The file must exist before the window opens it, so the view comes last.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        test::makeSqliteFile(shopPath(), {QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY)"), QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY)")});
        view = shownView();
    }

    QString shopPath() const { return folder.filePath(QStringLiteral("shop.db")); }

    // Returns a window that is both active and connected, since shortcuts need the first and table
    // loading the second. Showing it takes activation away from any window opened before. Failures
    // are recorded with EXPECT because the function returns a value.
    std::unique_ptr<MainDatabaseView> shownView(std::function<void()> onDisconnect = {})
    {
        Connection connection;
        connection.id = QUuid::createUuid();
        connection.name = QStringLiteral("Shop");
        connection.type = DatabaseType::sqlite;
        connection.filePath = shopPath();
        connection.pageSize = 100;
        auto shown = std::make_unique<MainDatabaseView>(std::make_shared<DatabaseSession>(connection), manager,
                                                        AppSettings::shared(), std::move(onDisconnect));
        shown->resize(1000, 600);
        shown->show();
        shown->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(shown.get()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown->session().isConnected(); }, 5000));
        return shown;
    }

    // Keys go to the focused widget, as the user types them.
    static void press(MainDatabaseView& window, QKeyCombination key)
    {
        // The window argument is only a fallback for when nothing has the focus. It does not
        // choose the target, so a test with two windows must activate the right one first.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
    }
    void press(QKeyCombination key) { press(*view, key); }

    TabModel& tabs() const { return view->tabModel(); }

    TableBrowserView* tableView(const QString& name) const
    {
        // Null if the tab has no view or the view is of another kind, so callers check it before
        // use.
        return qobject_cast<TableBrowserView*>(view->contentArea().viewFor(DatabaseTab::table(name)));
    }

    // Counts a table tab's requests from the window.
    std::unique_ptr<QSignalSpy> spyOn(const QString& tableName, void (TableTabBinding::*request)()) const
    {
        // The table's tab must already be open, because the spy attaches to the binding of its
        // view. EXPECT only records a missing view and does not stop the function.
        TableBrowserView* table = tableView(tableName);
        EXPECT_NE(table, nullptr) << tableName.toStdString();
        return std::make_unique<QSignalSpy>(&table->binding(), request);
    }

    void addPendingEdit(const QString& tableName)
    {
        // An edit without row or values is enough here: the tests only need the buffer to hold
        // something for that table.
        view->editBuffer().addEdit(std::make_shared<UpdateRowEdit>(
            DatabaseEdit::Header::fresh(tableName, std::nullopt), RowIdentifier{}, ColumnValues{}, ColumnValues{}));
    }

    // Members are destroyed in reverse order, so the view goes first, then the manager it uses,
    // the folder with its file, and the preferences last.
    test::TemporaryPreferences preferences;
    QTemporaryDir folder;
    ConnectionManager manager;
    std::unique_ptr<MainDatabaseView> view;
};

TEST_F(WindowShortcutsTest, CloseKeyClosesTabAfterTabAndThenEndsTheSession)
{
    int disconnects = 0;
    // Replaces the window from setup with one that counts disconnects. The lambda refers to a
    // local variable, and the window holding it is replaced again before the test ends.
    view = shownView([&] { ++disconnects; });
    tabs().openTablePermanently(QStringLiteral("a"));
    tabs().openTablePermanently(QStringLiteral("b"));
    tabs().openTablePermanently(QStringLiteral("c"));
    tabs().handleTabSelection(DatabaseTab::table(QStringLiteral("b")));

    press(Qt::CTRL | Qt::Key_W);
    EXPECT_EQ(tabs().openTabs(), (QList{DatabaseTab::table(QStringLiteral("a")), DatabaseTab::table(QStringLiteral("c"))}));
    // Closing b, the middle of a, b, c, selects its left neighbour a. The next two presses close a
    // and c, and only the fourth, with no tab left, ends the session.
    EXPECT_EQ(tabs().selectedTab(), DatabaseTab::table(QStringLiteral("a")));
    press(Qt::CTRL | Qt::Key_W);
    press(Qt::CTRL | Qt::Key_W);
    EXPECT_TRUE(tabs().openTabs().isEmpty());
    EXPECT_EQ(disconnects, 0);
    press(Qt::CTRL | Qt::Key_W);
    EXPECT_EQ(disconnects, 1);

    // A window without a disconnect action ignores it.
    view = shownView();
    press(Qt::CTRL | Qt::Key_W);
    EXPECT_TRUE(view->isVisible());
}

TEST_F(WindowShortcutsTest, CloseKeyOnATableTabWithLocalEditsAsksLikeItsCloseControl)
{
    tabs().openTablePermanently(QStringLiteral("customers"));
    // Three local edits are reported, so the key must ask for confirmation and leave the tab open
    // until there is an answer.
    tabs().reportEditState(QStringLiteral("customers"), true, 3, true);
    QSignalSpy asked(&tabs(), &TabModel::closeConfirmationRequested);
    press(Qt::CTRL | Qt::Key_W);
    EXPECT_EQ(asked.count(), 1);
    EXPECT_EQ(tabs().openTabs().size(), 1);
}

TEST_F(WindowShortcutsTest, TabKeysOpenAndSwitchTabs)
{
    press(Qt::CTRL | Qt::Key_T);
    ASSERT_EQ(tabs().openTabs().size(), 1);
    EXPECT_EQ(tabs().openTabs().at(0).kind(), DatabaseTab::Kind::query);

    press(Qt::CTRL | Qt::SHIFT | Qt::Key_L);
    press(Qt::CTRL | Qt::Key_1);
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_L);
    // The second Ctrl+Shift+L comes after Ctrl+1 went back to the query tab. It must select the
    // log that is already open and not add another, so the count stays at two.
    EXPECT_EQ(tabs().openTabs().size(), 2);
    EXPECT_EQ(tabs().selectedTab(), DatabaseTab::queryLog());

    // A number past the open tabs does nothing.
    press(Qt::CTRL | Qt::Key_3);
    EXPECT_EQ(tabs().selectedTab(), DatabaseTab::queryLog());

    // Ctrl+1 with the preview elsewhere selects the first tab and closes it.
    tabs().openTableTemporarily(QStringLiteral("customers"));
    press(Qt::CTRL | Qt::Key_1);
    EXPECT_EQ(tabs().selectedTab(), tabs().openTabs().at(0));
    EXPECT_EQ(tabs().openTabs().size(), 2);

    // Seven tables, t3 to t9, join the query tab and the log to make nine tabs, so every digit
    // from 1 to 9 has a tab to select.
    for (int number = 3; number <= 9; ++number)
        tabs().openTablePermanently(QStringLiteral("t") + QString::number(number));
    for (int number = 1; number <= 9; ++number) {
        // Qt's digit keys are consecutive, so Key_0 + 4 is Key_4, which must select the tab at
        // index 3.
        press(Qt::CTRL | Qt::Key(Qt::Key_0 + number));
        EXPECT_EQ(tabs().selectedTab(), tabs().openTabs().at(number - 1)) << number;
    }
}

TEST_F(WindowShortcutsTest, RefreshReloadsOnlyATableTab)
{
    // With no tab open the key has nothing to refresh and must simply be ignored.
    press(Qt::CTRL | Qt::Key_R);
    tabs().openTablePermanently(QStringLiteral("customers"));
    TableBrowserView* table = tableView(QStringLiteral("customers"));
    ASSERT_NE(table, nullptr);
    // The first load has to finish before the spies are attached, or its loadFinished could be
    // mistaken for that of the refresh.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs().tableState(QStringLiteral("customers")).queryResult.has_value(); }));
    const auto refreshes = spyOn(QStringLiteral("customers"), &TableTabBinding::refreshRequested);
    QSignalSpy loads(table, &TableBrowserView::loadFinished);
    press(Qt::CTRL | Qt::Key_R);
    EXPECT_EQ(refreshes->count(), 1);
    EXPECT_EQ(tabs().tableState(QStringLiteral("customers")).refreshTrigger, 1);
    // The reload may already be done when this line runs. Checking the count first avoids waiting
    // for a signal that has come and gone.
    EXPECT_TRUE(loads.count() == 1 || loads.wait(5000));

    press(Qt::CTRL | Qt::Key_T);
    // Taken while the query tab is selected, because the log becomes the selected tab two presses
    // later.
    const QUuid query = tabs().selectedTab()->uuid();
    press(Qt::CTRL | Qt::Key_R);
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_L);
    press(Qt::CTRL | Qt::Key_R);
    EXPECT_EQ(refreshes->count(), 1);
    EXPECT_FALSE(tabs().queryState(query).isExecuting);
    // Refreshing on the query tab and the log must neither reach the table, run the query, nor
    // create table state for a tab that isn't a table.
    EXPECT_EQ(tabs().tableStates().size(), 1);
}

TEST_F(WindowShortcutsTest, SidebarKeyHidesAndShowsTheSidebar)
{
    EXPECT_TRUE(view->isSidebarVisible());
    press(Qt::CTRL | Qt::Key_B);
    EXPECT_FALSE(view->isSidebarVisible());
    // The flag and the widget are checked separately, so a flag that changes without hiding the
    // sidebar fails.
    EXPECT_FALSE(view->sidebar().isVisible());
    press(Qt::CTRL | Qt::Key_B);
    EXPECT_TRUE(view->isSidebarVisible());
    EXPECT_TRUE(view->sidebar().isVisible());
}

TEST_F(WindowShortcutsTest, ThePaletteKeyReachesTheWindowFromTextFields)
{
    QSignalSpy requested(view.get(), &MainDatabaseView::commandPaletteRequested);
    press(Qt::CTRL | Qt::Key_K);
    EXPECT_EQ(requested.count(), 1);
    EXPECT_TRUE(view->isCommandPaletteShown());

    // Text fields that take Ctrl+K as "delete to the end of the line".
    auto* field = new EmacsLineEdit(QStringLiteral("customers"), &view->sidebar());
    field->show();
    field->setFocus();
    field->setCursorPosition(0);
    press(Qt::CTRL | Qt::Key_K);
    EXPECT_EQ(requested.count(), 2);
    EXPECT_EQ(field->text(), QStringLiteral("customers"));

    press(Qt::CTRL | Qt::Key_T);
    QPlainTextEdit& editor = qobject_cast<QueryRunnerView*>(view->contentArea().currentWidget())->editor().textView();
    editor.setFocus();
    QTest::keyClicks(&editor, QStringLiteral("SELECT 1"));
    // At the start of the text a delete to the end of the line would remove all of "SELECT 1".
    // With the cursor at the end it would remove nothing, and the check below could not fail.
    editor.moveCursor(QTextCursor::Start);
    press(Qt::CTRL | Qt::Key_K);
    EXPECT_EQ(requested.count(), 3);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("SELECT 1"));

    tabs().openNewTableEditor();
    // Any line edit in the new table editor will do, so the first one found is used.
    auto* line = view->contentArea().currentWidget()->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    line->setFocus();
    QTest::keyClicks(line, QStringLiteral("items"));
    line->setCursorPosition(0);
    press(Qt::CTRL | Qt::Key_K);
    EXPECT_EQ(requested.count(), 4);
    EXPECT_EQ(line->text(), QStringLiteral("items"));

    // Other keys still edit.
    press(Qt::Key_Delete);
    // Delete at position 0 removes the "i". This shows that only the palette key is held back, and
    // that the field still has the focus after the palette was requested.
    EXPECT_EQ(line->text(), QStringLiteral("tems"));
}

TEST_F(WindowShortcutsTest, SaveKeyAsksEachTableTabWithLocalEditsToCommitOnce)
{
    tabs().openTablePermanently(QStringLiteral("customers"));
    tabs().openTablePermanently(QStringLiteral("orders"));
    const auto customerCommits = spyOn(QStringLiteral("customers"), &TableTabBinding::commitRequested);
    const auto orderCommits = spyOn(QStringLiteral("orders"), &TableTabBinding::commitRequested);
    // Customers has local edits but is not the selected tab, as orders was opened last. The save
    // key must reach it all the same and leave orders alone.
    tabs().reportEditState(QStringLiteral("customers"), true, 1, true);

    press(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    EXPECT_EQ(customerCommits->count(), 1);
    EXPECT_EQ(orderCommits->count(), 0);

    // Pending edits in the buffer are the window's to commit, not the tabs'.
    addPendingEdit(QStringLiteral("customers"));
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    // Customers still reports a local edit, yet its count stays at 1: once the buffer holds edits,
    // the tabs are not asked.
    EXPECT_EQ(customerCommits->count(), 1);
}

TEST_F(WindowShortcutsTest, DiscardKeyDropsEveryPendingChangeWithoutAsking)
{
    // Pressed first with nothing to discard, which must do no harm.
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_D);
    tabs().openTablePermanently(QStringLiteral("customers"));
    tabs().openTablePermanently(QStringLiteral("orders"));
    const auto customerDiscards = spyOn(QStringLiteral("customers"), &TableTabBinding::discardRequested);
    const auto orderDiscards = spyOn(QStringLiteral("orders"), &TableTabBinding::discardRequested);
    tabs().reportEditState(QStringLiteral("customers"), true, 1, true);
    addPendingEdit(QStringLiteral("customers"));
    // Both tables have a buffered edit, but only customers also reported local ones. The buffer
    // must lose both edits, while only the customers tab is told to discard.
    addPendingEdit(QStringLiteral("orders"));

    press(Qt::CTRL | Qt::SHIFT | Qt::Key_D);
    EXPECT_FALSE(view->editBuffer().hasChanges());
    EXPECT_EQ(customerDiscards->count(), 1);
    EXPECT_EQ(orderDiscards->count(), 0);
    // A confirmation would appear as a message box below the window, so finding none shows that
    // the discard did not ask.
    EXPECT_TRUE(view->findChildren<QMessageBox*>().isEmpty());
}

TEST_F(WindowShortcutsTest, KeysActOnlyInTheActiveWindow)
{
    // Opening the second window makes it the active one, so the first press must add a tab there
    // and leave the setup window empty.
    const std::unique_ptr<MainDatabaseView> other = shownView();
    press(*other, Qt::CTRL | Qt::Key_T);
    EXPECT_EQ(other->tabModel().openTabs().size(), 1);
    EXPECT_TRUE(tabs().openTabs().isEmpty());

    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    press(Qt::CTRL | Qt::Key_T);
    press(Qt::CTRL | Qt::Key_B);
    EXPECT_EQ(tabs().openTabs().size(), 1);
    // Still the one tab from before: the second Ctrl+T went to the window that was activated
    // again, and so did the sidebar key.
    EXPECT_EQ(other->tabModel().openTabs().size(), 1);
    EXPECT_FALSE(view->isSidebarVisible());
    EXPECT_TRUE(other->isSidebarVisible());
}

}  // namespace
}  // namespace vorn
