// The query log tab on shown widgets: the footer at the widths where its
// groups come and go, the rows, selection and copying, and a list that
// stays where the user scrolled it while entries arrive and leave.
#include "views/querylog/QueryLogView.h"

#include "database/QueryLog.h"
#include "models/AppSettings.h"
#include "utilities/TimeFormatter.h"
#include "views/components/ReadableColor.h"
#include "views/querylog/QueryLogEntryDelegate.h"
#include "views/querylog/QueryLogEntryRow.h"
#include "views/querylog/QueryLogFooter.h"
#include "views/querylog/QueryLogListModel.h"
#include "views/querylog/QueryLogListView.h"

#include "support/TemporaryPreferences.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vorn {
namespace {

// Fixes the roles set here so that the dark case does not depend on the desktop's theme. Roles
// left out keep the values of a default QPalette.
QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    palette.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Mid, QColor(0x50, 0x50, 0x50));
    palette.setColor(QPalette::Highlight, QColor(0x2f, 0x65, 0xca));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(0x6a, 0x6a, 0x6a));
    return palette;
}

// One view on the process-wide log. Tests write to the log and read the widgets; the model follows
// within the log call itself, while layout and painting need the event loop to run, hence the
// processEvents calls before positions or pixels are read.
class QueryLogViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Entries left by an earlier test in this process would otherwise be in the view from the
        // start.
        log.clear();
        view = std::make_unique<QueryLogView>(log, AppSettings::shared());
        // Checks the model's signals and indexes on every change and aborts the program at the
        // first inconsistency.
        tester = std::make_unique<QAbstractItemModelTester>(view->model(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        view->resize(700, 500);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    void TearDown() override
    {
        // The tester watches the view's model and so goes before it. The log is cleared last, when
        // no view is left to follow the change.
        tester.reset();
        view.reset();
        log.clear();
    }

    // Asserts that the footer spans the whole view, so that a view width can be used directly as a
    // footer width in the tests.
    void showAtWidth(int width)
    {
        view->resize(width, 500);
        QCoreApplication::processEvents();
        ASSERT_EQ(view->footer()->width(), width);
    }

    // In viewport coordinates, so clicks at this point must be sent to the list's viewport, not to
    // the list.
    QPoint rowCentre(int row) const
    {
        return view->listView()->visualRect(view->model()->index(row, 0)).center();
    }

    test::TemporaryPreferences preferences;
    QueryLog& log = QueryLog::shared();
    std::unique_ptr<QueryLogView> view;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// Two conditions decide what shows. By width, the button's caption appears from 400, the total
// from 500 and the failed count from 600. By content, the failed count needs at least one failure
// and the total needs a sum above zero.
TEST_F(QueryLogViewTest, FooterGroupsFollowTheWidthAndTheCounts)
{
    struct Entry {
        std::optional<double> time;
        std::optional<QString> error;
    };
    const std::vector<Entry> mixed{{0.0125, std::nullopt}, {std::nullopt, QStringLiteral("syntax error")}};
    const std::vector<Entry> allFailed{{std::nullopt, QStringLiteral("a")}, {std::nullopt, QStringLiteral("b")}};
    // A time of 0.0 is present but adds nothing, so the total stays hidden even at full width.
    const std::vector<Entry> zeroTime{{0.0, std::nullopt}};
    // An entry may have both an error and a time; it then counts as failed and also adds to the
    // total.
    const std::vector<Entry> failedWithTime{{0.5, QStringLiteral("timeout")}};
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        int width;
        QString count;
        // std::nullopt here and in total means that the group is hidden, not that its text is
        // empty.
        std::optional<QString> failed;
        std::optional<QString> total;
        bool caption;
    };
    // Only the first of the two mixed entries has a time, so the sum is 0.0125.
    const QString mixedTotal = QStringLiteral("Total: ") + TimeFormatter::format(0.0125);
    // Widths come in pairs on both sides of a threshold, so a comparison that is off by one fails:
    // at 499 the total is hidden, at 500 it shows.
    const std::vector<Case> cases{
        {"empty", {}, 700, "0 queries", std::nullopt, std::nullopt, true},
        {"mixed at 399", mixed, 399, "2 queries", std::nullopt, std::nullopt, false},
        {"mixed at 400", mixed, 400, "2 queries", std::nullopt, std::nullopt, true},
        {"mixed at 499", mixed, 499, "2 queries", std::nullopt, std::nullopt, true},
        {"mixed at 500", mixed, 500, "2 queries", std::nullopt, mixedTotal, true},
        {"mixed at 599", mixed, 599, "2 queries", std::nullopt, mixedTotal, true},
        {"mixed at 600", mixed, 600, "2 queries", QStringLiteral("1 failed"), mixedTotal, true},
        {"all failed", allFailed, 600, "2 queries", QStringLiteral("2 failed"), std::nullopt, true},
        {"zero total", zeroTime, 600, "1 query", std::nullopt, std::nullopt, true},
        {"failure with a duration", failedWithTime, 600, "1 query", QStringLiteral("1 failed"),
         QStringLiteral("Total: ") + TimeFormatter::format(0.5), true},
    };
    const QueryLogFooter& footer = *view->footer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The view lives on through all cases, so the log is emptied first. The width is set after
        // the entries, and its processEvents call lets the footer settle on both.
        log.clear();
        for (const Entry& entry : c.entries)
            log.log(QStringLiteral("SELECT 1"), entry.time, entry.error);
        showAtWidth(c.width);
        EXPECT_EQ(footer.countLabel()->text(), c.count);
        // isVisibleTo asks for the group's own state relative to the footer, whether or not the
        // footer itself is on screen.
        EXPECT_EQ(footer.failedGroup()->isVisibleTo(&footer), c.failed.has_value());
        if (c.failed) {
            EXPECT_EQ(footer.failedLabel()->text(), *c.failed);
        }
        EXPECT_EQ(footer.totalGroup()->isVisibleTo(&footer), c.total.has_value());
        if (c.total) {
            EXPECT_EQ(footer.totalLabel()->text(), *c.total);
        }
        // Below 400 the button loses its text but keeps its icon and tooltip, so it can still be
        // recognised.
        EXPECT_EQ(footer.clearButton()->text(), c.caption ? QStringLiteral("Clear") : QString());
        EXPECT_FALSE(footer.clearButton()->icon().isNull());
        EXPECT_EQ(footer.clearButton()->toolTip(), QStringLiteral("Clear all logged queries"));
        EXPECT_EQ(footer.height(), QueryLogFooter::barHeight);
        EXPECT_EQ(view->showsEmptyState(), c.entries.empty());
    }
}

TEST_F(QueryLogViewTest, ClearEmptiesTheLogAndOnAnEmptyLogChangesNothing)
{
    // Created before the first click: clearing a log that is already empty must emit no
    // entriesChanged at all.
    QSignalSpy changes(&log, &QueryLog::entriesChanged);
    QTest::mouseClick(view->footer()->clearButton(), Qt::LeftButton);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(view->showsEmptyState());

    log.log(QStringLiteral("SELECT 1"), 0.01, std::nullopt);
    log.log(QStringLiteral("SELECT x"), std::nullopt, QStringLiteral("no such column: x"));
    EXPECT_FALSE(view->showsEmptyState());
    EXPECT_EQ(view->model()->rowCount(), 2);
    QTest::mouseClick(view->footer()->clearButton(), Qt::LeftButton);
    EXPECT_TRUE(log.entries().isEmpty());
    EXPECT_EQ(view->model()->rowCount(), 0);
    EXPECT_TRUE(view->showsEmptyState());
    EXPECT_EQ(view->footer()->countLabel()->text(), QStringLiteral("0 queries"));
    EXPECT_FALSE(view->footer()->failedGroup()->isVisibleTo(view->footer()));
    EXPECT_FALSE(view->footer()->totalGroup()->isVisibleTo(view->footer()));
}

// Rows are first built directly, without a view, to check texts, heights and colours; the last
// part logs two entries and compares real pixels with the computed fills.
TEST_F(QueryLogViewTest, RowsShowTheirTimeDurationStatementAndError)
{
    // The 89 milliseconds have two digits, so the expected .089 also proves the padding to three.
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7, 89), Qt::LocalTime);
    const QueryLogEntryRow ok(when.toUTC(), QStringLiteral("SELECT 1"), 0.0, std::nullopt);
    const QueryLogEntryRow failed(when, QStringLiteral("SELECT nope"), std::nullopt,
                                  QStringLiteral("column \"nope\" does not exist"));
    const QueryLogEntryRow multiLine(when, QStringLiteral("SELECT a,\n       b\nFROM t\nWHERE a = 1"), 0.25,
                                     std::nullopt);

    // Local time, whatever zone the stamp was taken in.
    EXPECT_EQ(ok.timestampText(), QStringLiteral("2026-03-04 05:06:07.089"));
    // Zero is a duration like any other and is shown; a row without a time has no duration text,
    // as the next check demands.
    EXPECT_EQ(ok.durationText(), QStringLiteral("0 μs"));
    EXPECT_EQ(failed.durationText(), std::nullopt);
    EXPECT_EQ(multiLine.durationText(), TimeFormatter::format(0.25));
    // Copied text puts the time stamp, the statement and the error on lines of their own. With no
    // duration, nothing is left in its place.
    EXPECT_EQ(failed.plainText(), QStringLiteral("2026-03-04 05:06:07.089\nSELECT nope\n"
                                                 "Error: column \"nope\" does not exist"));

    const QueryLogEntryRow::Fonts fonts = QueryLogEntryRow::Fonts::from(AppSettings::shared());
    // Cutting the height to a whole number makes the bounds below slightly lower, never higher.
    // Four statement lines against one must differ by at least three of these.
    const int line = int(QFontMetricsF(fonts.statement).height());
    // A statement of four lines is shown whole; the error adds its own line;
    // a narrow row wraps a long statement instead of cutting it.
    EXPECT_GE(multiLine.height(600, fonts) - ok.height(600, fonts), 3 * line);
    EXPECT_GT(failed.height(600, fonts), ok.height(600, fonts));
    // With 400 letters and no space, the text can wrap only by breaking inside the word. At width
    // 200 it must take at least five lines more than at 4000.
    const QueryLogEntryRow longOne(when, QString(400, u'x'), 0.1, std::nullopt);
    EXPECT_GE(longOne.height(200, fonts) - longOne.height(4000, fonts), 5 * line);

    // Every text readable on its row's fill, light and dark, plain, failed
    // and selected; a failed row on red at 5 %.
    for (const auto& [name, palette] : {std::pair{"light", QPalette()}, std::pair{"dark", darkPalette()}}) {
        for (const bool isFailed : {false, true}) {
            for (const bool selected : {false, true}) {
                SCOPED_TRACE(testing::Message() << name << (isFailed ? " failed" : " ok") << (selected ? " selected" : ""));
                const QueryLogEntryRow::Colors colors = QueryLogEntryRow::colors(palette, isFailed, selected);
                // All three colours are checked for all eight combinations, so the error colour
                // has to be readable even on a row that has not failed.
                for (const QColor& text : {colors.secondary, colors.statement, colors.error})
                    EXPECT_GE(contrastRatio(text, colors.background), minimumTextContrast);
                if (isFailed && !selected) {
                    // The tint is flattened over Base, as the row's background is expected to be
                    // an opaque colour. A selected row has no exact fill prescribed here, only the
                    // contrast above.
                    QColor tint = QueryLogEntryRow::red(palette);
                    tint.setAlphaF(0.05f);
                    EXPECT_EQ(colors.background, composited(tint, palette.color(QPalette::Base)));
                    // On a failed row the statement itself is reddish: its red part exceeds the
                    // green by more than 60.
                    EXPECT_GT(colors.statement.red(), colors.statement.green() + 60);
                }
                if (!isFailed && !selected) {
                    EXPECT_EQ(colors.background, palette.color(QPalette::Base));
                }
            }
        }
    }

    // On screen: the failed row's fill and the plain row's fill.
    log.log(QStringLiteral("SELECT 1"), 0.001, std::nullopt);
    // Logged last, so the failed entry is row 0 and the plain one row 1 in the picture.
    log.log(QStringLiteral("SELECT nope"), std::nullopt, QStringLiteral("no such column"));
    QCoreApplication::processEvents();
    const QImage shot = view->listView()->viewport()->grab().toImage();
    const QPalette& palette = view->listView()->palette();
    // visualRect gives viewport coordinates, which match the image because the viewport was
    // grabbed. The point must hit bare fill, so it lies 3 pixels in from the corner, where no text
    // may be drawn.
    const QPoint corner = view->listView()->visualRect(view->model()->index(0, 0)).topLeft() + QPoint(3, 3);
    EXPECT_EQ(shot.pixelColor(corner).rgb(), QueryLogEntryRow::colors(palette, true, false).background.rgb());
    const QPoint plainCorner = view->listView()->visualRect(view->model()->index(1, 0)).topLeft() + QPoint(3, 3);
    EXPECT_EQ(shot.pixelColor(plainCorner).rgb(), palette.color(QPalette::Base).rgb());
}

// What stays put is the scroll bar's value, counted in pixels from the top of the newest row.
// Entries that arrive above therefore push the older rows down under an unchanged offset.
TEST_F(QueryLogViewTest, NewEntriesComeFirstAndTheOffsetStaysPut)
{
    // One entry in ten carries an error and is higher than the others, so positions cannot be
    // right by multiplying a single row height.
    for (int i = 0; i < 300; ++i)
        log.log(QStringLiteral("SELECT %1").arg(i), 0.001, i % 10 == 0 ? std::optional<QString>(u"e"_qs) : std::nullopt);
    QCoreApplication::processEvents();
    QScrollBar* bar = view->listView()->verticalScrollBar();
    // The range must reach well past 1500, or setValue would clamp the offset that is compared
    // later.
    ASSERT_GT(bar->maximum(), 2000);
    bar->setValue(1500);
    // Kept to show that the content really grew while the value did not move.
    const int maximum = bar->maximum();

    log.log(QStringLiteral("SELECT 'newest'"), 0.002, std::nullopt);
    log.log(QStringLiteral("SELECT 'newer'"), 0.002, std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), 1500);
    EXPECT_GT(bar->maximum(), maximum);
    EXPECT_EQ(view->model()->index(0, 0).data().toString(), QStringLiteral("SELECT 'newer'"));

    // The rows sit edge to edge from the top, each as high as it measures.
    QueryLogListView& list = *view->listView();
    // Scrolled down by 1500, the first row starts 1500 pixels above the viewport.
    int expectedTop = -1500;
    for (int row = 0; row < 20; ++row) {
        const QRect rect = list.visualRect(view->model()->index(row, 0));
        EXPECT_EQ(rect.top(), expectedTop) << row;
        // QRect::bottom() is the last pixel inside the rectangle, hence the + 1: a row of 40
        // pixels at -1500 ends at -1461, and the next must start at -1460.
        expectedTop = rect.bottom() + 1;
        // indexAt has to be the inverse of visualRect. It is asked only for rows whose top edge
        // lies inside the viewport.
        if (rect.top() >= 0 && rect.top() < list.viewport()->height()) {
            EXPECT_EQ(list.indexAt(rect.center()).row(), row);
        }
    }

    // From the top, a new entry shows at the top at once.
    bar->setValue(0);
    log.log(QStringLiteral("SELECT 'top'"), 0.002, std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);
    // At offset 0 a point 5 pixels down lies in the first row.
    EXPECT_EQ(list.indexAt(QPoint(10, 5)).data().toString(), QStringLiteral("SELECT 'top'"));
}

TEST_F(QueryLogViewTest, EntriesDroppedAtTheEndLeaveTheRestInPlace)
{
    // The model tester checks every row on each change: too slow for a
    // hundred thousand of them.
    tester.reset();
    // Fills the log exactly to its limit. The first entry has a text of its own, so that it can be
    // recognised in the last row and its removal noticed.
    for (qsizetype i = 0; i < QueryLog::maximumEntries; ++i)
        log.log(i == 0 ? QStringLiteral("oldest") : QStringLiteral("SELECT 1"), 0.001, std::nullopt);
    QueryLogListView& list = *view->listView();
    const qint64 height = list.contentHeight();
    list.verticalScrollBar()->setValue(700);
    ASSERT_EQ(view->model()->rowCount(), QueryLog::maximumEntries);
    EXPECT_EQ(view->model()->index(QueryLog::maximumEntries - 1, 0).data().toString(), QStringLiteral("oldest"));

    // One entry over the limit: the new one becomes row 0, "oldest" is dropped from the end, and
    // the row count stays the same.
    log.log(QStringLiteral("SELECT 2"), 0.001, std::nullopt);
    EXPECT_EQ(view->model()->rowCount(), QueryLog::maximumEntries);
    EXPECT_EQ(view->model()->index(QueryLog::maximumEntries - 1, 0).data().toString(), QStringLiteral("SELECT 1"));
    // One short row in, one of the same height out.
    EXPECT_EQ(list.contentHeight(), height);
    EXPECT_EQ(list.verticalScrollBar()->value(), 700);
    // Also fixes the limit itself at 100000 and the number's format, without a thousands
    // separator.
    EXPECT_EQ(view->footer()->countLabel()->text(), QStringLiteral("100000 queries"));
}

TEST_F(QueryLogViewTest, SelectedRowsAreCopiedAsText)
{
    // The last one logged comes first in the list: row 0 is SELECT 4, row 1 the two-line SELECT 3,
    // row 2 the failed SELECT x and row 3 SELECT 1.
    for (const QString& query : {u"SELECT 1"_qs, u"SELECT x"_qs, u"SELECT 3\nFROM t"_qs, u"SELECT 4"_qs})
        log.log(query, query == u"SELECT x" ? std::nullopt : std::optional<double>(0.002),
                query == u"SELECT x" ? std::optional<QString>(u"no such column: x"_qs) : std::nullopt);
    QCoreApplication::processEvents();
    QueryLogListView& list = *view->listView();
    list.setFocus();
    // Builds the expected text through the delegate from the same index. Its exact format is
    // checked in the rows test; here it is about which rows are copied and in what order.
    const auto rowText = [&](int row) { return QueryLogEntryDelegate::row(view->model()->index(row, 0)).plainText(); };

    // Click, Shift-click: the first three rows.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowCentre(0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCentre(2));
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    const QString three = QApplication::clipboard()->text();
    // Entries are joined from top to bottom with a blank line between them, which keeps them apart
    // even when a statement spans lines.
    EXPECT_EQ(three, rowText(0) + u"\n\n"_qs + rowText(1) + u"\n\n"_qs + rowText(2));
    // These literal checks do not go through rowText, so they would notice a copy that lost the
    // line break, the error or the duration.
    EXPECT_TRUE(three.contains(u"SELECT 3\nFROM t"));
    EXPECT_TRUE(three.contains(u"Error: no such column: x"));
    EXPECT_TRUE(three.contains(TimeFormatter::format(0.002)));

    // Ctrl-click takes one out; Ctrl+A takes all.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(1));
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    // Leaving out row 1 makes a selection with a gap; the copy closes it with the usual single
    // blank line.
    EXPECT_EQ(QApplication::clipboard()->text(), rowText(0) + u"\n\n"_qs + rowText(2));
    QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list.selectionModel()->selectedRows().size(), 4);

    // A new entry keeps the selection on the rows the user chose.
    log.log(QStringLiteral("SELECT 5"), 0.001, std::nullopt);
    // The insertion at the top shifts the four selected rows from 0 to 3 down to 1 to 4. The
    // selection must move with them and not take in the new row 0.
    EXPECT_FALSE(list.selectionModel()->isRowSelected(0, {}));
    EXPECT_EQ(list.selectionModel()->selectedRows().size(), 4);
}

}  // namespace
}  // namespace vorn
