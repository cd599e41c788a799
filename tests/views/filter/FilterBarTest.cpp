/*
 * Sends key and mouse events to a FilterBar in an active window and checks the text, the caret,
 * the suggestions and the signals that result. The fixture builds the bar above a focusable
 * widget, loads sample columns and the postgres keywords, and shows the window before each test
 * body. What a key does depends on whether the suggestion list is open, so the order of keys
 * within a test matters: Return, for instance, completes from an open list but applies the filter
 * once the list is closed.
 */
#include "database/DialectTables.h"
#include "support/TemporaryPreferences.h"
#include "support/TestEnvironment.h"
#include "views/filter/FilterBar.h"
#include "views/filter/HighlightedFilterTextField.h"
#include "views/filter/SuggestionsDropdownView.h"

#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace vorn {
namespace {

// "name" is also the start of "name_2", so typing "na" offers two rows and a completed "name"
// still has matches.
const QStringList sampleColumns = {"id", "name", "name_2"};

// A window with the bar above a stand-in grid, as the table tab holds it.
class FilterBarTest : public ::testing::Test {
protected:
    FilterBarTest()
    {
        // The layout is installed on window, so addWidget makes window the parent of the bar and
        // the grid. Window deletes them; the raw pointers in the fixture only borrow them.
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        bar = new FilterBar;
        bar->setColumnNames(sampleColumns);
        bar->setWhereKeywords(DialectTables::whereClauseKeywords(SqlDialect::postgres));
        layout->addWidget(bar);
        grid = new QWidget;
        // Lets the grid hold the focus, so that a test can check that showing the bar takes it
        // back.
        grid->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(grid, 1);
        field = bar->field();
    }

    void showWindow()
    {
        window.resize(600, 300);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // A failed assertion in here is fatal to the set-up, so the test body does not run and no keys
    // go to an inactive window.
    void SetUp() override { showWindow(); }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(field, key, modifiers);
    }

    int caret() const { return field->textCursor().position(); }

    void setCaret(int position)
    {
        // textCursor() returns a copy; moving it has no effect on the field until it is set back.
        QTextCursor cursor = field->textCursor();
        cursor.setPosition(position);
        field->setTextCursor(cursor);
    }

    // Declared before window, so it exists before the bar is built and is destroyed after it.
    test::TemporaryPreferences preferences;
    QWidget window;
    FilterBar* bar = nullptr;
    QWidget* grid = nullptr;
    HighlightedFilterTextField* field = nullptr;
};

TEST_F(FilterBarTest, ReturnCompletesThenReopensThenApplies)
{
    QSignalSpy applied(bar, &FilterBar::applyRequested);
    QTest::keyClicks(field, "na");
    EXPECT_EQ(bar->shownSuggestions(), (QStringList{"name", "name_2"}));
    ASSERT_TRUE(bar->suggestionsDropdown());
    EXPECT_TRUE(bar->suggestionsDropdown()->isVisible());

    key(Qt::Key_Return);  // completes without a blank; the list opens again for "name"
    EXPECT_EQ(bar->filterExpression(), "name");
    EXPECT_EQ(field->text(), "name");
    EXPECT_EQ(caret(), 4);
    EXPECT_EQ(bar->shownSuggestions(), (QStringList{"name", "name_2"}));
    EXPECT_EQ(bar->selectedSuggestionIndex(), 0);
    EXPECT_TRUE(bar->suggestionsDropdown()->isVisible());

    key(Qt::Key_Return);  // "name" by "name": no change, the list stays closed
    EXPECT_EQ(bar->filterExpression(), "name");
    EXPECT_TRUE(bar->shownSuggestions().isEmpty());
    EXPECT_FALSE(bar->suggestionsDropdown()->isVisible());
    EXPECT_TRUE(applied.isEmpty());

    // With the list closed, the same key applies the filter. The spy was empty up to here, so the
    // one signal comes from this press.
    key(Qt::Key_Return);
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied[0][0].toString(), "name");
    EXPECT_EQ(field->text(), "name");  // Return never types a line break
}

TEST_F(FilterBarTest, TabCompletesWithABlankAndOtherwiseTypesATab)
{
    QTest::keyClicks(field, "price > 5 AND n");
    EXPECT_EQ(bar->shownSuggestions(),
              (QStringList{"name", "name_2", "NOT", "NOT LIKE", "NOT ILIKE", "NOT IN", "NOT BETWEEN", "NOT EXISTS"}));
    // The selection starts at row 0, so two steps pass the two columns and reach row 2, "NOT".
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Tab);
    EXPECT_EQ(bar->filterExpression(), "price > 5 AND NOT ");
    EXPECT_TRUE(bar->shownSuggestions().isEmpty());  // the new word is empty

    key(Qt::Key_Tab);  // no list: the field types the tab
    EXPECT_EQ(bar->filterExpression(), "price > 5 AND NOT \t");

    bar->setFilterExpression(QString());
    QTest::keyClicks(field, "id");
    key(Qt::Key_Escape);  // a closed list leaves Tab to the field too
    key(Qt::Key_Tab);
    EXPECT_EQ(bar->filterExpression(), "id\t");
}

TEST_F(FilterBarTest, EscapeClosesTheListThenClearsAndCloses)
{
    QSignalSpy cleared(bar, &FilterBar::clearRequested);
    QSignalSpy closed(bar, &FilterBar::closeRequested);
    QTest::keyClicks(field, "na");
    // The first Escape is used up by the list: the text stays and neither signal is sent.
    key(Qt::Key_Escape);
    EXPECT_TRUE(bar->shownSuggestions().isEmpty());
    EXPECT_EQ(bar->filterExpression(), "na");
    EXPECT_TRUE(cleared.isEmpty());
    EXPECT_TRUE(closed.isEmpty());

    key(Qt::Key_Escape);
    EXPECT_EQ(bar->filterExpression(), "");
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(cleared.size(), 2);  // once by the change to empty, once by Escape itself
    EXPECT_EQ(closed.size(), 1);
}

// Twelve columns give twelve suggestions, of which eight show.
TEST_F(FilterBarTest, UpAndDownStopAtTheShownEndsAndNeverMoveTheCaret)
{
    QStringList columns;
    for (int i = 1; i <= 12; ++i)
        columns.append(QStringLiteral("col%1").arg(i));
    bar->setColumnNames(columns);
    QTest::keyClicks(field, "x = 1 AND co");
    ASSERT_EQ(bar->shownSuggestions().size(), 8);
    // Position 3 lies inside the text, so a caret that an arrow key moved to either end would be
    // noticed.
    setCaret(3);

    key(Qt::Key_Up);
    EXPECT_EQ(bar->selectedSuggestionIndex(), 0);
    // Ten steps from row 0 would pass the last shown row, 7; the selection has to stop there and
    // not wrap round to the top.
    for (int i = 0; i < 10; ++i)
        key(Qt::Key_Down);
    EXPECT_EQ(bar->selectedSuggestionIndex(), 7);
    EXPECT_EQ(bar->suggestionsDropdown()->selectedIndex(), 7);
    EXPECT_EQ(caret(), 3);
    // Shift does not turn the key into a text selection while the list is open; it steps from row
    // 7 to row 6 like a plain Up.
    key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(bar->selectedSuggestionIndex(), 6);
    EXPECT_EQ(caret(), 3);

    // With the caret in the middle, completion still replaces the last word
    // and puts the caret at the end.
    key(Qt::Key_Return);
    // Rows count from 0, so row 6 holds "col7".
    EXPECT_EQ(bar->filterExpression(), "x = 1 AND col7");
    EXPECT_EQ(caret(), int(bar->filterExpression().size()));

    // The completed "col7" matches itself and opens the list again, so this Escape only closes the
    // list. The arrows that follow then run without one: they neither open it nor move the caret.
    key(Qt::Key_Escape);
    setCaret(2);
    for (Qt::Key arrow : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Down}) {
        key(arrow);
        EXPECT_EQ(caret(), 2);
        EXPECT_EQ(bar->selectedSuggestionIndex(), 0);
        EXPECT_TRUE(bar->shownSuggestions().isEmpty());
    }
}

TEST_F(FilterBarTest, AClickOnARowCompletesLikeReturn)
{
    QSignalSpy applied(bar, &FilterBar::applyRequested);
    QTest::keyClicks(field, "id = 1 AND na");
    SuggestionsDropdownView* dropdown = bar->suggestionsDropdown();
    ASSERT_TRUE(dropdown && dropdown->isVisible());
    // The list hangs below the input box, over the grid.
    EXPECT_GE(dropdown->mapTo(&window, QPoint(0, 0)).y(), bar->height() - 2);
    // Row 1 is "name_2". The click adds no blank, so the word is not finished and the list opens
    // again with the one column that still matches.
    QTest::mouseClick(dropdown, Qt::LeftButton, {}, dropdown->rowRect(1).center());
    EXPECT_EQ(bar->filterExpression(), "id = 1 AND name_2");
    EXPECT_EQ(bar->shownSuggestions(), QStringList{"name_2"});
    // The focus has to stay in the field, or typing after a click would go elsewhere.
    EXPECT_TRUE(field->hasFocus());
    EXPECT_TRUE(applied.isEmpty());
}

TEST_F(FilterBarTest, ClearingByTypingByTheButtonAndFromOutside)
{
    QSignalSpy cleared(bar, &FilterBar::clearRequested);
    QSignalSpy changed(bar, &FilterBar::filterExpressionChanged);
    EXPECT_FALSE(bar->clearButton()->isVisible());
    QTest::keyClicks(field, "ab");
    EXPECT_TRUE(bar->clearButton()->isVisible());
    key(Qt::Key_Backspace);
    // One letter is left, and only the change to an empty text asks for clearing.
    EXPECT_TRUE(cleared.isEmpty());
    key(Qt::Key_Backspace);
    EXPECT_EQ(cleared.size(), 1);
    EXPECT_FALSE(bar->clearButton()->isVisible());
    // Two letters typed and two removed give one signal each.
    EXPECT_EQ(changed.size(), 4);
    EXPECT_EQ(changed.last()[0].toString(), "");

    // Empties the spy, so the next count covers only the button.
    cleared.clear();
    bar->setFilterExpression("id = 1");
    EXPECT_EQ(field->text(), "id = 1");
    // Text set from code leaves the caret behind its last character, here 6 for the six characters
    // of "id = 1".
    EXPECT_EQ(caret(), 6);
    QTest::mouseClick(bar->clearButton(), Qt::LeftButton);
    EXPECT_EQ(bar->filterExpression(), "");
    EXPECT_EQ(cleared.size(), 2);  // once by the button, once by the change to empty

    cleared.clear();
    bar->setFilterExpression("id = 1");
    bar->setFilterExpression("");
    // Setting an empty text from code signals once, by the change alone; the second signal seen
    // with the button and Escape belongs to those actions.
    EXPECT_EQ(cleared.size(), 1);
}

TEST_F(FilterBarTest, OpeningOverAnExistingTextShowsNoList)
{
    bar->hide();
    // The focus starts on the grid while the bar is hidden, so show() itself has to bring it to
    // the field.
    grid->setFocus();
    bar->setFilterExpression("na");
    bar->show();
    EXPECT_TRUE(bar->shownSuggestions().isEmpty());
    // The dropdown may not exist yet, as nothing was typed in this test; a null pointer counts as
    // no list too.
    EXPECT_TRUE(!bar->suggestionsDropdown() || !bar->suggestionsDropdown()->isVisible());
    EXPECT_EQ(caret(), 2);
    EXPECT_TRUE(field->hasFocus());
}

TEST_F(FilterBarTest, PendingEditsBlockApplyingAndClearing)
{
    QSignalSpy applied(bar, &FilterBar::applyRequested);
    QSignalSpy cleared(bar, &FilterBar::clearRequested);
    QSignalSpy closed(bar, &FilterBar::closeRequested);
    bar->setFilterExpression("id = 1");
    bar->setEditsPending(true);
    EXPECT_FALSE(bar->clearButton()->isEnabled());

    // With edits pending, neither Return, two Escapes nor a click on the disabled button may
    // change the text or send a signal.
    key(Qt::Key_Return);
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);
    QTest::mouseClick(bar->clearButton(), Qt::LeftButton);
    EXPECT_EQ(bar->filterExpression(), "id = 1");
    // Six presses delete the six characters of "id = 1". The text may still become empty by
    // typing, but that change sends no clearRequested while edits are pending.
    for (int i = 0; i < 6; ++i)
        key(Qt::Key_Backspace);
    EXPECT_EQ(bar->filterExpression(), "");
    EXPECT_TRUE(applied.isEmpty());
    EXPECT_TRUE(cleared.isEmpty());
    EXPECT_TRUE(closed.isEmpty());

    // Completing still works: it only edits the text.
    QTest::keyClicks(field, "na");
    key(Qt::Key_Tab);
    EXPECT_EQ(bar->filterExpression(), "name ");

    bar->setEditsPending(false);
    EXPECT_TRUE(bar->clearButton()->isEnabled());
    // Tab left a blank behind "name", so the current word is empty and no list is open. Return
    // therefore applies at once, and the text goes out with its trailing blank.
    key(Qt::Key_Return);
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied[0][0].toString(), "name ");
}

TEST_F(FilterBarTest, NewColumnsResetTheHighlightedRow)
{
    QTest::keyClicks(field, "na");
    key(Qt::Key_Down);
    ASSERT_EQ(bar->selectedSuggestionIndex(), 1);
    // The selected row 1 does not exist in the new list of one row, so the selection has to go
    // back to 0 before Return uses it.
    bar->setColumnNames({"name"});
    EXPECT_EQ(bar->selectedSuggestionIndex(), 0);
    EXPECT_EQ(bar->shownSuggestions(), QStringList{"name"});
    key(Qt::Key_Return);
    EXPECT_EQ(bar->filterExpression(), "name");
}

// The foreground colour of each character of the field's one line.
QList<QColor> shownColours(const HighlightedFilterTextField& field)
{
    const QTextBlock block = field.document()->firstBlock();
    // A block's length counts the separator after its text, hence the minus one. Characters that
    // no range covers keep a default, invalid QColor, which is what plain stands for in the test
    // below.
    QList<QColor> colours(block.length() - 1);
    // These are the formats laid over the block's layout, not the character formats stored in the
    // document.
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        for (int i = range.start; i < range.start + range.length; ++i)
            colours[i] = range.format.foreground().color();
    }
    return colours;
}

TEST_F(FilterBarTest, FieldColoursAsTypedAndKeepsTheCaret)
{
    bar->setColumnNames({"id", "status"});
    QTest::keyClicks(field, "status = 'it''s' AND id = 3");
    const QList<QColor> colours = shownColours(*field);
    const QColor plain;
    const QColor string = HighlightedFilterTextField::stringColour();
    const QColor number = HighlightedFilterTextField::numberColour();
    const QColor column = HighlightedFilterTextField::columnColour();
    const QColor keyword = HighlightedFilterTextField::keywordColour();
    // One entry for each of the 27 characters. The literal 'it''s' takes seven of them, since its
    // doubled quote does not end the string, and "=" counts as a keyword.
    const QList<QColor> expected = {column, column, column, column, column, column, plain, keyword, plain,
                                    string, string, string, string, string, string, string, plain,
                                    keyword, keyword, keyword, plain, column, column, plain, keyword, plain, number};
    EXPECT_EQ(colours, expected);

    setCaret(2);
    // The x lands between "st" and "atus". Colouring the line anew must not disturb the caret,
    // which moves on by one, from 2 to 3.
    QTest::keyClick(field, Qt::Key_X);
    EXPECT_EQ(field->text(), "stxatus = 'it''s' AND id = 3");
    EXPECT_EQ(caret(), 3);
    EXPECT_EQ(shownColours(*field).first(), plain);  // no longer the column's name
}

TEST_F(FilterBarTest, ReturnWithModifiersSubmitsAndKeypadEnterTypesALineBreak)
{
    QSignalSpy applied(bar, &FilterBar::applyRequested);
    // A window shortcut on these keys does not take them from the field.
    int windowShortcuts = 0;
    // Qt first offers a key to the focused widget as a ShortcutOverride event and runs the
    // shortcut only if the widget does not accept it. The count stays 0 only if the field claims
    // the key.
    for (const QKeySequence& sequence : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::Key_Escape)}) {
        auto* shortcut = new QShortcut(sequence, &window);
        QObject::connect(shortcut, &QShortcut::activated, [&] { ++windowShortcuts; });
    }
    bar->setFilterExpression("id = 1");
    // The text was set from code, so no list is open and each of the four presses applies instead
    // of completing.
    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
                                            Qt::KeyboardModifiers(Qt::AltModifier), Qt::KeyboardModifiers(Qt::ControlModifier)})
        key(Qt::Key_Return, modifiers);
    EXPECT_EQ(applied.size(), 4);
    EXPECT_EQ(windowShortcuts, 0);
    EXPECT_EQ(bar->filterExpression(), "id = 1");

    // Qt::Key_Enter is the keypad's key and distinct from Key_Return, so it reaches the text as a
    // line break and the count of applies stays at 4.
    key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(bar->filterExpression(), "id = 1\n");
    EXPECT_EQ(applied.size(), 4);
}

}  // namespace
}  // namespace vorn
