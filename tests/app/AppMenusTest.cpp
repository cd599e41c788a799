/*
 * Drives the whole application with key presses, menu commands and button clicks, and checks which
 * windows open, ask, hide or go away. The fixture makes an SQLite file with one table and starts
 * the app; the tests open database windows on that file and activate a window before sending it
 * keys. Closing and quitting can need the event loop, so many results are awaited with a time
 * limit, and QPointers tell when a window has been destroyed.
 */
#include "app/AppMenuBar.h"
#include "app/AppState.h"
#include "app/ConnectionWindow.h"
#include "app/DatabaseWindow.h"
#include "app/VornApp.h"
#include "models/AppSettings.h"
#include "models/EditBuffer.h"
#include "models/TruncateTableEdit.h"
#include "utilities/PreferencesStore.h"
#include "views/components/BarButton.h"
#include "views/connection/ConnectionSelectionView.h"
#include "views/grid/DataGridView.h"
#include "views/grid/RowNumberHeaderView.h"
#include "views/settings/ColorSwatch.h"
#include "views/settings/SettingsView.h"
#include "views/tabs/TabModel.h"
#include "views/window/MainDatabaseView.h"
#include "views/window/PendingChangesBar.h"

#include "support/SqliteTestFile.h"
#include "support/TemporaryPreferences.h"

#include <QAction>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace vorn {
namespace {

class AppMenusTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can rely on a usable
    // folder. The app starts last, with nothing but a program name in its arguments.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        test::makeSqliteFile(shopPath(), {QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY)")});
        app->start({QStringLiteral("vorn")});
    }

    QString shopPath() const { return folder.filePath(QStringLiteral("shop.db")); }
    ConnectionWindow& connectionWindow() const { return app->connectionWindow(); }

    DatabaseWindow* openShop()
    {
        DatabaseWindow* window = app->openFile(shopPath());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return window;
    }

    static void activate(QWidget& window)
    {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    static AppMenuBar& menuBar(QWidget& window)
    {
        auto* bar = window.findChild<AppMenuBar*>();
        EXPECT_NE(bar, nullptr);
        return *bar;
    }

    // Puts one edit in the window's own buffer, which is what makes the window ask before it
    // closes. The table itself stays as it is, since nothing here commits the buffer.
    static void queueTruncate(DatabaseWindow& window)
    {
        window.editBuffer().truncateTable(std::make_shared<TruncateTableEdit>(
            DatabaseEdit::Header::fresh(QStringLiteral("customers"), std::nullopt), false, false));
    }

    // The question may turn up only after the event loop has run, so this polls for at most two
    // seconds. The lambda stores what it last saw; without a question that is null, and callers
    // check for it before use.
    static QMessageBox* closeQuestion(DatabaseWindow& window)
    {
        QMessageBox* question = nullptr;
        QTest::qWaitFor(
            [&] {
                question = window.mainView().windowCloseQuestion();
                return question && question->isVisible();
            },
            2000);
        return question;
    }

    // Buttons are found by their exact text, and a missing one fails the test instead of leaving
    // the question open unnoticed.
    static void press(QMessageBox& question, const QString& text)
    {
        for (QAbstractButton* button : question.buttons()) {
            if (button->text() == text)
                return button->click();
        }
        ADD_FAILURE() << "no button " << text.toStdString();
    }

    // Members are built top down and destroyed bottom up, so the app is created after the
    // preferences and the folder and is gone before either of them.
    test::TemporaryPreferences preferences;
    QTemporaryDir folder;
    std::unique_ptr<VornApp> app = std::make_unique<VornApp>(AppSettings::shared());
};

TEST_F(AppMenusTest, EachWindowHasItsCommandsWithThePlatformKeyOrTheFallback)
{
    // The generic desktop of these tests has neither key: the fallbacks are what is bound.
    ASSERT_TRUE(QKeySequence::keyBindings(QKeySequence::Preferences).isEmpty());
    ASSERT_TRUE(QKeySequence::keyBindings(QKeySequence::Quit).isEmpty());
    // New does have a platform key, so the Ctrl+J passed as fallback must not appear; the result
    // is Ctrl+N alone.
    EXPECT_EQ(AppMenuBar::standardKeysOr(QKeySequence::New, QKeySequence(Qt::CTRL | Qt::Key_J)),
              QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_N)});

    DatabaseWindow* database = openShop();
    struct Case {
        QWidget* window;
        const char* command;
        std::optional<QKeySequence> key;  // nothing: not in this window's menus
    };
    // An empty sequence and std::nullopt mean different things in the table: the first asks for a
    // command without a shortcut, the second for no such command at all.
    const QKeySequence none;
    const Case cases[] = {
        {&connectionWindow(), "New Connection", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {&connectionWindow(), "Create Table", std::nullopt},
        {&connectionWindow(), "Settings…", QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {&connectionWindow(), "Close Window", QKeySequence(Qt::CTRL | Qt::Key_W)},
        {&connectionWindow(), "Quit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {database, "New Connection", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {database, "Create Table", none},
        {database, "Settings…", QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {database, "Close Window", std::nullopt},
        {database, "Quit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(std::string(item.window->objectName().toStdString()) + " " + item.command);
        QAction* action = menuBar(*item.window).command(QString::fromUtf8(item.command));
        // Stops on a mismatch, so below this a found action has a key to read. Create Table shows
        // both cases: absent from the connection window, and present in the database window with
        // an empty key, so without shortcuts.
        ASSERT_EQ(action != nullptr, item.key.has_value());
        if (action && item.key->isEmpty())
            EXPECT_TRUE(action->shortcuts().isEmpty());
        else if (action)
            EXPECT_TRUE(action->shortcuts().contains(*item.key)) << action->shortcut().toString().toStdString();
    }
}

TEST_F(AppMenusTest, NewConnectionAndSettingsWorkFromEitherWindowAndCreateTableInItsOwn)
{
    DatabaseWindow* first = openShop();
    DatabaseWindow* second = openShop();
    QTest::qWait(150);  // the connection window hides once both windows are up
    ASSERT_FALSE(connectionWindow().isVisible());

    activate(*first);
    QTest::keyClick(first, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(connectionWindow().isVisible());
    ASSERT_NE(connectionWindow().selectionView().openFlowPage(), nullptr);
    EXPECT_EQ(connectionWindow().selectionView().openFlowPage()->objectName(), QStringLiteral("typeChooser"));

    activate(*second);
    menuBar(*second).command(QStringLiteral("Create Table"))->trigger();
    // The command acts on the window whose menu it was triggered from: the second window gets one
    // new-table tab and the first stays without tabs.
    ASSERT_EQ(second->mainView().tabModel().openTabs().size(), 1);
    EXPECT_EQ(second->mainView().tabModel().openTabs().first().kind(), DatabaseTab::Kind::newTable);
    EXPECT_TRUE(first->mainView().tabModel().openTabs().isEmpty());

    QTest::keyClick(second, Qt::Key_Comma, Qt::ControlModifier);
    // A QPointer turns null when the settings window is deleted, which is how the Ctrl+W step
    // further down sees that it closed.
    const QPointer<SettingsView> settings = app->settingsWindow();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->objectName(), QStringLiteral("settings"));
    EXPECT_TRUE(settings->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings));

    activate(connectionWindow());
    QTest::keyClick(&connectionWindow(), Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(app->settingsWindow(), settings) << "one settings window";
    EXPECT_TRUE(QTest::qWaitForWindowActive(settings)) << "the open one comes forward";

    // The settings window takes Ctrl+W; the connection window hides on it while sessions are open.
    QTest::keyClick(settings, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return settings.isNull(); }, 1000));
    activate(connectionWindow());
    QTest::keyClick(&connectionWindow(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(connectionWindow().isVisible());
    EXPECT_EQ(app->databaseWindows().size(), 2);
}

TEST_F(AppMenusTest, QuitClosesEveryWindowAndAWindowsCancelStopsIt)
{
    QSignalSpy quit(app.get(), &VornApp::quitRequested);
    DatabaseWindow* clean = openShop();
    const QPointer<DatabaseWindow> cleanWindow(clean);
    DatabaseWindow* edited = openShop();
    const QPointer<DatabaseWindow> editedWindow(edited);
    queueTruncate(*edited);
    app->showSettings();
    const QPointer<SettingsView> settings = app->settingsWindow();
    activate(*edited);

    QTest::keyClick(edited, Qt::Key_Q, Qt::ControlModifier);
    QMessageBox* question = closeQuestion(*edited);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->windowTitle(), QStringLiteral("Unsaved Changes"));
    EXPECT_TRUE(question->informativeText().contains(QStringLiteral("1 uncommitted change.")))
        << question->informativeText().toStdString();
    // Return takes the question's default answer, which has to be Cancel: the window, its edit,
    // its session and the settings window must survive it.
    QTest::keyClick(question, Qt::Key_Return);
    // Gives a quit that wrongly goes on time to show, since the checks below are about things not
    // happening.
    QTest::qWait(50);
    ASSERT_TRUE(editedWindow);
    EXPECT_TRUE(edited->isVisible());
    EXPECT_EQ(edited->editBuffer().pendingEdits().size(), 1);
    EXPECT_TRUE(app->appState().sessions().contains(edited->sessionId()));
    EXPECT_TRUE(settings && settings->isVisible());
    EXPECT_EQ(quit.count(), 0) << "Cancel stops the quit";

    // With nothing pending the quit goes through; so it does after Discard Changes.
    activate(*edited);
    QTest::keyClick(edited, Qt::Key_Q, Qt::ControlModifier);
    question = closeQuestion(*edited);
    ASSERT_NE(question, nullptr);
    press(*question, QStringLiteral("Discard Changes"));
    // Quit is announced once for the application, not once per window: the count was 0 after the
    // cancelled round and must now be 1.
    EXPECT_TRUE(QTest::qWaitFor([&] { return quit.count() == 1; }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return cleanWindow.isNull() && editedWindow.isNull(); }, 2000));
    EXPECT_TRUE(app->databaseWindows().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return settings.isNull(); }, 1000));
    EXPECT_FALSE(connectionWindow().isVisible());
}

// No database window is open here, so no close question comes up and the quit signal is expected
// as soon as the key press returns, without waiting.
TEST_F(AppMenusTest, TheConnectionWindowsKeysStartTheFlowAndQuit)
{
    QSignalSpy quit(app.get(), &VornApp::quitRequested);
    activate(connectionWindow());
    QTest::keyClick(&connectionWindow(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_NE(connectionWindow().selectionView().openFlowPage(), nullptr);
    EXPECT_EQ(connectionWindow().selectionView().openFlowPage()->objectName(), QStringLiteral("typeChooser"));

    QTest::keyClick(&connectionWindow(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quit.count(), 1);
    EXPECT_FALSE(connectionWindow().isVisible());
}

// Each round opens a new window, gives it pending work, tries to close it and cancels, then closes
// it for good with Discard Changes. That last step keeps one case's window from being around in
// the next.
TEST_F(AppMenusTest, ClosingAWindowWithWorkPendingAsksAndKeepsItOnCancel)
{
    struct Case {
        const char* what;
        bool tabLocalEdits;  // else an edit in the window's buffer
        bool closeKey;  // Ctrl+W with no tab, else the close button
        Qt::Key answer;
    };
    const Case cases[] = {
        {"pending edit, close button, Return", false, false, Qt::Key_Return},
        {"pending edit, close button, Escape", false, false, Qt::Key_Escape},
        {"pending edit, Ctrl+W, Return", false, true, Qt::Key_Return},
        {"local edits of a tab, close button, Return", true, false, Qt::Key_Return},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        DatabaseWindow* window = openShop();
        const QPointer<DatabaseWindow> alive(window);
        TabModel& tabs = window->mainView().tabModel();
        if (item.tabLocalEdits) {
            tabs.openTablePermanently(QStringLiteral("customers"));
            // The edits are only reported to the tab model and the window's buffer stays empty, so
            // this case shows that the window asks for work held by a tab as well.
            tabs.reportEditState(QStringLiteral("customers"), true, 2, true);
        } else {
            queueTruncate(*window);
        }
        activate(*window);
        if (item.closeKey)
            QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
        else
            window->close();
        QMessageBox* question = closeQuestion(*window);
        ASSERT_NE(question, nullptr);
        QTest::keyClick(question, item.answer);
        QTest::qWait(50);
        ASSERT_TRUE(alive);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(app->appState().sessions().contains(window->sessionId()));
        // Cancel must keep the work where it was, so the check reads the same place the case
        // filled.
        if (item.tabLocalEdits)
            EXPECT_TRUE(tabs.tableState(QStringLiteral("customers")).hasUnsavedEdits);
        else
            EXPECT_EQ(window->editBuffer().pendingEdits().size(), 1);

        window->close();
        question = closeQuestion(*window);
        ASSERT_NE(question, nullptr);
        press(*question, QStringLiteral("Discard Changes"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 2000));
    }
    EXPECT_TRUE(connectionWindow().isVisible());
}

TEST_F(AppMenusTest, TheNextDatabaseWindowOpensWhereTheLastOneClosed)
{
    DatabaseWindow* first = openShop();
    first->setGeometry(QRect(QPoint(140, 90), QSize(1000, 640)));
    // Read back instead of reusing the constants, as the window system may place or size the
    // window differently from what was asked.
    const QRect closedAt = first->geometry();
    first->close();
    DatabaseWindow* second = openShop();
    EXPECT_EQ(second->size(), closedAt.size());
    EXPECT_EQ(second->geometry().topLeft(), closedAt.topLeft());
    second->close();

    auto store = PreferencesStore::open();
    // Bytes that are no saved geometry must be ignored: the window then opens at its default 1200
    // by 800, not at the 1000 by 640 asked for above.
    store->setValue(QStringLiteral("MainDatabaseWindow"), QByteArray("not a geometry"));
    store.reset();
    EXPECT_EQ(openShop()->size(), QSize(1200, 800));
}

TEST_F(AppMenusTest, TheConnectionWindowReturnsAndTheSettingsWindowOutlivesSessions)
{
    DatabaseWindow* window = openShop();
    const QPointer<DatabaseWindow> alive(window);
    app->showSettings();
    const QPointer<SettingsView> settings = app->settingsWindow();
    // The connection window has to be hidden first, or its being visible at the end would prove
    // nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !connectionWindow().isVisible(); }, 1000));

    // A session's own Ctrl+W (no tab open) ends only that session.
    activate(*window);
    QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return connectionWindow().isVisible(); }, 1000));
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->isVisible());
}

TEST_F(AppMenusTest, AnOpenDatabaseWindowTakesANewGridFontSizeAndAccentColour)
{
    DatabaseWindow* window = openShop();
    window->mainView().tabModel().openTablePermanently(QStringLiteral("customers"));
    DataGridView* grid = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (grid = window->findChild<DataGridView*>()) != nullptr; }, 5000));
    auto* rowNumbers = qobject_cast<RowNumberHeaderView*>(grid->verticalHeader());
    ASSERT_NE(rowNumbers, nullptr);
    BarButton& save = window->mainView().pendingChangesBar().saveButton();

    app->showSettings();
    SettingsView& settings = *app->settingsWindow();
    auto* size = settings.findChild<QSpinBox*>(QStringLiteral("dataRowFontSize"));
    size->setFocus();
    // Typing replaces the selected value; without the selection the digits would be added to the
    // number already in the box.
    size->selectAll();
    QTest::keyClicks(size, QStringLiteral("27"));
    QTest::mouseClick(settings.findChild<ColorSwatch*>(QStringLiteral("accent-orange")), Qt::LeftButton);

    // Checked without waiting, so the open window must take both changes while the input is being
    // handled.
    EXPECT_EQ(rowNumbers->rowFont().pixelSize(), 27);
    EXPECT_EQ(save.colours().fill, AppSettings::namedColor(u"orange"));
}

}  // namespace
}  // namespace vorn
