// The pending-changes bar, discard-all, the SQL preview sheet and the save
// request between windows, on real widgets over SQLite files.
#include "views/window/MainDatabaseView.h"

#include "views/browser/TableStatusBar.h"

#include "views/AppNotifications.h"
#include "database/DatabaseDriverFactory.h"
#include "models/AppSettings.h"
#include "models/EditBuffer.h"
#include "services/ConnectionManager.h"
#include "services/DatabaseSession.h"
#include "views/components/BarButton.h"
#include "views/window/PendingChangesBar.h"
#include "views/window/SQLPreviewSheet.h"
#include "views/window/TabContentArea.h"
#include "views/tabs/TabModel.h"
#include "views/components/WarningIcon.h"
#include "models/EditFixtures.h"

#include "support/AwaitTask.h"
#include "support/SqliteTestFile.h"
#include "support/TemporaryPreferences.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>
#include <gtest/gtest.h>

namespace vorn {
namespace {

using namespace test;

// Fixture for tests that open windows over throwaway SQLite files. The windows are locals of each
// test, so they are destroyed before the manager and the folder they work with.
class PendingChangesBarTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    // Creates a database whose single customer is 1, 'Ann', beside an empty orders table. The name
    // alone decides the path, so a test that needs two files must pass two different names.
    QString shop(const QString& name)
    {
        const QString path = m_folder.filePath(name + ".db");
        makeSqliteFile(path, {"CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT)", "INSERT INTO customers VALUES (1, 'Ann')", "CREATE TABLE orders (id INTEGER PRIMARY KEY)"});
        return path;
    }

    // Builds a window with its own session on the file. With show set it returns only after the
    // session connects or five seconds pass, because saving and the preview need a driver. With
    // show off it neither shows the window nor waits.
    std::unique_ptr<MainDatabaseView> view(const QString& path, bool show = true)
    {
        Connection connection;
        connection.id = QUuid::createUuid();
        connection.name = "Shop";
        connection.type = DatabaseType::sqlite;
        connection.filePath = path;
        connection.createdAt = QDateTime::currentDateTimeUtc();
        connection.pageSize = 100;
        // The empty function means the window has no disconnect action. The session is handed over
        // as a shared pointer, while the manager is the fixture's and must outlive the window.
        auto result = std::make_unique<MainDatabaseView>(std::make_shared<DatabaseSession>(connection), m_manager,
                                                         AppSettings::shared(), std::function<void()>{});
        result->resize(1200, 800);
        if (show) {
            result->show();
            // EXPECT is used because ASSERT can't return from a function that has a result. A
            // failed connection is therefore recorded, but the test goes on with the view.
            EXPECT_TRUE(QTest::qWaitFor([&] { return result->session().isConnected(); }, 5000));
        }
        return result;
    }

    // Builds an update of row id 1, the row that shop() inserts. Nothing reaches the file until a
    // window saves its buffer.
    static DatabaseEditPtr renameCustomer(const QString& name)
    {
        return updateRow(on("customers"), byKey({{"id", EditValue::integer(1)}}), {{"name", EditValue::string(name)}});
    }

    // The name of customer 1 in the file.
    static QString customerName(const QString& path)
    {
        // Reads through a connection of its own, so it sees what was really committed and not what
        // a window holds in memory. If the row is missing the result is a null string, which
        // matches none of the expected names.
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM customers WHERE id = 1", -1, &statement, nullptr);
        QString name;
        if (sqlite3_step(statement) == SQLITE_ROW)
            name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        // The column text belongs to the statement, so it had to be copied into the QString first.
        // Finalizing must also come before closing, since SQLite refuses to close a connection
        // that still has an open statement.
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return name;
    }

    // Declared first, so it is in place before the manager is built and is torn down after it.
    TemporaryPreferences m_preferences;
    QTemporaryDir m_folder;
    ConnectionManager m_manager;
};

TEST_F(PendingChangesBarTest, theBarShowsWhileEditsArePendingAndDiscardAllEmptiesIt)
{
    const auto window = view(shop("bar"));
    PendingChangesBar& bar = window->pendingChangesBar();
    TabModel& tabs = window->tabModel();
    tabs.openTablePermanently("customers");
    tabs.openTablePermanently("orders");
    // Local edits reported by a table tab are not pending edits in the buffer, so this report
    // alone must leave the bar hidden.
    tabs.reportEditState("customers", true, 1, true);
    EXPECT_FALSE(bar.isVisible());

    window->editBuffer().addEdit(renameCustomer("Bo"));
    // An update on customers and a drop on orders make two edits in two different tables, which
    // gives the "2 changes in 2 tables" below.
    window->editBuffer().dropTable(std::make_shared<DropTableEdit>(on("orders"), false, false));
    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.summaryLabel().text(), "2 changes in 2 tables");
    EXPECT_EQ(bar.saveButton().text(), "Save (Ctrl+Shift+S)");
    EXPECT_EQ(bar.discardButton().toolTip(), "Discard all unsaved changes (Ctrl+Shift+D)");

    QTest::mouseClick(&bar.discardButton(), Qt::LeftButton);
    EXPECT_FALSE(bar.isVisible());
    EXPECT_TRUE(window->editBuffer().pendingEdits().isEmpty());
    // Discarding also tells tabs with reported local edits to drop them. The trigger of customers
    // goes from 0 to 1, while orders stays at 0: it had a buffered drop but never reported edits
    // of its own.
    EXPECT_EQ(tabs.tableState("customers").discardTrigger, 1);
    EXPECT_EQ(tabs.tableState("orders").discardTrigger, 0);
}

TEST_F(PendingChangesBarTest, theBarSitsAboveTheStatusBarOfQueryAndTableTabs)
{
    const auto window = view(shop("place"));
    window->editBuffer().addEdit(renameCustomer("Bo"));
    TabModel& tabs = window->tabModel();
    PendingChangesBar& bar = window->pendingChangesBar();
    // Pixels between the bottom of the content area and the bottom of the bar. A positive gap is
    // the room left below the bar for a status bar.
    const auto bottomGap = [&] {
        return window->contentArea().geometry().bottom() - bar.geometry().bottom();
    };

    EXPECT_EQ(bottomGap(), 0);
    // Table and query tabs have a status bar, so the bar must sit one full status bar height
    // higher. The query log and the new table editor have none, so it rests on the bottom edge, as
    // it does with no tab open.
    const std::vector<std::pair<std::function<void()>, int>> cases = {
        {[&] { tabs.openTablePermanently("customers"); }, TableStatusBar::fullHeight()},
        {[&] { tabs.createNewQueryTab(); }, TableStatusBar::fullHeight()},
        {[&] { tabs.openQueryLog(); }, 0},
        {[&] { tabs.openNewTableEditor(); }, 0},
    };
    for (const auto& [select, gap] : cases) {
        select();
        // Measured straight after the selection without a wait, so the bar has to be placed at
        // once when the tab changes.
        EXPECT_EQ(bottomGap(), gap) << tabs.selectedTab()->id().toStdString();
    }
}

TEST_F(PendingChangesBarTest, theWarningShowsOnlyForATableWithEditsAndNoPrimaryKey)
{
    const auto window = view(shop("warning"));
    // A child widget counts as visible only if its parents are too. Without this pending edit the
    // bar would be hidden, and the warning could not be seen in any case.
    window->editBuffer().addEdit(renameCustomer("Bo"));
    TabModel& tabs = window->tabModel();
    WarningIcon& warning = window->pendingChangesBar().warningIcon();

    // The last argument tells whether the table has a primary key. A missing key without edits is
    // no reason to warn; the next two reports keep the edit and change only the key.
    tabs.reportEditState("orders", false, 0, false);
    EXPECT_FALSE(warning.isVisible());
    tabs.reportEditState("customers", true, 1, false);
    EXPECT_TRUE(warning.isVisible());
    EXPECT_EQ(warning.toolTip(), "No primary key: Updates and deletes will use all columns in WHERE clause");
    tabs.reportEditState("customers", true, 1, true);
    EXPECT_FALSE(warning.isVisible());
}

TEST_F(PendingChangesBarTest, thePreviewShowsEachEditsTextStructureFirstAndCopiesIt)
{
    const auto window = view(shop("preview"));
    EditBuffer& buffer = window->editBuffer();
    // The quote and the semicolon inside the value test that the statement count is not taken by
    // splitting the text: it must stay at two.
    buffer.addEdit(renameCustomer("O'Neil; Bo"));
    buffer.renameTable(std::make_shared<RenameTableEdit>(on("orders"), "purchases"));

    QTest::mouseClick(&window->pendingChangesBar().previewButton(), Qt::LeftButton);
    ASSERT_TRUE(window->showSQLPreview());
    SQLPreviewSheet& sheet = *window->sqlPreviewSheet();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
    // The rename was added after the update but comes out first, since structure changes precede
    // row changes. The expected text is built from the same generator the sheet should use.
    const QList<EditStatements> texts = buffer.generateSQL(*window->session().databaseDriver());
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].edit->isDDL());
    EXPECT_EQ(sheet.editor().toPlainText(), texts[0].joinedText() + ";\n" + texts[1].joinedText() + ";");
    EXPECT_EQ(sheet.countLabel().text(), "2 statements");
    EXPECT_TRUE(sheet.editor().isReadOnly());
    EXPECT_EQ(sheet.editor().lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(sheet.editor().font().pixelSize(), int(AppSettings::shared().dataRowFontSize()));

    // The sheet follows the buffer while it is open.
    buffer.undo();
    // Undo takes back the rename, the latest edit, and leaves the update.
    EXPECT_EQ(sheet.countLabel().text(), "1 statement");

    QTest::mouseClick(&sheet.copyButton(), Qt::LeftButton);
    // Compared after the undo, so a copy of the text from when the sheet opened would fail here.
    EXPECT_EQ(QApplication::clipboard()->text(), sheet.editor().toPlainText());

    QTest::keyClick(&sheet, Qt::Key_Escape);
    // Escape closes the sheet only. The update that survived the undo must still be pending.
    EXPECT_FALSE(window->showSQLPreview());
    EXPECT_EQ(buffer.pendingEdits().size(), 1);
}

TEST_F(PendingChangesBarTest, thePreviewKeepsAnEditsStatementsTogetherAndShowsWhatCannotBeCommitted)
{
    EditBuffer buffer;
    // One edit with two alterations, which Postgres needs two statements for. Both stay under the
    // same edit in the generated list.
    buffer.addEdit(alterColumn(on("customers"), "name",
                               {ColumnAlteration::setType("varchar(80)"), ColumnAlteration::setNullable(false)}));
    const auto postgres = DatabaseDriverFactory::createDriver(DatabaseType::postgres);
    SQLPreviewSheet sheet(buffer, postgres, {}, AppSettings::shared(), false, nullptr);
    const QList<EditStatements> texts = buffer.generateSQL(*postgres);
    ASSERT_EQ(texts.size(), 1);
    ASSERT_EQ(texts[0].statements.size(), 2);
    EXPECT_EQ(sheet.sqlText(), texts[0].statements[0].sql + ";\n" + texts[0].statements[1].sql + ";");
    // The count is of edits, not of SQL statements: the two statements above belong to one edit
    // and so count as one.
    EXPECT_EQ(sheet.statementCountText(), "1 statement");

    // SQLite cannot drop a table with CASCADE: the error shows, nothing counts.
    buffer.clear();
    // The first flag asks for CASCADE. Clearing the buffer beforehand makes this drop the only
    // edit the next sheets show.
    buffer.dropTable(std::make_shared<DropTableEdit>(on("orders"), true, false));
    SQLPreviewSheet sqliteSheet(buffer, DatabaseDriverFactory::createDriver(DatabaseType::sqlite), {},
                                AppSettings::shared(), false, nullptr);
    // The error is shown as an SQL comment in place of the statement, and an edit that can't be
    // turned into SQL is left out of the count.
    EXPECT_TRUE(sqliteSheet.sqlText().startsWith("-- ")) << sqliteSheet.sqlText().toStdString();
    EXPECT_TRUE(sqliteSheet.sqlText().contains("CASCADE"));
    EXPECT_EQ(sqliteSheet.statementCountText(), "0 statements");

    // The drop is still in the buffer, but without a driver no SQL can be made, so the sheet is
    // empty and counts nothing.
    SQLPreviewSheet withoutDriver(buffer, nullptr, {}, AppSettings::shared(), false, nullptr);
    EXPECT_EQ(withoutDriver.sqlText(), "");
    EXPECT_EQ(withoutDriver.countLabel().text(), "0 statements");
}

TEST_F(PendingChangesBarTest, withoutADriverSaveChangesNothing)
{
    const auto window = view(shop("unconnected"), false);
    window->editBuffer().addEdit(renameCustomer("Bo"));
    window->saveAllChanges();
    EXPECT_FALSE(window->isCommitting());
    // The edit is kept and the button stays enabled, so the user can save again once there is a
    // connection.
    EXPECT_EQ(window->editBuffer().pendingEdits().size(), 1);
    EXPECT_TRUE(window->pendingChangesBar().saveButton().isEnabled());
}

TEST_F(PendingChangesBarTest, aSaveInOneWindowLeavesAnotherWindowsEditsAlone)
{
    const QString firstFile = shop("first");
    const QString secondFile = shop("second");
    const auto first = view(firstFile);
    const auto second = view(secondFile);
    first->editBuffer().addEdit(renameCustomer("First"));
    second->editBuffer().addEdit(renameCustomer("Second"));
    // The save request goes out on an object shared by all windows, and only the active window may
    // answer it. Activation is asynchronous, so it must be awaited before the signal is sent.
    first->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(first.get()));

    Q_EMIT AppNotifications::shared().saveAllChanges();
    // This also passes at once if no commit ever began, so the file contents checked below are
    // what prove the save.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first->isCommitting(); }, 5000));

    EXPECT_EQ(customerName(firstFile), "First");
    EXPECT_TRUE(first->editBuffer().pendingEdits().isEmpty());
    EXPECT_EQ(customerName(secondFile), "Ann");
    EXPECT_EQ(second->editBuffer().pendingEdits().size(), 1);
    EXPECT_FALSE(second->editBuffer().isCommitted());

    // The button saves its own window's buffer, with no need to activate that window first.
    QTest::mouseClick(&second->pendingChangesBar().saveButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !second->isCommitting(); }, 5000));
    EXPECT_EQ(customerName(secondFile), "Second");
    EXPECT_EQ(customerName(firstFile), "First");
}

}  // namespace
}  // namespace vorn
