/*
 * Checks the sheet that reports a failed commit: the error text, the query section that exists
 * only for some SQL, the heights of both boxes and the ways to dismiss it. Tests of content build
 * the sheet on the stack and never show it. Tests of size, focus or keys go through openSheet,
 * since layout and input need a window that is on screen. There the fixture's window is the parent
 * and outlives each sheet, which the test owns through a unique_ptr.
 */
#include "views/browser/CommitErrorSheet.h"

#include "models/AppSettings.h"
#include "views/components/RoundedTextBox.h"

#include "support/TemporaryPreferences.h"
#include "support/TestEnvironment.h"

#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <memory>

namespace vorn {
namespace {

QString lines(int count)
{
    QStringList all;
    for (int line = 1; line <= count; ++line)
        all << QStringLiteral("line %1").arg(line);
    return all.join(u'\n');
}

class CommitErrorSheetTest : public ::testing::Test {
protected:
    std::unique_ptr<CommitErrorSheet> openSheet(const QString& error, const std::optional<QString>& sql)
    {
        auto sheet = std::make_unique<CommitErrorSheet>(error, sql, AppSettings::shared(), &window);
        window.show();
        sheet->open();
        // ASSERT needs a function that returns void. EXPECT records a window that does not appear,
        // and the caller still gets its sheet.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        return sheet;
    }

    test::TemporaryPreferences preferences;
    QWidget window;
};

TEST_F(CommitErrorSheetTest, ShowsTheQuerySectionOnlyForSqlWithText)
{
    struct Case {
        const char* name;
        std::optional<QString> sql;
        bool shown;
    };
    // Without a query to show, the section is absent and queryTextView() is null. White space
    // decides only whether the section exists: the last case has to keep its leading line break
    // and its trailing spaces.
    const QList<Case> cases{
        {"no SQL", std::nullopt, false},
        {"empty SQL", QString(), false},
        {"only spaces, tabs and line breaks", QStringLiteral(" \n\t \n "), false},
        {"a statement, kept with its surrounding white space",
         QStringLiteral("\n  UPDATE \"items\"\n  SET \"qty\" = '3'\n  WHERE \"id\" = '1';  "), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommitErrorSheet sheet(QStringLiteral("failed"), c.sql, AppSettings::shared());
        ASSERT_EQ(sheet.queryTextView() != nullptr, c.shown);
        if (c.shown) {
            EXPECT_EQ(sheet.queryTextView()->toPlainText(), *c.sql);
        }
    }
}

TEST_F(CommitErrorSheetTest, ShowsTheErrorVerbatimAsSelectablePlainText)
{
    // Read as HTML, this would lose its tags, blank lines, tab and double spaces, so an exact
    // match shows that it was set as plain text.
    const QString message = QStringLiteral("relation \"itemz\" does not exist\n\nDetail: <b>not markup</b>\n\n"
                                           "Hint: \tindented  twice\n\nPosition: 15");
    const CommitErrorSheet sheet(message, std::nullopt, AppSettings::shared());
    const QTextEdit& text = *sheet.errorTextView();
    EXPECT_EQ(text.toPlainText(), message);
    EXPECT_TRUE(text.isReadOnly());
    EXPECT_TRUE(text.textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_TRUE(text.textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
}

// A missing message and an empty one are different: nullopt gives the stock sentence, while an
// empty string stays empty.
TEST_F(CommitErrorSheetTest, FallsBackToAnUnknownErrorOnlyWithoutAMessage)
{
    EXPECT_EQ(CommitErrorSheet::errorText(std::nullopt), QStringLiteral("An unknown error occurred"));
    EXPECT_EQ(CommitErrorSheet::errorText(QString()), QString());
    EXPECT_EQ(CommitErrorSheet::errorText(QStringLiteral("Query failed: boom")), QStringLiteral("Query failed: boom"));
}

TEST_F(CommitErrorSheetTest, BoxesGrowWithTheirTextUpToTheirLimitThenScroll)
{
    struct Case {
        const char* name;
        QString error;
        std::optional<QString> sql;
        int errorHeight;  // 0: the text's own height, below the limit
        int queryHeight;  // 0: the text's own height, between the limits
        bool queryScrolls;
    };
    // The error box stops growing at 80, and the query box stays between 60 and 200. COMMIT alone
    // is held at the floor of 60, six lines fall between the two limits, and 40 and 100 lines go
    // past the upper ones.
    const QList<Case> cases{
        {"one line each", QStringLiteral("boom"), QStringLiteral("COMMIT"), 0, 60, false},
        {"a few SQL lines", QStringLiteral("boom"), lines(6), 0, 0, false},
        {"long texts", lines(40), lines(100), 80, 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sheet = openSheet(c.error, c.sql);
        EXPECT_EQ(sheet->width(), 500);
        const QTextEdit& error = *sheet->errorTextView();
        // Each case has SQL with visible text, so the query view exists and may be dereferenced.
        const QTextEdit& query = *sheet->queryTextView();
        if (c.errorHeight) {
            EXPECT_EQ(error.height(), c.errorHeight);
            // A scroll bar's maximum is above 0 only when part of the text does not fit, so this
            // tells a capped box from one that just happens to be 80 high.
            EXPECT_GT(error.verticalScrollBar()->maximum(), 0);
        } else {
            EXPECT_LT(error.height(), 80);
            EXPECT_EQ(error.verticalScrollBar()->maximum(), 0);
        }
        if (c.queryHeight) {
            EXPECT_EQ(query.height(), c.queryHeight);
        } else {
            EXPECT_GT(query.height(), 60);
            EXPECT_LT(query.height(), 200);
        }
        EXPECT_EQ(query.verticalScrollBar()->maximum() > 0, c.queryScrolls);
        // The box may not run into the button, even at its full height.
        EXPECT_LE(sheet->queryBox()->geometry().bottom(), sheet->okButton()->geometry().top());
    }
}

TEST_F(CommitErrorSheetTest, OkReturnAndEscapeEachDismissOnce)
{
    enum class Way { click,
                     returnOnButton,
                     returnInErrorText,
                     escape };
    for (const Way way : {Way::click, Way::returnOnButton, Way::returnInErrorText, Way::escape}) {
        SCOPED_TRACE(int(way));
        const auto sheet = openSheet(QStringLiteral("boom"), QStringLiteral("UPDATE t SET a = 1"));
        QSignalSpy dismissed(sheet.get(), &CommitErrorSheet::dismissed);
        // The tab closes the sheet when it hears of the dismissal.
        QObject::connect(sheet.get(), &CommitErrorSheet::dismissed, sheet.get(), &QDialog::close);
        // In a QDialog, Return presses the default button when the focused widget leaves the key
        // unused.
        EXPECT_TRUE(sheet->okButton()->isDefault());
        switch (way) {
        case Way::click:
            QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
            break;
        case Way::returnOnButton:
            sheet->okButton()->setFocus();
            QTest::keyClick(sheet->okButton(), Qt::Key_Return);
            break;
        case Way::returnInErrorText:
            sheet->errorTextView()->setFocus();
            QTest::keyClick(sheet->errorTextView(), Qt::Key_Return);
            break;
        case Way::escape:
            // QTest sends the key straight to the widget it is given, so this way sets no focus
            // first.
            QTest::keyClick(sheet->errorTextView(), Qt::Key_Escape);
            break;
        }
        // The slot above closes the sheet during the signal, and that close must not count as a
        // second dismissal.
        EXPECT_EQ(dismissed.count(), 1);
        EXPECT_FALSE(sheet->isVisible());
    }
}

}  // namespace
}  // namespace vorn
