/*
 * Runs a table browser view against a real SQLite file and checks the SQL it sends, the state it
 * keeps and the widgets it shows. A test opens a table through the shared fixture, acts on the
 * view by call, key or click, waits for the load or count that follows, and then takes the
 * statements logged since the previous take. That log makes order matter: a test empties it just
 * before the step it wants to judge. The second half adds grid editing, where local changes are
 * mirrored into an edit buffer and later committed, discarded or refused.
 */
#include "views/browser/TableBrowserFixture.h"

#include "models/UndoAction.h"
#include "views/browser/ChangePreviewSheet.h"
#include "views/browser/CommitErrorSheet.h"
#include "views/browser/CustomPageSizeSheet.h"
#include "views/grid/DataGridEditState.h"
#include "views/grid/DataGridView.h"
#include "views/filter/FilterBar.h"
#include "views/filter/HighlightedFilterTextField.h"
#include "views/components/LoadErrorPanel.h"
#include "views/components/LoadingPlaceholderView.h"
#include "views/browser/TablePropertiesPanel.h"
#include "views/browser/TableStatusBar.h"
#include "views/browser/TableStructureView.h"

#include "support/SqliteTestFile.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vorn {
namespace {

// A SQLite file with a 350-row table "items" (id, name, qty).
class TableBrowserViewTest : public ::testing::Test {
protected:
    // The browser member is built from connection(), which has to be static because the fixture
    // object is still under construction when it runs.
    TableBrowserViewTest()
        : browser(connection()) {}

    // Connecting happens here and not in the constructor; a fixture that skips this step stays
    // without a driver, which one test below relies on.
    void SetUp() override { browser.connect(); }

    // A call creates a new database file, so edits and commits made by one test can't change the
    // rows another test counts.
    static Connection connection()
    {
        // The folder is shared by the whole test process and removed when it exits. The UUID in
        // the file name keeps the databases inside it apart.
        static QTemporaryDir folder;
        const QString path = folder.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".db"));
        QStringList statements{QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, qty INTEGER)"),
                               QStringLiteral("CREATE TABLE notes (body TEXT)")};
        // The recursive query yields ids 1 to 350 with qty = id % 7. Since 350 / 7 = 50, a given
        // qty from 0 to 6 matches exactly 50 rows; the filter tests count on that number.
        statements << QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 350) "
                                     "INSERT INTO items SELECT i, 'item ' || i, i % 7 FROM n");
        test::makeSqliteFile(path, statements);
        return test::sqliteConnection(path, QStringLiteral("Items"));
    }

    // Looks the bar up through the current view at the time of the call, so it follows
    // browser.view when a test opens another table. A view must have been opened first.
    TableStatusBar& bar() const { return *browser.view->statusBar(); }

    test::TableBrowserFixture browser;
};

// Page indexes start at 0 and the offset is index * page size. With 350 rows and 100 per page the
// last index is 3.
TEST_F(TableBrowserViewTest, PagesSendLimitAndOffsetAndShowTheirRowRange)
{
    TableBrowserView& view = browser.open(QStringLiteral("items"));
    ASSERT_TRUE(browser.waitForCount());
    EXPECT_EQ(bar().rowRangeLabel()->text(), QStringLiteral("0-100 of 350 rows"));
    EXPECT_FALSE(bar().previousPageButton()->isEnabled());
    EXPECT_TRUE(bar().nextPageButton()->isEnabled());
    EXPECT_EQ(view.currentContent(), view.grid()->parentWidget());
    // Throws away the statements of the opening load and count, so that the next take holds just
    // what turning the page sends.
    browser.takeStatements();

    // From index 2, nextPage() goes to 3: OFFSET 3 * 100 = 300, which leaves 350 - 300 = 50 rows
    // on the page.
    view.binding().setCurrentPage(2);
    view.nextPage();
    ASSERT_TRUE(browser.waitForLoad());
    const QStringList sent = browser.takeStatements();
    EXPECT_TRUE(test::anyContains(sent, QStringLiteral("LIMIT 100 OFFSET 300"))) << sent.join(u'\n').toStdString();
    EXPECT_FALSE(test::anyContains(sent, QStringLiteral("COUNT"))) << "paging keeps the known count";
    EXPECT_EQ(view.binding().queryResult()->rowCount(), 50);
    EXPECT_EQ(bar().rowRangeLabel()->text(), QStringLiteral("300-350 of 350 rows"));
    EXPECT_EQ(view.grid()->gridModel()->rowOffset(), 300);
    EXPECT_TRUE(bar().previousPageButton()->isEnabled());
    EXPECT_FALSE(bar().nextPageButton()->isEnabled()) << "a page shorter than the page size is the last";

    // Ctrl+Left steps back from index 3 to 2, hence OFFSET 200. The key goes to the view itself,
    // not to a button.
    QTest::keyClick(&view, Qt::Key_Left, Qt::ControlModifier);
    ASSERT_TRUE(browser.waitForLoad());
    EXPECT_EQ(view.binding().currentPage(), 2);
    EXPECT_TRUE(test::anyContains(browser.takeStatements(), QStringLiteral("LIMIT 100 OFFSET 200")));
}

TEST_F(TableBrowserViewTest, RowRangeTexts)
{
    struct Case {
        qint64 offset;
        qint64 rows;
        std::optional<qint64> total;
        QString text;
    };
    // The range runs from the offset to offset + rows, so its lower end is the number of rows
    // skipped: offset 100 with 50 rows reads 100-150. A missing total drops the "of" part. A known
    // total of 0 wins over the 20 rows passed with it, and an empty page at the end still shows a
    // range, 300-300.
    const Case cases[] = {
        {50, 50, 1234, QStringLiteral("50-100 of 1234 rows")},
        {100, 50, 1234, QStringLiteral("100-150 of 1234 rows")},
        {0, 50, std::nullopt, QStringLiteral("0-50 rows")},
        {0, 0, std::nullopt, QStringLiteral("0 rows")},
        {0, 20, 0, QStringLiteral("0 rows")},
        {300, 0, 300, QStringLiteral("300-300 of 300 rows")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TableStatusBar::rowRangeText(c.offset, c.rows, c.total), c.text) << c.text.toStdString();

    // A count of zero is left out together with the dot between the parts, and two zeros give an
    // empty list. One is singular, other counts plural.
    EXPECT_EQ(TableStatusBar::structureCountTexts(1, 0), QStringList{QStringLiteral("1 column")});
    EXPECT_EQ(TableStatusBar::structureCountTexts(3, 1),
              (QStringList{QStringLiteral("3 columns"), QStringLiteral("\u00B7"), QStringLiteral("1 index")}));
    EXPECT_EQ(TableStatusBar::structureCountTexts(0, 2), QStringList{QStringLiteral("2 indexes")});
    EXPECT_TRUE(TableStatusBar::structureCountTexts(0, 0).isEmpty());
}

// Covers a valid text, one SQLite rejects, a blank one sent by the retry button, and clearing. The
// steps build on each other: the page kept during the failure is the one the valid filter loaded.
TEST_F(TableBrowserViewTest, TheWhereTextGoesAsTypedAndABadOneShowsTheDatabasesMessage)
{
    TableBrowserView& view = browser.open(QStringLiteral("items"));
    ASSERT_TRUE(browser.waitForCount());
    // Starts from the second page so that the return to page 0 after filtering can be seen.
    view.binding().setCurrentPage(1);
    browser.takeStatements();

    view.setWhereClause(QStringLiteral("qty = 3"));
    view.applyFilterExpression();
    ASSERT_TRUE(browser.waitForLoad());
    // The count arrives separately from the rows, so both waits are needed before the total can be
    // checked.
    ASSERT_TRUE(browser.waitForCount());
    QStringList sent = browser.takeStatements();
    EXPECT_TRUE(test::anyContains(sent, QStringLiteral("WHERE qty = 3"))) << sent.join(u'\n').toStdString();
    EXPECT_TRUE(test::anyContains(sent, QStringLiteral("COUNT(*)"))) << "a WHERE text is always counted exactly";
    EXPECT_EQ(view.binding().currentPage(), 0);
    // The ids matching qty = 3 are 3, 10, 17 and so on up to 346: (346 - 3) / 7 + 1 = 50.
    EXPECT_EQ(view.binding().totalRowCount(), 50);
    EXPECT_EQ(bar().rowRangeLabel()->text(), QStringLiteral("0-50 of 50 rows"));

    view.setWhereClause(QStringLiteral("no_such_column = 1"));
    view.applyFilterExpression();
    // waitForLoad() also succeeds for a load that ended in an error; the outcome has to be read
    // from errorMessage().
    ASSERT_TRUE(browser.waitForLoad());
    ASSERT_TRUE(view.binding().errorMessage().has_value());
    EXPECT_TRUE(view.binding().errorMessage()->contains(QStringLiteral("no such column: no_such_column")))
        << view.binding().errorMessage()->toStdString();
    EXPECT_EQ(view.currentContent(), view.errorPanel());
    EXPECT_EQ(view.errorPanel()->message(), *view.binding().errorMessage());
    EXPECT_EQ(view.binding().queryResult()->rowCount(), 50) << "the page before the failure stays";

    // Three spaces are not treated as an empty filter. They go out untrimmed, so the statement
    // holds WHERE, the separating space and the three typed ones. The retry button picks up the
    // new text without applyFilterExpression().
    view.setWhereClause(QStringLiteral("   "));
    browser.takeStatements();
    QTest::mouseClick(view.errorPanel()->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(browser.waitForLoad());
    sent = browser.takeStatements();
    EXPECT_TRUE(test::anyContains(sent, QStringLiteral("WHERE    "))) << sent.join(u'\n').toStdString();

    // Clearing has to undo the failure as well as the filter: the error goes away, the load runs
    // without WHERE, and the total returns from 50 to 350.
    view.clearFilter();
    ASSERT_TRUE(browser.waitForLoad());
    ASSERT_TRUE(browser.waitForCount());
    EXPECT_FALSE(view.binding().errorMessage());
    EXPECT_FALSE(test::anyContains(browser.takeStatements(), QStringLiteral("WHERE")));
    EXPECT_EQ(view.binding().totalRowCount(), 350);
}

// Checks where the total comes from by looking for COUNT(*) in the log. The number alone can't
// tell the two sources apart, since the estimate of a freshly analysed table is 350 as well.
TEST_F(TableBrowserViewTest, TheRowCountIsTheEstimateWhenAllowedAndUsableElseACount)
{
    // sqlite_stat1 gives an estimate once the table is analysed.
    test::await(browser.session->executeQuery(QStringLiteral("ANALYZE")));
    struct Case {
        bool useEstimate;
        bool countSent;
    };
    // The first round allows the estimate and expects no count; the second forbids it and expects
    // one.
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        AppSettings::shared().setUseEstimatedRowCount(c.useEstimate);
        // Both fields of the tab state are reset because the same table is opened twice. With
        // hasLoaded left true the second view would not load, and a leftover total of 350 would
        // satisfy the check below without being read again.
        browser.tabModel.setTableField(QStringLiteral("items"), &TableTabState::hasLoaded, false);
        browser.tabModel.setTableField(QStringLiteral("items"), &TableTabState::totalRowCount, std::optional<qint64>());
        browser.takeStatements();
        browser.open(QStringLiteral("items"));
        ASSERT_TRUE(browser.waitForCount());
        EXPECT_EQ(browser.view->binding().totalRowCount(), 350);
        EXPECT_EQ(test::anyContains(browser.takeStatements(), QStringLiteral("COUNT(*)")), c.countSent);
    }

    // A table without statistics has no estimate: it is counted.
    AppSettings::shared().setUseEstimatedRowCount(true);
    browser.open(QStringLiteral("notes"));
    ASSERT_TRUE(browser.waitForCount());
    EXPECT_EQ(browser.view->binding().totalRowCount(), 0);
    EXPECT_TRUE(test::anyContains(browser.takeStatements(), QStringLiteral("COUNT(*)")));
    EXPECT_EQ(bar().rowRangeLabel()->text(), QStringLiteral("0 rows"));
}

// Each action that brings other rows shows them from the first; a refresh
// of the same page stays where the user was.
TEST_F(TableBrowserViewTest, AnotherPageOrderFilterOrPageSizeStartsAtTheTop)
{
    TableBrowserView& view = browser.open(QStringLiteral("items"));
    QScrollBar& scroll = *view.grid()->verticalScrollBar();
    // The actions run in this order on one view, each starting from the state the one before left.
    // "previous page" needs the page turn ahead of it, and "clear filter" needs the filter. The
    // filter id > 10 keeps 340 rows, so a full page remains to scroll through.
    const struct {
        const char* action;
        std::function<void()> run;
        bool toTop;
    } actions[] = {
        {"next page", [&] { view.nextPage(); }, true},
        {"previous page", [&] { view.previousPage(); }, true},
        {"sort", [&] { view.handleSort(QStringLiteral("qty")); }, true},
        {"filter", [&] { view.setWhereClause(QStringLiteral("id > 10")); view.applyFilterExpression(); }, true},
        {"clear filter", [&] { view.clearFilter(); }, true},
        {"page size", [&] { view.choosePageSize(500); }, true},
        {"custom page size", [&] { view.applyCustomPageSize(300); }, true},
        {"refresh", [&] { view.refresh(); }, false},
    };
    for (const auto& action : actions) {
        SCOPED_TRACE(action.action);
        // With nothing to scroll, top and bottom would be the same value and the checks below
        // would pass for either behaviour.
        ASSERT_GT(scroll.maximum(), 0);
        // Moves to the very bottom, so that a jump to 0 and a kept position can't be mistaken for
        // one another.
        scroll.setValue(scroll.maximum());
        action.run();
        ASSERT_TRUE(browser.waitForLoad());
        if (action.toTop)
            EXPECT_EQ(scroll.value(), 0);
        else
            EXPECT_EQ(scroll.value(), scroll.maximum());
    }
}

TEST_F(TableBrowserViewTest, SortingStartsDescendingThenFlipsAndGoesBackToTheFirstPage)
{
    TableBrowserView& view = browser.open(QStringLiteral("items"));
    // Narrowed to statements with LIMIT, the page queries, so that an ORDER BY in some other
    // statement doesn't fail the check.
    EXPECT_FALSE(test::anyContains(browser.takeStatements().filter(QStringLiteral("LIMIT")), QStringLiteral("ORDER BY")));
    // Leaves the first page so that the reset to page 0 by the sort below is visible.
    view.binding().setCurrentPage(1);

    view.handleSort(QStringLiteral("name"));
    ASSERT_TRUE(browser.waitForLoad());
    EXPECT_TRUE(test::anyContains(browser.takeStatements(), QStringLiteral("ORDER BY \"name\" DESC")));
    EXPECT_EQ(view.binding().currentPage(), 0);
    view.handleSort(QStringLiteral("name"));
    ASSERT_TRUE(browser.waitForLoad());
    EXPECT_TRUE(test::anyContains(browser.takeStatements(), QStringLiteral("ORDER BY \"name\" ASC")));
    // The last order was ascending on name. Another column begins with DESC again and does not
    // take that direction over.
    view.handleSort(QStringLiteral("qty"));
    ASSERT_TRUE(browser.waitForLoad());
    EXPECT_TRUE(test::anyContains(browser.takeStatements(), QStringLiteral("ORDER BY \"qty\" DESC")));
}

TEST_F(TableBrowserViewTest, PageSizesFromTheMenuAndTheCustomFormAreSavedOnTheConnection)
{
    // The sizes offered are 50, 100, 500 and 1000. A current size that isn't among them is
    // inserted at its sorted place, as 75 between 50 and 100, and one that is there already is not
    // repeated.
    EXPECT_EQ(TableBrowserView::availablePageSizes(100), (QList<int>{50, 100, 500, 1000}));
    EXPECT_EQ(TableBrowserView::availablePageSizes(75), (QList<int>{50, 75, 100, 500, 1000}));
    EXPECT_EQ(TableBrowserView::availablePageSizes(250), (QList<int>{50, 100, 250, 500, 1000}));

    TableBrowserView& view = browser.open(QStringLiteral("items"));
    // From the second page, the OFFSET 0 expected below shows that a new size also goes back to
    // the first page.
    view.binding().setCurrentPage(1);
    const QList<QAction*> entries = bar().pageSizeMenu()->actions();
    // Entries 0 to 3 are the four sizes, so entry 1 is the current 100. The last one, at index 5,
    // leads to a custom size.
    ASSERT_EQ(entries.size(), 6);
    EXPECT_TRUE(entries[1]->isChecked());
    EXPECT_EQ(entries[5]->text(), QStringLiteral("Set limit..."));

    browser.takeStatements();
    entries[1]->trigger();
    EXPECT_TRUE(browser.takeStatements().isEmpty()) << "the current size again does not reload";
    entries[0]->trigger();
    ASSERT_TRUE(browser.waitForLoad());
    EXPECT_TRUE(test::anyContains(browser.takeStatements(), QStringLiteral("LIMIT 50 OFFSET 0")));
    // The size is stored with the connection in the manager, and further down the session's own
    // connection is read too; both have to carry the new value.
    EXPECT_EQ(browser.manager.connections().at(0).pageSize, 50);

    view.openCustomPageSize();
    CustomPageSizeSheet* sheet = view.customPageSizeSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->input(), QStringLiteral("50"));
    // Return on a refused text leaves the form open and the size at 50. 100001 is a valid number
    // for the parser, so it is the form that applies the upper bound.
    for (const QString& ignored : {QStringLiteral("100001"), QStringLiteral("0"), QStringLiteral("abc")}) {
        sheet->inputField()->setText(ignored);
        QTest::keyClick(sheet->inputField(), Qt::Key_Return);
        EXPECT_EQ(view.customPageSizeSheet(), sheet) << ignored.toStdString();
    }
    EXPECT_EQ(browser.session->connection().pageSize, 50);

    // Surrounding spaces and a leading plus are accepted, so this text means 250.
    sheet->inputField()->setText(QStringLiteral("  +250 "));
    QTest::keyClick(sheet->inputField(), Qt::Key_Return);
    ASSERT_TRUE(browser.waitForLoad());
    // Polled because the sheet need not be gone by the time the key press returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.customPageSizeSheet() == nullptr; }));
    EXPECT_TRUE(test::anyContains(browser.takeStatements(), QStringLiteral("LIMIT 250 OFFSET 0")));
    EXPECT_EQ(browser.manager.connections().at(0).pageSize, 250);
    const QList<QAction*> withCustom = bar().pageSizeMenu()->actions();
    // 250 is not one of the fixed sizes, so the menu grows from 6 to 7 entries, with 250 third,
    // after 50 and 100.
    ASSERT_EQ(withCustom.size(), 7);
    EXPECT_EQ(withCustom[2]->text(), QStringLiteral("250"));
    EXPECT_TRUE(withCustom[2]->isChecked());

    // Escape closes the form without applying it: the size stays 250.
    view.openCustomPageSize();
    QTest::keyClick(view.customPageSizeSheet(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.customPageSizeSheet() == nullptr; }));
    EXPECT_EQ(browser.session->connection().pageSize, 250);
}

// Goes through real key presses, from opening the bar with Ctrl+F to clearing it with Escape, so
// the wiring between the text field, its suggestions and the view is covered along with the SQL.
TEST_F(TableBrowserViewTest, TheFilterBarCompletesThePagesColumnsAndAppliesOnReturn)
{
    TableBrowserView& view = browser.open(QStringLiteral("items"));
    ASSERT_TRUE(browser.waitForCount());
    browser.takeStatements();
    FilterBar& filter = *view.filterBar();
    QTest::keyClick(&view, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(filter.isVisible());
    EXPECT_TRUE(filter.whereKeywords().contains(QStringLiteral("GLOB")));  // the SQLite driver's

    QTest::keyClicks(filter.field(), QStringLiteral("qt"));
    EXPECT_EQ(filter.shownSuggestions(), QStringList{QStringLiteral("qty")});
    // Tab accepts the suggestion and leaves a space behind it: "= 3" is typed directly afterwards,
    // yet the clause reads "qty = 3".
    QTest::keyClick(filter.field(), Qt::Key_Tab);
    QTest::keyClicks(filter.field(), QStringLiteral("= 3"));
    QTest::keyClick(filter.field(), Qt::Key_Return);
    ASSERT_TRUE(browser.waitForLoad());
    ASSERT_TRUE(browser.waitForCount());
    EXPECT_EQ(view.whereClause(), QStringLiteral("qty = 3"));
    EXPECT_TRUE(test::anyContains(browser.takeStatements(), QStringLiteral("WHERE qty = 3")));

    // Escape in the field drops the whole filter and reloads the page without WHERE.
    QTest::keyClick(filter.field(), Qt::Key_Escape);
    ASSERT_TRUE(browser.waitForLoad());
    EXPECT_EQ(view.whereClause(), QString());
    EXPECT_FALSE(test::anyContains(browser.takeStatements(), QStringLiteral("WHERE")));
}

TEST_F(TableBrowserViewTest, CustomPageSizeTextIsParsedStrictly)
{
    struct Case {
        QString text;
        std::optional<qint64> value;
    };
    // Spaces around the number, a leading tab and one plus sign are allowed. A trailing newline,
    // inner spaces, units and exponents are not, and neither are zero and negative numbers.
    // 99999999999999999999 doesn't fit in 64 bits and gives no value instead of wrapping. 150000
    // passes, since the parser sets no upper bound on page sizes.
    const Case cases[] = {
        {QStringLiteral("  250 "), 250},
        {QStringLiteral("+250"), 250},
        {QStringLiteral("\t100000"), 100000},
        {QStringLiteral("150000"), 150000},
        {QStringLiteral("0"), std::nullopt},
        {QStringLiteral("-5"), std::nullopt},
        {QStringLiteral("2 50"), std::nullopt},
        {QStringLiteral("1e3"), std::nullopt},
        {QStringLiteral("250px"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {QStringLiteral("+"), std::nullopt},
        {QStringLiteral("250\n"), std::nullopt},
        {QStringLiteral("99999999999999999999"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CustomPageSizeSheet::parsePageSize(c.text), c.value) << c.text.toStdString();
}

// Reloading would replace the rows that the edits refer to by index, so one pending edit blocks
// each of the ways to load tried here: sorting, paging, sizing, filtering, clearing, refreshing
// and the shortcut.
TEST_F(TableBrowserViewTest, UnsavedEditsKeepThePageFromReloading)
{
    TableBrowserView& view = browser.open(QStringLiteral("items"));
    ASSERT_TRUE(browser.waitForCount());
    view.editState().storeText(CellEdit{3, 1}, QStringLiteral("changed"));
    ASSERT_TRUE(view.hasUnsavedChanges());
    EXPECT_FALSE(bar().nextPageButton()->isEnabled());
    EXPECT_FALSE(bar().pageSizeButton()->isEnabled());
    EXPECT_TRUE(view.filterBar()->editsPending());
    browser.takeStatements();

    view.handleSort(QStringLiteral("name"));
    view.nextPage();
    view.choosePageSize(50);
    view.setWhereClause(QStringLiteral("qty = 1"));
    view.applyFilterExpression();
    view.clearFilter();
    browser.tabModel.requestRefresh(QStringLiteral("items"));
    QTest::keyClick(&view, Qt::Key_Right, Qt::ControlModifier);
    // Lets queued work run before the log is read; a load that was merely postponed would show up
    // here.
    QCoreApplication::processEvents();
    EXPECT_TRUE(browser.takeStatements().isEmpty());
    // An action refused halfway would send nothing and still move the page, size or sort order,
    // leaving them out of step with the rows shown. So the state is checked as well as the SQL.
    EXPECT_EQ(view.binding().currentPage(), 0);
    EXPECT_EQ(view.binding().pageSize(), 100);
    EXPECT_EQ(view.sortColumn(), std::nullopt);
    EXPECT_EQ(view.binding().totalRowCount(), 350);

    // With the edits gone, a fresh refresh request goes through, which shows that the block ends
    // with them.
    view.editState().clear();
    browser.tabModel.requestRefresh(QStringLiteral("items"));
    ASSERT_TRUE(browser.waitForLoad());
    EXPECT_TRUE(test::anyContains(browser.takeStatements(), QStringLiteral("LIMIT 100 OFFSET 0")));
}

TEST_F(TableBrowserViewTest, TheFirstLoadRunsOncePerTabAndAFailedOneIsNotRetriedByItself)
{
    browser.open(QStringLiteral("items"));
    EXPECT_EQ(browser.takeStatements().filter(QStringLiteral("LIMIT")).size(), 1);
    // A second view on the same tab finds it marked as loaded and must not query the page again.
    browser.view = browser.makeView(QStringLiteral("items"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(browser.takeStatements().filter(QStringLiteral("LIMIT")).isEmpty());

    browser.open(QStringLiteral("missing_table"));
    ASSERT_TRUE(browser.view->binding().errorMessage().has_value());
    EXPECT_TRUE(browser.view->binding().errorMessage()->contains(QStringLiteral("no such table")));
    browser.takeStatements();
    // The failure is kept with the tab too: a new view shows the error panel at once and sends
    // nothing. Otherwise rebuilding the view would repeat the failing query.
    browser.view = browser.makeView(QStringLiteral("missing_table"));
    // Gives a retry that runs on its own 50 ms to appear in the log.
    QTest::qWait(50);
    EXPECT_TRUE(browser.takeStatements().isEmpty());
    EXPECT_EQ(browser.view->currentContent(), browser.view->errorPanel());
}

TEST_F(TableBrowserViewTest, WithoutADriverTheLoadFailsAndNoStructureModeIsOffered)
{
    // A separate fixture on its own file, whose connect() is not called; the one in the base class
    // is connected already.
    test::TableBrowserFixture unconnected(connection());
    TableBrowserView& view = unconnected.open(QStringLiteral("items"));
    EXPECT_EQ(view.binding().errorMessage(), QStringLiteral("Not connected to database"));
    // isVisibleTo() tells whether the button would show if the view were shown, so the answer
    // doesn't depend on the window being on screen.
    EXPECT_FALSE(view.statusBar()->modeButton(TableBrowserViewMode::data)->isVisibleTo(&view));
    EXPECT_FALSE(view.statusBar()->addRowButton()->isEnabled());
    EXPECT_FALSE(view.statusBar()->rowRangeLabel()->isVisibleTo(&view));
    // The shortcut for the structure mode must be ignored as well, or it would lead to a mode
    // whose buttons are hidden.
    QTest::keyClick(&view, Qt::Key_BracketRight, Qt::ControlModifier);
    EXPECT_EQ(view.binding().selectedView(), TableBrowserViewMode::data);
}

TEST_F(TableBrowserViewTest, ModeShortcutsAndButtonsSwitchToTheStructureAndBack)
{
    TableBrowserView& view = browser.open(QStringLiteral("items"));
    QPushButton* schemaButton = bar().modeButton(TableBrowserViewMode::structure);
    ASSERT_TRUE(schemaButton->isVisible());
    EXPECT_EQ(schemaButton->text(), QStringLiteral("Schema"));

    // Ctrl+] goes to the structure and Ctrl+[ back to the data.
    QTest::keyClick(&view, Qt::Key_BracketRight, Qt::ControlModifier);
    ASSERT_EQ(view.binding().selectedView(), TableBrowserViewMode::structure);
    ASSERT_NE(view.structureView(), nullptr);
    EXPECT_EQ(view.currentContent(), view.structureView());
    EXPECT_FALSE(bar().rowRangeLabel()->isVisible());
    // The structure is read after the switch, so the primary key label fills in later and is
    // polled.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return view.structureView()->propertiesPanel()->primaryKeyLabel()->text() == QStringLiteral("id");
    }));
    view.setSchemaCounts(3, 1);
    EXPECT_EQ(bar().structureLabel()->text(), QStringLiteral("3 columns   \u00B7   1 index"));

    QTest::keyClick(&view, Qt::Key_BracketLeft, Qt::ControlModifier);
    EXPECT_EQ(view.binding().selectedView(), TableBrowserViewMode::data);
    // The structure view exists only while its mode is selected. A pointer to it must not be kept
    // across a switch; the tests ask for it anew.
    EXPECT_EQ(view.structureView(), nullptr);
    EXPECT_EQ(view.currentContent(), view.grid()->parentWidget());

    QTest::mouseClick(schemaButton, Qt::LeftButton);
    EXPECT_EQ(view.binding().selectedView(), TableBrowserViewMode::structure);
    QTest::mouseClick(bar().modeButton(TableBrowserViewMode::data), Qt::LeftButton);
    EXPECT_EQ(view.binding().selectedView(), TableBrowserViewMode::data);
}

TEST_F(TableBrowserViewTest, TheAddRowButtonAddsANewRowToTheGrid)
{
    TableBrowserView& view = browser.open(QStringLiteral("items"));
    ASSERT_TRUE(bar().addRowButton()->isEnabled());
    QTest::mouseClick(bar().addRowButton(), Qt::LeftButton);
    ASSERT_EQ(view.editState().newRows().size(), 1);
    // New rows are numbered after the loaded ones: rows 0 to 99 are on the page, so the first new
    // row is 100 and the model has 101.
    EXPECT_TRUE(view.editState().newRows().contains(100));
    EXPECT_EQ(view.grid()->gridModel()->rowCount(), 101);
    EXPECT_TRUE(view.hasUnsavedChanges());
    EXPECT_EQ(view.changeCount(), 1);
}

TEST_F(TableBrowserViewTest, LoadsRegisterTheColumnsAndIdentifyEveryRow)
{
    TableBrowserView& view = browser.open(QStringLiteral("items"));
    EXPECT_EQ(view.rowIndexToIdentifier().size(), 100);
    // Rows of a table with a primary key are identified by it, which is what lets a commit address
    // a row whatever its place on the page.
    EXPECT_EQ(view.rowIndexToIdentifier().value(0).identifierType(), RowIdentifier::IdentifierType::primaryKey);
    // Loading a page also hands the column types to the edit buffer. The comparison is in lower
    // case because the table was declared with INTEGER.
    EXPECT_EQ(browser.editBuffer.columnType(QStringLiteral("items"), QStringLiteral("qty")).toLower(),
              QStringLiteral("integer"));
    EXPECT_TRUE(view.tableHasPrimaryKey());

    browser.open(QStringLiteral("notes"));
    EXPECT_FALSE(browser.view->tableHasPrimaryKey());
}

TEST_F(TableBrowserViewTest, SelectAllSelectsLoadedAndNewRows)
{
    TableBrowserView& view = browser.open(QStringLiteral("items"));
    view.binding().setCurrentPage(0);
    view.createNewRow();
    view.createNewRow();
    view.selectAll();
    // 100 loaded and 2 new rows are the indexes 0 to 101. The span includes both ends, which makes
    // 102 selected rows.
    EXPECT_EQ(view.selectedRows(), RowRanges::span(0, 101));
    // The selection label depends on the width of the bar: it has room at 800 and gives way at
    // 599. Both widths are set explicitly so that the window size plays no part.
    bar().resize(800, bar().height());
    EXPECT_TRUE(bar().selectionLabel()->isVisible());
    EXPECT_EQ(bar().selectionLabel()->text(), QStringLiteral("102 selected"));
    bar().resize(599, bar().height());
    EXPECT_FALSE(bar().selectionLabel()->isVisible());
}

// The field keeps at most one pending rename per table, whatever is submitted in between.
TEST_F(TableBrowserViewTest, TheRenameFieldQueuesOneTrimmedRename)
{
    TableBrowserView& view = browser.open(QStringLiteral("items"));
    view.selectViewMode(TableBrowserViewMode::structure);
    QLineEdit* name = view.structureView()->propertiesPanel()->nameField();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("items"));

    // The second submission replaces the first, and the edit still names "items" as its table,
    // since that is what the database knows until a commit.
    name->setText(QStringLiteral(" items2 "));
    QTest::keyClick(name, Qt::Key_Return);
    name->setText(QStringLiteral("items3"));
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_EQ(browser.editBuffer.pendingEdits().size(), 1);
    EXPECT_EQ(browser.editBuffer.pendingEdits().at(0)->table, QStringLiteral("items"));

    // Going back to the current name withdraws the pending rename rather than queuing one from
    // "items" to "items".
    name->setText(QStringLiteral("items"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(browser.editBuffer.pendingEdits().isEmpty());

    // A blank name is refused and the field falls back to the table's name.
    name->setText(QStringLiteral("  "));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(name->text(), QStringLiteral("items"));
    EXPECT_TRUE(browser.editBuffer.pendingEdits().isEmpty());

    // Once committed, the new name is the table's: submitting it again queues nothing.
    name->setText(QStringLiteral("items2"));
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_EQ(browser.editBuffer.pendingEdits().size(), 1);
    // Marks the edit as committed without running any SQL; the panel takes over the new name from
    // the buffer's change.
    browser.editBuffer.removeCommittedEdits({browser.editBuffer.pendingEdits().at(0)->id});
    EXPECT_EQ(view.structureView()->propertiesPanel()->tableName(), QStringLiteral("items2"));
    EXPECT_EQ(name->text(), QStringLiteral("items2"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(browser.editBuffer.pendingEdits().isEmpty());
}

TEST_F(TableBrowserViewTest, StructureSectionsShareTheHeightByTheirCounts)
{
    struct Case {
        double height;
        int columns;
        int indexes;
        double columnsHeight;
        double indexesHeight;
    };
    // The two heights add up to the height given, as in 722.6 + 277.4 = 1000, and the longer list
    // gets the larger part. A section without entries keeps some room (121 for no indexes), and at
    // a height of 200 the counts no longer matter: both get 100.
    const Case cases[] = {
        {1000, 5, 0, 879, 121},
        {200, 5, 3, 100, 100},
        {1000, 10, 3, 722.6, 277.4},
        {1000, 1, 1, 500, 500},
        {1000, 1, 20, 136.0, 864.0},
        {1000, 100, 1, 967.9, 32.1},
    };
    for (const Case& c : cases) {
        const auto heights = TableStructureView::sectionHeights(c.height, 36, c.columns, c.indexes);
        // The expected values are rounded to one decimal, hence the tolerance of 0.1.
        EXPECT_NEAR(heights.columns, c.columnsHeight, 0.1) << c.height << " " << c.columns << " " << c.indexes;
        EXPECT_NEAR(heights.indexes, c.indexesHeight, 0.1);
    }
    EXPECT_EQ(LoadingPlaceholderView::rowCount(400, 28, 36), 11);
    // A height of 20 is smaller than the 28 passed with it and must give 0, not a negative number.
    // A last argument of 0 must give 0 too, without a division by it.
    EXPECT_EQ(LoadingPlaceholderView::rowCount(20, 28, 36), 0);
    EXPECT_EQ(LoadingPlaceholderView::rowCount(400, 28, 0), 0);
}

// Adds mouse and key input on the grid itself, so that editing is tested along the path a user
// takes, including focus.
class TableBrowserEditsTest : public TableBrowserViewTest {
protected:
    // Clicks the centre of the cell in viewport coordinates, which are those visualRect() returns.
    // The cell has to be scrolled into view for the click to land on it.
    void clickCell(int row, int column)
    {
        DataGridView& grid = *browser.view->grid();
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          grid.visualRect(grid.gridModel()->index(row, column)).center());
    }
    // Ctrl is the default modifier, so press(Qt::Key_C) means Ctrl+C and press(Qt::Key_Return)
    // means Ctrl+Return.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QTest::keyClick(browser.view->grid(), key, modifiers);
    }
    // Returns the pending edits in buffer order without the DDL ones, leaving the edits of row
    // data.
    QList<DatabaseEditPtr> rowEdits() const
    {
        QList<DatabaseEditPtr> edits;
        for (const DatabaseEditPtr& edit : browser.editBuffer.pendingEdits())
            if (!edit->isDDL())
                edits << edit;
        return edits;
    }
};

TEST_F(TableBrowserEditsTest, EditsReachTheWindowsBufferOncePerTurnWithTheSchemaOfThePage)
{
    TableBrowserView& view = browser.open(QStringLiteral("items"));
    DataGridModel& model = *view.grid()->gridModel();
    int announcements = 0;
    QObject::connect(&browser.editBuffer, &EditBuffer::pendingEditsChanged, [&] { ++announcements; });
    model.editCell({0, 1}, QStringLiteral("first"));
    model.editCell({0, 2}, QStringLiteral("9"));
    model.deleteRows({4, 5});
    // Changes are mirrored on the next turn of the event loop, so nothing has arrived yet. The
    // three calls above then cause one announcement instead of three.
    EXPECT_TRUE(browser.editBuffer.pendingEdits().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(announcements, 1);
    // The two cells of row 0 share one edit and the two deletions are one each: 3 edits.
    // changeCount below counts the cells singly, 2 + 2 = 4.
    ASSERT_EQ(rowEdits().size(), 3);
    for (const DatabaseEditPtr& edit : rowEdits()) {
        EXPECT_EQ(edit->table, QStringLiteral("items"));
        EXPECT_EQ(edit->schema, QStringLiteral("main"));
    }
    const TableTabState reported = browser.tabModel.tableState(QStringLiteral("items"));
    EXPECT_TRUE(reported.hasUnsavedEdits);
    EXPECT_EQ(reported.changeCount, 4);
    EXPECT_TRUE(reported.hasPrimaryKey);

    // Discarding empties the view's own edits at once, while the shared buffer follows on the next
    // turn of the event loop.
    browser.tabModel.requestDiscard(QStringLiteral("items"));
    EXPECT_FALSE(view.hasUnsavedChanges());
    QCoreApplication::processEvents();
    EXPECT_TRUE(browser.editBuffer.pendingEdits().isEmpty());
    EXPECT_FALSE(browser.tabModel.tableState(QStringLiteral("items")).hasUnsavedEdits);
}

// The test itself takes the session's commit lock to play another commit. Edits arriving in the
// buffer, or changing in the grid, during a commit could differ from what that commit read.
TEST_F(TableBrowserEditsTest, NoEditIsTakenOrMirroredWhileACommitOfTheSessionRuns)
{
    TableBrowserView& view = browser.open(QStringLiteral("items"));
    DataGridModel& model = *view.grid()->gridModel();
    model.editCell({0, 1}, QStringLiteral("before"));
    std::optional<DatabaseSession::CommitLock> otherCommit = browser.session->tryLockCommit();
    ASSERT_TRUE(otherCommit);
    // The edit made before the lock would normally be mirrored now; it is held back while the lock
    // is taken.
    QCoreApplication::processEvents();
    EXPECT_TRUE(browser.editBuffer.pendingEdits().isEmpty());

    // Tries editing, deleting, adding, pasting and undoing. The count must stay at 1: undo would
    // bring it to 0, the others would raise it.
    model.editCell({1, 1}, QStringLiteral("during"));
    model.deleteRows({2});
    EXPECT_FALSE(model.createNewRow());
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    clickCell(3, 1);
    press(Qt::Key_V);
    view.undoLastChange();
    EXPECT_FALSE(model.flags(model.index(3, 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_EQ(view.changeCount(), 1);

    // Releasing the lock lets the held edit through on the next turn, with no new change needed to
    // set it off, and editing works again.
    otherCommit.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(rowEdits().size(), 1);
    model.editCell({1, 1}, QStringLiteral("after"));
    EXPECT_EQ(view.changeCount(), 2);
}

TEST_F(TableBrowserEditsTest, ACellBeingTypedIsTakenBeforeACommitReadsTheBuffer)
{
    TableBrowserView& view = browser.open(QStringLiteral("items"));
    DataGridView& grid = *view.grid();
    clickCell(2, 1);
    QTest::keyClick(&grid, Qt::Key_Return);
    ASSERT_TRUE(grid.isEditing());
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    // End drops the selection and puts the cursor behind the text, so that the keys are appended
    // to "item 3" and don't replace it.
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral(" typed"));

    // No event processing follows: closing the editor, storing its text and mirroring it must be
    // complete when this call returns, because a commit reads the buffer right after it.
    browser.editBuffer.requestPendingEdits();
    EXPECT_FALSE(grid.isEditing());
    EXPECT_EQ(view.editState().pendingText({2, 1}), QStringLiteral("item 3 typed"));
    EXPECT_EQ(rowEdits().size(), 1);
}

TEST_F(TableBrowserEditsTest, CopyTakesTheStoredValueAndPasteOnlyTheFocusedCell)
{
    // Runs before the table is opened, so that the page loads with a NULL in row 1, the row with
    // id 2.
    test::await(browser.session->executeQuery(QStringLiteral("UPDATE items SET name = NULL WHERE id = 2")));
    TableBrowserView& view = browser.open(QStringLiteral("items"));
    QClipboard& clipboard = *QGuiApplication::clipboard();

    clickCell(1, 1);
    press(Qt::Key_C);
    EXPECT_EQ(clipboard.text(), QStringLiteral("NULL"));
    // An empty string is a value of its own: a NULL is copied as the text "NULL", an emptied cell
    // as nothing. The second copy also shows that the pending text goes before the loaded one.
    view.grid()->gridModel()->storeCellText({1, 1}, QString());
    press(Qt::Key_C);
    EXPECT_EQ(clipboard.text(), QString());
    clickCell(0, 1);
    press(Qt::Key_C);
    EXPECT_EQ(clipboard.text(), QStringLiteral("item 1"));

    // Pasted into the focused cell of a selection of rows, even its own text.
    view.selectAll();
    ASSERT_EQ(view.selectedRows().count(), 100);
    const qsizetype undoBefore = view.editState().undoHistory().size();
    // Selecting everything puts the focus on cell {0, 0}, and the paste changes that cell alone.
    // The two buffered edits are this one and the cell emptied above. The second paste brings the
    // same text and adds no undo step.
    press(Qt::Key_V);
    press(Qt::Key_V);
    EXPECT_EQ(view.editState().editBuffer().size(), 2);
    EXPECT_EQ(view.editState().pendingText({0, 0}), QStringLiteral("item 1"));
    EXPECT_EQ(view.editState().undoHistory().size(), undoBefore + 1);

    // A row marked for deletion refuses a paste.
    view.grid()->gridModel()->deleteRows({5});
    clickCell(5, 1);
    press(Qt::Key_V);
    EXPECT_FALSE(view.editState().pendingText({5, 1}));
}

TEST_F(TableBrowserEditsTest, CtrlFOpensTheWhereBarAndClosingItClearsItsFilter)
{
    TableBrowserView& view = browser.open(QStringLiteral("items"));
    ASSERT_TRUE(browser.waitForCount());
    EXPECT_FALSE(view.filterBar()->isVisible());
    press(Qt::Key_F);
    EXPECT_TRUE(view.filterBar()->isVisible());
    // Ctrl+Return in the grid must not add a row while the bar is open.
    press(Qt::Key_Return);
    EXPECT_TRUE(view.editState().newRows().isEmpty());

    view.setWhereClause(QStringLiteral("qty = 1"));
    view.applyFilterExpression();
    ASSERT_TRUE(browser.waitForLoad());
    ASSERT_TRUE(browser.waitForCount());
    browser.takeStatements();

    // With unsaved edits the filtered page stays, and so does its bar.
    view.grid()->gridModel()->editCell({0, 1}, QStringLiteral("edited"));
    press(Qt::Key_F);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.filterBar()->isVisible());
    EXPECT_EQ(view.whereClause(), QStringLiteral("qty = 1"));
    EXPECT_FALSE(test::anyContains(browser.takeStatements(), QStringLiteral("LIMIT")));

    // Without edits in the way, Ctrl+F closes the bar, and its filter goes with it. A hidden bar
    // with an active filter would leave rows missing with no visible reason.
    view.discardChanges();
    press(Qt::Key_F);
    EXPECT_FALSE(view.filterBar()->isVisible());
    EXPECT_EQ(view.whereClause(), QString());
    ASSERT_TRUE(browser.waitForLoad());
    ASSERT_TRUE(browser.waitForCount());
    const QStringList statements = browser.takeStatements();
    EXPECT_TRUE(test::anyContains(statements, QStringLiteral("LIMIT 100 OFFSET 0")));
    EXPECT_FALSE(test::anyContains(statements, QStringLiteral("WHERE")));
    EXPECT_EQ(view.binding().totalRowCount(), 350);

    // Opening and closing an empty bar loads nothing; the structure mode has none.
    press(Qt::Key_F);
    press(Qt::Key_F);
    QCoreApplication::processEvents();
    EXPECT_TRUE(browser.takeStatements().isEmpty());
    view.selectViewMode(TableBrowserViewMode::structure);
    QTest::keyClick(&view, Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(view.showFilterRow());
}

TEST_F(TableBrowserEditsTest, ACommitThatAddsOrRemovesRowsAndARefreshCountAgain)
{
    TableBrowserView& view = browser.open(QStringLiteral("items"));
    ASSERT_TRUE(browser.waitForCount());
    EXPECT_EQ(bar().rowRangeLabel()->text(), QStringLiteral("0-100 of 350 rows"));
    QSignalSpy finished(&view, &TableBrowserView::commitFinished);
    // The spy is cleared first so that a signal from the previous commit isn't taken for this one.
    // The size is checked before waiting because a commit that has already finished sends no
    // second signal, and wait() would run into its timeout. A failed ASSERT here leaves the
    // lambda, not the test.
    const auto commit = [&] {
        finished.clear();
        browser.tabModel.requestCommit(QStringLiteral("items"));
        ASSERT_TRUE(finished.size() == 1 || finished.wait(10000));
        ASSERT_FALSE(view.showCommitErrorAlert());
    };
    // The new count comes after commitFinished or the refresh, so the total is polled.
    const auto countBecomes = [&](qint64 rows) {
        return QTest::qWaitFor([&] { return view.binding().totalRowCount() == rows; }, 10000);
    };

    // Two deleted rows bring the total from 350 to 348; the row inserted further down makes it
    // 349.
    view.grid()->gridModel()->deleteRows({0, 1});
    commit();
    EXPECT_TRUE(countBecomes(348));
    EXPECT_EQ(bar().rowRangeLabel()->text(), QStringLiteral("0-100 of 348 rows"));

    // Rows added from elsewhere show after a refresh.
    test::await(browser.session->executeQuery(QStringLiteral("INSERT INTO items (name, qty) VALUES ('late', 1)")));
    browser.tabModel.requestRefresh(QStringLiteral("items"));
    EXPECT_TRUE(countBecomes(349));

    // Changed values leave the count as it is.
    view.grid()->gridModel()->editCell({0, 1}, QStringLiteral("renamed"));
    browser.takeStatements();
    commit();
    ASSERT_TRUE(browser.waitForLoad());
    // Allows 50 ms for an unwanted count to reach the log after the reload.
    QTest::qWait(50);
    EXPECT_FALSE(test::anyContains(browser.takeStatements(), QStringLiteral("COUNT(*)")));
    EXPECT_EQ(view.binding().totalRowCount(), 349);
}

TEST_F(TableBrowserEditsTest, AFailedCommitShowsItsSheetUntilOKAndKeepsTheEdits)
{
    TableBrowserView& view = browser.open(QStringLiteral("items"));
    // The count reads on the driver's thread; it is not part of the commit.
    ASSERT_TRUE(browser.waitForCount());
    // Sets id 1 to 2, which row 1 already has, so the primary key rejects the update.
    view.grid()->gridModel()->editCell({0, 0}, QStringLiteral("2"));
    browser.takeStatements();
    QSignalSpy finished(&view, &TableBrowserView::commitFinished);
    browser.tabModel.requestCommit(QStringLiteral("items"));
    ASSERT_TRUE(finished.size() == 1 || finished.wait(10000));

    // The WHERE clause uses the original id 1, not the edited one, or the row could not be found.
    const QString update = QStringLiteral("UPDATE \"main\".\"items\" SET \"id\" = 2 WHERE \"id\" = 1");
    // The complete list is compared, so it also shows that a failed commit neither reloads the
    // page nor counts again.
    EXPECT_EQ(browser.takeStatements(),
              (QStringList{"ROLLBACK", "BEGIN", update, "ROLLBACK"}));
    ASSERT_TRUE(view.showCommitErrorAlert());
    CommitErrorSheet* sheet = view.commitErrorSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->errorTextView()->toPlainText().contains(QStringLiteral("UNIQUE constraint failed")));
    ASSERT_NE(sheet->queryTextView(), nullptr);
    EXPECT_EQ(sheet->queryTextView()->toPlainText(), update);

    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    // The error state is cleared at once by the button, while the sheet is polled for below. The
    // edits stay in the view and in the buffer, so the user can correct the value and commit
    // again.
    EXPECT_FALSE(view.showCommitErrorAlert());
    EXPECT_EQ(view.commitError(), std::nullopt);
    EXPECT_EQ(view.commitErrorSQL(), std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.commitErrorSheet() == nullptr; }));
    EXPECT_EQ(view.editState().pendingText({0, 0}), QStringLiteral("2"));
    EXPECT_EQ(rowEdits().size(), 1);
}

TEST_F(TableBrowserEditsTest, PreviewSQLIsOfferedWhileThereAreLocalChanges)
{
    TableBrowserView& view = browser.open(QStringLiteral("items"));
    QToolButton* preview = bar().previewButton();
    EXPECT_FALSE(preview->isVisible());
    // The two changes are on different rows, an update and a deletion, so the number of changes
    // and the number of statements are both 2.
    view.grid()->gridModel()->editCell({0, 1}, QStringLiteral("renamed"));
    view.grid()->gridModel()->deleteRows({1});
    ASSERT_TRUE(preview->isVisible());

    QTest::mouseClick(preview, Qt::LeftButton);
    ChangePreviewSheet* sheet = view.changePreviewSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->changeCountText(), QStringLiteral("2 changes"));
    EXPECT_EQ(sheet->sqlStatements().size(), 2);
    // Closing the preview leaves the changes pending; discarding them is what hides the button
    // again.
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.changePreviewSheet() == nullptr; }));
    EXPECT_TRUE(view.hasUnsavedChanges());

    view.discardChanges();
    EXPECT_FALSE(preview->isVisible());
}

}  // namespace
}  // namespace vorn
