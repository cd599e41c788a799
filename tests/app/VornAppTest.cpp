/*
 * Runs the whole application object against a real SQLite file and checks which windows and
 * sessions exist after each step. Tests call start() with a command line, open files through
 * openFile(), then close windows or send input as a user would. The connection window and the
 * database windows take turns: opening a database hides the first after a short delay, and closing
 * the last database window shows it again. Since hiding, connecting and ending a session finish
 * later in the event loop, the tests poll with a time limit instead of checking at once.
 */
#include "app/VornApp.h"

#include "app/AppState.h"
#include "app/ConnectionWindow.h"
#include "app/DatabaseWindow.h"
#include "models/AppSettings.h"
#include "models/EditBuffer.h"
#include "models/TruncateTableEdit.h"
#include "services/ConnectionManager.h"
#include "services/DatabaseSession.h"
#include "views/connection/ConnectionListView.h"
#include "views/connection/ConnectionSelectionView.h"
#include "views/sidebar/DatabaseSidebarView.h"
#include "views/window/MainDatabaseView.h"

#include "support/SqliteTestFile.h"
#include "support/TemporaryPreferences.h"
#include "support/TestEnvironment.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace vorn {
namespace {

// Every test gets its own folder, database file and application object, so no window or session
// carries over to the next test.
class VornAppTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
    // folder.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        test::makeSqliteFile(shopPath(), {QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY)")});
    }

    QString shopPath() const { return folder.filePath(QStringLiteral("shop.db")); }
    ConnectionWindow& connectionWindow() const { return app->connectionWindow(); }

    // Polls for up to 5 seconds for a visible message box with this title among the window's
    // descendants. Returns null on timeout, so callers assert on the result before using it.
    static QMessageBox* waitForAlert(QWidget& window, const QString& title)
    {
        QMessageBox* found = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                // The children are searched afresh on each poll, because the box may be created
                // only after waiting has begun.
                for (QMessageBox* box : window.findChildren<QMessageBox*>()) {
                    if (box->isVisible() && box->windowTitle() == title)
                        found = box;
                }
                return found != nullptr;
            },
            5000);
        return shown ? found : nullptr;
    }

    // The text must match exactly. A missing button is reported as a failure, but the test goes
    // on.
    static void press(QMessageBox& alert, const QString& buttonText)
    {
        for (QAbstractButton* button : alert.buttons()) {
            // Returning straight after the click matters: the click may close the box, and the
            // loop must not touch its buttons afterwards.
            if (button->text() == buttonText)
                return button->click();
        }
        ADD_FAILURE() << "no button " << buttonText.toStdString();
    }

    // The order of these members matters. The preferences exist before AppSettings::shared() is
    // called for the app, and destruction runs in reverse, so the app is gone before the folder
    // with its database is removed.
    test::TemporaryPreferences preferences;
    QTemporaryDir folder;
    std::unique_ptr<VornApp> app = std::make_unique<VornApp>(AppSettings::shared());
};

TEST_F(VornAppTest, OnlySqliteFilesMakeAnUnsavedConnection)
{
    struct Case {
        const char* path;
        std::optional<QString> name;
    };
    // Only the last suffix decides, in any letter case, and only it is dropped from the name:
    // "backup.2024.sqlite3" becomes "backup.2024", while "archive.db.gz" counts as gz and is
    // refused. A bare "db" has no suffix at all.
    const Case cases[] = {
        {"/data/shop.db", QStringLiteral("Opened File: shop")},
        {"/data/backup.2024.sqlite3", QStringLiteral("Opened File: backup.2024")},
        {"/data/Shop.SQLITE", QStringLiteral("Opened File: Shop")},
        {"/data/notes.txt", std::nullopt},
        {"/data/archive.db.gz", std::nullopt},
        {"/data/db", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<Connection> connection = VornApp::fileConnection(QString::fromUtf8(c.path));
        // Fatal, so a wrong answer never reaches the dereferences below.
        ASSERT_EQ(connection.has_value(), c.name.has_value());
        if (!connection)
            continue;
        EXPECT_EQ(connection->name, *c.name);
        EXPECT_EQ(connection->type, DatabaseType::sqlite);
        // The path is kept as given, so "Shop.SQLITE" keeps its capitals.
        EXPECT_EQ(connection->sqliteFilePath(), QString::fromUtf8(c.path));
        EXPECT_FALSE(connection->id.isNull());
        EXPECT_GT(connection->pageSize, 0);
    }
}

// Counts the times a widget is shown.
class ShowCounter : public QObject {
public:
    int shows = 0;

protected:
    // Only counts; the base class returns false, so the event still reaches the watched widget.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return QObject::eventFilter(watched, event);
    }
};

TEST_F(VornAppTest, AFileOnTheCommandLineOpensInADatabaseWindow)
{
    ShowCounter connectionWindowShows;
    // Installed before start(), so that even the very first show is counted.
    connectionWindow().installEventFilter(&connectionWindowShows);
    // The first entry stands for the program name, as in argv; the file is the second.
    app->start({QStringLiteral("vorn"), shopPath()});
    ASSERT_EQ(app->databaseWindows().size(), 1);
    DatabaseWindow* window = app->databaseWindows().first();
    EXPECT_EQ(window->objectName(), QStringLiteral("database"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Opened File: shop"));
    EXPECT_EQ(window->size(), QSize(1200, 800));
    // Asks for less than the window allows: 400 by 300 must end up at least 900 by 500.
    window->resize(400, 300);
    EXPECT_GE(window->width(), 900);
    EXPECT_GE(window->height(), 500);
    EXPECT_GE(window->mainView().sidebar().minimumWidth(), 250);
    EXPECT_EQ(app->appState().sessions().size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return app->appState().sessions().begin().value()->isConnected(); }, 5000));

    EXPECT_TRUE(QTest::qWaitFor([&] { return !connectionWindow().isVisible(); }, 1000));
    // Gives a delayed show time to happen. The counter also catches a window shown and hidden
    // again, which isVisible() would miss.
    QTest::qWait(150);
    EXPECT_EQ(connectionWindowShows.shows, 0) << "the connection window must not flash up";
    // Opening a file must not save a connection, neither in the app's manager nor in a newly built
    // one.
    EXPECT_TRUE(app->connectionManager().connections().isEmpty());
    EXPECT_TRUE(ConnectionManager().connections().isEmpty());
}

TEST_F(VornAppTest, OtherFilesOnTheCommandLineAreIgnored)
{
    // The file is never created; its suffix alone is enough for it to be ignored.
    app->start({QStringLiteral("vorn"), folder.filePath(QStringLiteral("notes.txt"))});
    EXPECT_TRUE(app->databaseWindows().isEmpty());
    EXPECT_TRUE(connectionWindow().isVisible());
    EXPECT_EQ(connectionWindow().objectName(), QStringLiteral("connections"));
    EXPECT_EQ(connectionWindow().size(), QSize(800, 500));
}

TEST_F(VornAppTest, ClosingTheLastDatabaseWindowBringsTheConnectionWindowBack)
{
    app->start({QStringLiteral("vorn")});
    // Opening the same file twice gives two windows, each with a session of its own.
    DatabaseWindow* first = app->openFile(shopPath());
    DatabaseWindow* second = app->openFile(shopPath());
    // Hiding is delayed. Without this wait the check after the first close could still see the
    // window from before.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !connectionWindow().isVisible(); }, 1000));

    first->close();
    QTest::qWait(20);
    EXPECT_FALSE(connectionWindow().isVisible());
    second->close();
    // Checked without waiting: the window must be back by the time close() returns. The session
    // may take longer to end, hence the polling below.
    EXPECT_TRUE(connectionWindow().isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return app->appState().sessions().isEmpty(); }, 5000));
}

TEST_F(VornAppTest, ADatabaseWindowClosedAtOnceLeavesTheConnectionWindowShown)
{
    app->start({QStringLiteral("vorn")});
    // Closed before the event loop runs again, so the delayed hiding of the connection window is
    // still pending.
    app->openFile(shopPath())->close();
    // Long enough for a pending hide to fire. If it did so with no database window left, the user
    // would have no window at all.
    QTest::qWait(200);
    EXPECT_TRUE(connectionWindow().isVisible());
}

TEST_F(VornAppTest, ClosingTheConnectionWindowHidesItOrQuits)
{
    QSignalSpy quit(app.get(), &VornApp::quitRequested);
    app->start({QStringLiteral("vorn")});
    app->openFile(shopPath());
    // With a database window open, closing the connection window only hides it and must not ask to
    // quit.
    app->connectionWindow().show();
    connectionWindow().close();
    EXPECT_FALSE(connectionWindow().isVisible());
    EXPECT_EQ(quit.count(), 0);

    // Now no database window is left, so the connection window returns and closing it asks to quit
    // exactly once.
    app->databaseWindows().first()->close();
    ASSERT_TRUE(connectionWindow().isVisible());
    connectionWindow().close();
    EXPECT_EQ(quit.count(), 1);
}

TEST_F(VornAppTest, CloseOnAFailedConnectionClosesOnlyThatSessionsWindow)
{
    app->start({QStringLiteral("vorn")});
    DatabaseWindow* working = app->openFile(shopPath());
    const QUuid workingSession = working->sessionId();
    // The pending edit is a marker: if closing the other window touched this session, the count at
    // the end would differ.
    working->editBuffer().truncateTable(std::make_shared<TruncateTableEdit>(
        DatabaseEdit::Header::fresh(QStringLiteral("customers"), std::nullopt), false, false));
    // SQLite creates a missing file but not a missing folder, so this connection is sure to fail.
    DatabaseWindow* failing = app->openFile(folder.filePath(QStringLiteral("missing/other.db")));
    // Becomes null when the window is deleted, whereas the plain pointer would dangle. The session
    // id is copied for the same reason.
    const QPointer<DatabaseWindow> failingWindow(failing);
    const QUuid failingSession = failing->sessionId();

    QMessageBox* alert = waitForAlert(*failing, QStringLiteral("Connection Failed"));
    ASSERT_NE(alert, nullptr);
    press(*alert, QStringLiteral("Close"));

    EXPECT_TRUE(QTest::qWaitFor([&] { return failingWindow.isNull(); }, 2000));
    // The connection window comes back although another database window is still open, unlike
    // after an ordinary close.
    EXPECT_TRUE(QTest::qWaitFor([&] { return connectionWindow().isVisible(); }, 2000));
    EXPECT_FALSE(app->appState().sessions().contains(failingSession));
    ASSERT_EQ(app->databaseWindows(), QList<DatabaseWindow*>{working});
    EXPECT_TRUE(working->isVisible());
    EXPECT_TRUE(app->appState().sessions().contains(workingSession));
    EXPECT_EQ(working->editBuffer().pendingEdits().size(), 1);
}

TEST_F(VornAppTest, CloseKeyWithoutTabsEndsOnlyThatWindowsSession)
{
    app->start({QStringLiteral("vorn")});
    // Both windows show the same file, so only the session ids tell them apart.
    DatabaseWindow* kept = app->openFile(shopPath());
    kept->editBuffer().truncateTable(std::make_shared<TruncateTableEdit>(
        DatabaseEdit::Header::fresh(QStringLiteral("customers"), std::nullopt), false, false));
    DatabaseWindow* closing = app->openFile(shopPath());
    const QPointer<DatabaseWindow> closingWindow(closing);
    const QUuid closingSession = closing->sessionId();
    closing->activateWindow();
    // The shortcut is meant for the active window, and activation takes effect asynchronously, so
    // the key must wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(closing));

    QTest::keyClick(closing, Qt::Key_W, Qt::ControlModifier);

    EXPECT_TRUE(QTest::qWaitFor([&] { return closingWindow.isNull(); }, 5000));
    EXPECT_FALSE(app->appState().sessions().contains(closingSession));
    ASSERT_EQ(app->databaseWindows(), QList<DatabaseWindow*>{kept});
    EXPECT_TRUE(kept->isVisible());
    EXPECT_TRUE(app->appState().sessions().contains(kept->sessionId()));
    EXPECT_EQ(kept->editBuffer().pendingEdits().size(), 1);
}

TEST_F(VornAppTest, ADoubleClickOnASavedConnectionOpensIt)
{
    Connection saved = *VornApp::fileConnection(shopPath());
    saved.name = QStringLiteral("Shop");
    // Saved before start(), so the list has its one row when the window appears.
    app->connectionManager().saveConnection(saved);
    app->start({QStringLiteral("vorn")});

    ConnectionListView& list = connectionWindow().selectionView().connectionList();
    ASSERT_EQ(list.model()->rowCount(), 1);
    EXPECT_EQ(list.model()->index(0, 0).data().toString(), QStringLiteral("Shop"));
    const QPoint centre = list.visualRect(list.model()->index(0, 0)).center();
    // A single click must open nothing; only the double click below does.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre);
    EXPECT_TRUE(app->databaseWindows().isEmpty());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centre);

    ASSERT_EQ(app->databaseWindows().size(), 1);
    EXPECT_EQ(app->databaseWindows().first()->windowTitle(), QStringLiteral("Shop"));
    // The matching id shows that the session uses the saved connection and not a new one for the
    // same file.
    EXPECT_EQ(app->appState().sessions().begin().value()->connection().id, saved.id);
}

TEST_F(VornAppTest, TheActiveDatabaseWindowLendsItsSelectionAndBuffer)
{
    app->start({QStringLiteral("vorn")});
    DatabaseWindow* first = app->openFile(shopPath());
    DatabaseWindow* second = app->openFile(shopPath());
    second->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(second));
    ASSERT_EQ(DatabaseWindow::active(), second);
    // Addresses are compared, since the window must hand out the very same object as its main
    // view, not an equal copy.
    EXPECT_EQ(&DatabaseWindow::active()->editBuffer(), &second->mainView().editBuffer());
    EXPECT_EQ(&DatabaseWindow::active()->sidebarSelection(), &second->mainView().sidebarSelection());

    first->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(first));
    EXPECT_EQ(DatabaseWindow::active(), first);
}

}  // namespace
}  // namespace vorn
