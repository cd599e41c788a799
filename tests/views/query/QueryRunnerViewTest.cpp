// The query tab on screen over a real SQLite session: its keys, its result
// tabs, pages and status bar, the per-tab column widths, Format, the
// completion feed and the editor's theme.
#include "views/query/QueryRunnerView.h"

#include "models/AppSettings.h"
#include "models/EditBuffer.h"
#include "services/DatabaseSession.h"
#include "views/components/ContentPlaceholder.h"
#include "views/components/LoadingPlaceholderView.h"
#include "views/grid/DataGridView.h"
#include "views/query/AutocompleteDataSource.h"
#include "views/query/ControlledSplitView.h"
#include "views/query/QueryResultStrip.h"
#include "views/query/SQLCodeEditor.h"
#include "views/query/SQLTextView.h"
#include "views/tabs/QueryTabBinding.h"
#include "views/tabs/TabModel.h"

#include "support/AwaitTask.h"
#include "support/SqliteTestFile.h"
#include "support/TemporaryPreferences.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vorn {
namespace {

// Shows real query tabs in a window and works them by key and mouse. openTab adds a tab to the
// model, builds a view bound to it and puts that view on top of a stack, so one test can have
// several tabs over the same session. placeCaret and runWithKeys then act on one view, and the
// checks read its widgets and its controller. The views have to be deleted before the session is
// disconnected.
class QueryRunnerViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath("shop.db");
        // Three customers, one with a NULL photo, give a filled grid; orders stays empty and
        // serves as a second result with other columns.
        test::makeSqliteFile(path, {"CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT, photo BLOB)", "INSERT INTO customers (name, photo) VALUES ('Ann', x'00ff'), ('Bob', NULL), "
                                                                                                              "('Cy', x'01')",
                                    "CREATE TABLE orders (id INTEGER PRIMARY KEY)"});
        session = std::make_shared<DatabaseSession>(test::sqliteConnection(path));
        test::await(session->connect());
        ASSERT_TRUE(session->isConnected());
        window.resize(900, 700);
        pages = new QStackedWidget(&window);
        window.setCentralLayout(pages);
    }

    void TearDown() override
    {
        // Deletes the stack with the views in it, so no view is left when the session ends. The
        // window would otherwise keep them until the fixture is destroyed.
        delete pages;
        test::await(session->disconnect(false));
    }

    // A query tab shown in the window, its editor holding text.
    QueryRunnerView& openTab(const QString& text = {})
    {
        model.createNewQueryTab();
        auto* view = new QueryRunnerView(new QueryTabBinding(model, model.selectedTab()->uuid()), session,
                                         AppSettings::shared());
        pages->addWidget(view);
        pages->setCurrentWidget(view);
        // The window must be active before keys are sent, because focus in the editor depends on
        // it.
        window.show();
        window.activateWindow();
        // An EXPECT, because a fatal assertion cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // The text goes in through the binding and not the editor, so the editor has to pick it up
        // from the model.
        if (!text.isEmpty())
            view->controller().binding().setQueryText(text);
        return *view;
    }

    // Puts the caret at position, or selects from anchor to position when an anchor is given. With
    // position at the text's end and anchor 0, the whole text is selected.
    static void placeCaret(QueryRunnerView& view, qsizetype position, qsizetype anchor = -1)
    {
        QTextCursor cursor = view.editor().textView().textCursor();
        cursor.setPosition(int(anchor < 0 ? position : anchor));
        cursor.setPosition(int(position), QTextCursor::KeepAnchor);
        // textCursor() returns a copy, so the moves above have no effect until it is set back.
        view.editor().textView().setTextCursor(cursor);
    }

    static void runWithKeys(QueryRunnerView& view)
    {
        view.editor().textView().setFocus();
        QTest::keyClick(&view.editor().textView(), Qt::Key_Return, Qt::ControlModifier);
        // The wait relies on the run being marked as executing before keyClick returns; otherwise
        // it would end at once, ahead of the run.
        ASSERT_TRUE(QTest::qWaitFor([&view] { return !view.controller().binding().isExecuting(); }, 10000));
    }

    struct Window : QWidget {
        void setCentralLayout(QWidget* content)
        {
            auto* layout = new QHBoxLayout(this);
            // Without margins the content is as wide as the window, which the checks at 399 and
            // 400 px need.
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(content);
        }
    };

    // The first member, so it is in place before a view is given AppSettings::shared(), and it is
    // the last to be destroyed.
    test::TemporaryPreferences preferences;
    QTemporaryDir folder;
    std::shared_ptr<DatabaseSession> session;
    EditBuffer editBuffer;
    TabModel model{&editBuffer};
    Window window;
    QStackedWidget* pages = nullptr;
};

TEST_F(QueryRunnerViewTest, BeforeTheFirstRunThePlaceholderAndAnEmptyStatusBar)
{
    QueryRunnerView& view = openTab();
    EXPECT_TRUE(qobject_cast<ContentPlaceholder*>(view.resultArea().currentWidget()));
    EXPECT_EQ(view.statusBar().height(), 48);
    EXPECT_TRUE(view.statusText().text().isEmpty());
    EXPECT_FALSE(view.statusTime().isVisible());
    EXPECT_FALSE(view.strip().isVisible());
    // The fill tells whether the divider is drawn. It is off here and for an error, and on once
    // rows are shown.
    EXPECT_FALSE(view.resultDivider().autoFillBackground());
    EXPECT_FALSE(view.runButton().isEnabled());
    // Waited for because the splitter gets its sizes when the layout settles, after the window is
    // shown.
    ASSERT_TRUE(QTest::qWaitFor([&view] { return view.splitView().sizes().value(0) == 250; }));
    QStringList limits;
    for (int i = 0; i < view.limitPicker().count(); ++i)
        limits << view.limitPicker().itemText(i);
    EXPECT_EQ(limits, QStringList({"25 rows", "100 rows", "500 rows", "No limit"}));
    EXPECT_EQ(view.limitPicker().currentText(), "100 rows");
    // The completion feed: the dialect's words and the schema's tables.
    EXPECT_TRUE(QTest::qWaitFor([&view] { return !view.autocompleteDataSource().tables().isEmpty(); }));
    EXPECT_EQ(view.autocompleteDataSource().tables(), QStringList({"customers", "orders"}));
    EXPECT_TRUE(view.autocompleteDataSource().keywords().contains("SELECT"));
}

TEST_F(QueryRunnerViewTest, CtrlReturnRunsTheStatementAtTheCaretIntoTheGrid)
{
    const QString text = "SELECT 1;\nSELECT id, name, photo FROM customers ORDER BY id;\nSELECT 3;";
    QueryRunnerView& view = openTab(text);
    EXPECT_TRUE(view.runButton().isEnabled());
    // The first FROM in the text is inside the second statement, and no text is selected, so that
    // statement alone must run.
    placeCaret(view, text.indexOf("FROM"));
    runWithKeys(view);

    ASSERT_EQ(view.controller().queryTabs().size(), 1);
    EXPECT_EQ(view.controller().binding().queryHistory(),
              QStringList({"SELECT id, name, photo FROM customers ORDER BY id LIMIT 100"}));
    // One result needs no strip to choose from.
    EXPECT_FALSE(view.strip().isVisible());
    ASSERT_EQ(view.resultArea().currentWidget(), &view.grid());
    EXPECT_TRUE(view.grid().isReadOnly());
    EXPECT_EQ(view.grid().model()->rowCount(), 3);
    EXPECT_EQ(view.statusText().text(), "3 rows");
    EXPECT_TRUE(view.resultDivider().autoFillBackground());

    // Ctrl+A selects every row and the first cell.
    view.grid().setFocus();
    QTest::keyClick(&view.grid(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view.grid().selectedRows().count(), 3);
    // The extra parentheses keep the macro from taking the comma in the braces as the end of an
    // argument.
    EXPECT_EQ(view.grid().selectedCell(), (CellEdit{0, 0}));

    // The run's time only from 400 px on.
    window.resize(399, 700);
    QTest::qWait(20);
    // Checks that the bar really has the width under test, one pixel below the limit, before its
    // effect is judged. The short waits let the layout follow the resize.
    ASSERT_EQ(view.statusBar().width(), 399);
    EXPECT_FALSE(view.statusTime().isVisible());
    window.resize(400, 700);
    QTest::qWait(20);
    ASSERT_EQ(view.statusBar().width(), 400);
    EXPECT_TRUE(view.statusTime().isVisible());
    EXPECT_FALSE(view.statusTime().text().isEmpty());
}

TEST_F(QueryRunnerViewTest, AFailedSecondStatementShowsItsErrorInItsOwnTab)
{
    const QString text = "SELECT name FROM customers; SELECT nope FROM customers; UPDATE customers SET name = 'z'";
    QueryRunnerView& view = openTab(text);
    // Caret at the end and anchor at 0 select the whole text, so the three statements run and the
    // strip appears.
    placeCaret(view, text.size(), 0);
    runWithKeys(view);

    ASSERT_TRUE(view.strip().isVisible());
    // Success is a tick in the label and failure an icon, so the second button has no tick and,
    // unlike the first, an icon.
    QStringList labels;
    for (int i = 0; i < 3; ++i)
        labels << view.strip().button(i)->text();
    EXPECT_EQ(labels, QStringList({"Query 1  ✓", "Query 2", "Query 3  ✓"}));
    EXPECT_TRUE(view.strip().button(0)->isChecked());
    EXPECT_TRUE(view.strip().button(0)->icon().isNull());
    EXPECT_FALSE(view.strip().button(1)->icon().isNull());

    QTest::mouseClick(view.strip().button(1), Qt::LeftButton);
    EXPECT_EQ(view.controller().selectedTabIndex(), 1);
    EXPECT_TRUE(view.strip().button(1)->isChecked());
    EXPECT_EQ(view.errorText().text(), "Query failed: Failed to prepare statement: no such column: nope");
    EXPECT_TRUE(view.errorText().isVisible());
    // For a failed statement the divider and the row count go away, though the tab shown just
    // before had both.
    EXPECT_FALSE(view.resultDivider().autoFillBackground());
    EXPECT_TRUE(view.statusText().text().isEmpty());

    QTest::mouseClick(view.strip().button(2), Qt::LeftButton);
    EXPECT_EQ(view.affectedText().text(), "3 rows affected");
    EXPECT_TRUE(view.affectedText().isVisible());
    EXPECT_EQ(view.statusText().text(), "3 rows");

    // An UPDATE of no rows has no count line.
    view.controller().binding().setQueryText("UPDATE customers SET name = 'q' WHERE id = 99");
    // The text now holds one statement, so it is the one to run wherever the caret ended up. No id
    // reaches 99, so it changes no row.
    runWithKeys(view);
    EXPECT_FALSE(view.affectedText().isVisible());
    EXPECT_EQ(view.statusText().text(), "0 rows");
}

TEST_F(QueryRunnerViewTest, RunningShowsTheStripesAndTheElapsedTimeAfterTheFirstTick)
{
    QueryRunnerView& view = openTab(
        "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 3000000) SELECT count(*) FROM c");
    // Called directly and not through runWithKeys, which waits for the end, so the checks below
    // see the view during the run. The recursion to 3000000 keeps it running past the first tick.
    view.executeQuery();
    EXPECT_EQ(view.resultArea().currentWidget(), &view.loadingPlaceholder());
    // The elapsed time is still 0 here, and it is not written until a tick has come; the wait
    // below is for that text.
    EXPECT_TRUE(view.statusText().text().isEmpty());
    EXPECT_FALSE(view.runButton().isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&view] { return !view.statusText().text().isEmpty(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&view] { return !view.controller().binding().isExecuting(); }, 20000));
    // The count query returns a single row, and the label has no singular form.
    EXPECT_EQ(view.statusText().text(), "1 rows");
    EXPECT_TRUE(view.runButton().isEnabled());
}

TEST_F(QueryRunnerViewTest, KeysActOnlyInTheShownTabWithItsOwnCaret)
{
    QueryRunnerView& first = openTab("SELECT 1; SELECT 2");
    // The second statement starts at 10, so 12 lies inside it. This caret must survive while the
    // tab is hidden, as it decides what the first tab runs later on.
    placeCaret(first, 12);
    QueryRunnerView& second = openTab("SELECT 3; SELECT 4");
    placeCaret(second, 0);
    runWithKeys(second);
    EXPECT_EQ(second.controller().binding().queryHistory(), QStringList({"SELECT 3 LIMIT 100"}));
    // The keys went to the second tab, and the first one has run nothing.
    EXPECT_TRUE(first.controller().queryTabs().isEmpty());
    // After the run the shown tab's editor has the keys again.
    EXPECT_TRUE(QTest::qWaitFor([&second] { return second.editor().textView().hasFocus(); }, 2000));

    pages->setCurrentWidget(&first);
    runWithKeys(first);
    EXPECT_EQ(first.controller().binding().queryHistory(), QStringList({"SELECT 2 LIMIT 100"}));
    EXPECT_EQ(second.controller().binding().queryHistory(), QStringList({"SELECT 3 LIMIT 100"}));

    // Ctrl+Shift+F formats only the shown tab, as one undo step.
    QTest::keyClick(&first.editor().textView(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    // The formatted text itself is not fixed here, only that it changed and that the model's copy
    // changed with it.
    EXPECT_NE(first.editor().text(), "SELECT 1; SELECT 2");
    EXPECT_EQ(first.controller().binding().queryText(), first.editor().text());
    EXPECT_EQ(second.editor().text(), "SELECT 3; SELECT 4");
    QTest::keyClick(&first.editor().textView(), Qt::Key_Z, Qt::ControlModifier);
    // A single undo has to bring back the exact text, so the formatting may not be applied as
    // several edits.
    EXPECT_EQ(first.editor().text(), "SELECT 1; SELECT 2");
}

TEST_F(QueryRunnerViewTest, WidthsStayWithTheirResultTabUntilTheNextRun)
{
    QueryRunnerView& view = openTab("SELECT id, name FROM customers; SELECT id FROM orders");
    placeCaret(view, view.editor().text().size(), 0);
    runWithKeys(view);
    // 321 is an odd width that a column is unlikely to get by itself, so finding it again means it
    // was kept.
    view.grid().horizontalHeader()->resizeSection(1, 321);
    QTest::mouseClick(view.strip().button(1), Qt::LeftButton);
    // The result tabs share one grid, so the width must be put away on leaving a tab and set again
    // on coming back.
    EXPECT_NE(view.grid().horizontalHeader()->sectionSize(0), 321);
    QTest::mouseClick(view.strip().button(0), Qt::LeftButton);
    EXPECT_EQ(view.grid().horizontalHeader()->sectionSize(1), 321);

    // Runs the same statements again. Their tabs are new ones, so the width set by hand belongs to
    // none of them.
    runWithKeys(view);
    EXPECT_NE(view.grid().horizontalHeader()->sectionSize(1), 321);
}

TEST_F(QueryRunnerViewTest, TheEditorThemeFollowsTheAppearance)
{
    QueryRunnerView& view = openTab("SELECT 1");
    // A lambda, so the colour is read afresh after each change of palette.
    const auto textColour = [&view] { return view.editor().textView().palette().color(QPalette::Text); };
    QPalette dark = view.palette();
    // Just the window colour is changed, so a different text colour in the editor has to come from
    // the view judging how dark its window is.
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    view.setPalette(dark);
    const QColor onDark = textColour();
    QPalette light = view.palette();
    light.setColor(QPalette::Window, QColor(245, 245, 245));
    view.setPalette(light);
    const QColor onLight = textColour();
    // Lightness runs from 0 to 255, so 128 parts light text from dark.
    EXPECT_GT(onDark.lightness(), 128);
    EXPECT_LT(onLight.lightness(), 128);
}

}  // namespace
}  // namespace vorn
