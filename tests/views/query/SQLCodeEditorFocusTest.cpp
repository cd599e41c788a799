/*
 * Checks which widget holds the keyboard focus after query editors are shown, hidden, switched
 * between pages or given new text. The tests place editors beside a table in an activated window,
 * act on them, and ask the text view or the table whether it has the focus. Where a refocus could
 * come late, they first wait longer than the editor's delay: a check made at once could pass
 * before an unwanted focus change arrived.
 */
#include "support/TestEnvironment.h"
#include "models/AppSettings.h"
#include "views/query/SQLCodeEditor.h"
#include "views/query/SQLTextView.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

using namespace vorn;

namespace {

// Three times the editor's own delay, so that a pending refocus has time to fire on a slow run
// before the focus is read.
constexpr int afterRefocusDelay = SQLCodeEditor::refocusDelayMilliseconds * 3;

// Two query pages in a stack, as the window keeps its tabs, beside a grid.
struct TwoQueryPages {
    TwoQueryPages()
    {
        auto* layout = new QHBoxLayout(&window);
        stack = new QStackedWidget(&window);
        for (SQLCodeEditor*& editor : editors) {
            editor = new SQLCodeEditor(AppSettings::shared(), stack);
            editor->setTakesFocusWhenShown(true);
            stack->addWidget(editor);
        }
        grid = new QTableWidget(3, 3, &window);
        layout->addWidget(stack, 1);
        layout->addWidget(grid);
        window.resize(700, 400);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // A widget has the focus only while its window is the active one, so the window is
        // activated before the tests check any focus.
        QApplication::setActiveWindow(&window);
        QTest::qWait(afterRefocusDelay);
    }

    bool focused(const SQLCodeEditor* editor) const { return editor->textView().hasFocus(); }

    QWidget window;
    QStackedWidget* stack;
    SQLCodeEditor* editors[2];
    QTableWidget* grid;
};

}  // namespace

TEST(SQLCodeEditorFocusTest, OnlyTheShownQueryEditorTakesTheFocus)
{
    TwoQueryPages pages;
    EXPECT_TRUE(pages.focused(pages.editors[0]));
    EXPECT_FALSE(pages.focused(pages.editors[1]));

    // The hidden page's editor does not pull the focus when its text changes.
    pages.editors[1]->setText("select 2");
    QTest::qWait(afterRefocusDelay);
    EXPECT_TRUE(pages.focused(pages.editors[0]));

    pages.stack->setCurrentIndex(1);
    QTest::qWait(afterRefocusDelay);
    EXPECT_TRUE(pages.focused(pages.editors[1]));

    // Back to the first tab: its editor takes the focus again.
    pages.stack->setCurrentIndex(0);
    QTest::qWait(afterRefocusDelay);
    EXPECT_TRUE(pages.focused(pages.editors[0]));
}

TEST(SQLCodeEditorFocusTest, AFinishedRunRefocusesOnlyTheShownEditor)
{
    TwoQueryPages pages;
    pages.grid->setFocus();
    // Page 1 is hidden behind page 0, so its request must leave the focus in the grid. The same
    // call on the shown page then moves it.
    pages.editors[1]->takeFocusIfShown();
    EXPECT_TRUE(pages.grid->hasFocus());
    pages.editors[0]->takeFocusIfShown();
    EXPECT_TRUE(pages.focused(pages.editors[0]));
}

TEST(SQLCodeEditorFocusTest, AClickIntoTheGridKeepsTheFocusThere)
{
    TwoQueryPages pages;
    QWidget* cell = pages.grid->viewport();
    // visualRect() answers in viewport coordinates, so the click goes to the viewport, while the
    // focus is read from the grid itself.
    QTest::mouseClick(cell, Qt::LeftButton, {}, pages.grid->visualRect(pages.grid->model()->index(1, 1)).center());
    ASSERT_TRUE(pages.grid->hasFocus());
    // Updates of the tab (a new text, a theme) never pull the focus back.
    pages.editors[0]->setText("select 1");
    pages.editors[0]->setTheme(SQLEditorTheme::light());
    QTest::qWait(afterRefocusDelay);
    EXPECT_TRUE(pages.grid->hasFocus());
    EXPECT_EQ(pages.grid->currentIndex(), pages.grid->model()->index(1, 1));
}

TEST(SQLCodeEditorFocusTest, AReadOnlyEditorTakesTheFocusOnlyWhenFirstShown)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* preview = new SQLCodeEditor(AppSettings::shared(), &window);
    preview->setEditable(false);
    auto* other = new QTableWidget(2, 2, &window);
    layout->addWidget(preview);
    layout->addWidget(other);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    QTest::qWait(afterRefocusDelay);
    EXPECT_TRUE(preview->textView().hasFocus());

    other->setFocus();
    // Hiding and showing again makes this a second showing which, like the new text after it, must
    // leave the focus in the table.
    preview->hide();
    preview->show();
    preview->setText("DROP TABLE t;");
    QTest::qWait(afterRefocusDelay);
    EXPECT_TRUE(other->hasFocus());
}
