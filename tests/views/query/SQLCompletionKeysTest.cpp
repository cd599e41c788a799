/*
 * Tests the completion list of the query editor: when it opens and closes, how keys and clicks
 * choose from it, where it is placed, and which word it completes. Most tests type into a shown
 * editor fed with a fixed set of words, then compare the view's suggestions and selected index,
 * the popup widget and the resulting text. While the list is open, Return, Tab and the arrows act
 * on it; once it has closed they are ordinary editor keys again. The last test calls the word
 * search directly, without an editor.
 */
#include "support/TestEnvironment.h"
#include "database/DatabaseDriver.h"
#include "database/DatabaseDriverFactory.h"
#include "models/AppSettings.h"
#include "views/query/AutocompleteDataSource.h"
#include "views/query/SQLAutocompleteView.h"
#include "views/query/SQLCodeEditor.h"
#include "views/query/SQLTextView.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

using namespace vorn;

namespace {

// A query editor with PostgreSQL's words and a few names, above a line edit
// to click and move the focus to, in a shown window.
struct CompletingEditor {
    explicit CompletingEditor(QSize size = {600, 400})
    {
        const auto driver = DatabaseDriverFactory::createDriver(DatabaseType::postgres);
        words.updateFromDriver(driver.get());
        words.updateTables({"sessions", "users", "orders"});
        words.updateColumns({"id", "user_id", "count_total"});
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        editor = new SQLCodeEditor(AppSettings::shared(), &window);
        editor->setAutocompleteDataSource(&words);
        other = new QLineEdit(&window);
        layout->addWidget(editor, 1);
        layout->addWidget(other);
        window.resize(size);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        // The view starts with the focus because several tests check that it keeps it, and others
        // close the list by taking it away.
        view().setFocus();
    }

    SQLTextView& view() const { return editor->textView(); }
    void type(const QString& text) const { QTest::keyClicks(&view(), text); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::keyClick(&view(), key, modifiers);
    }
    // Asks the view's own state as well as the widget. The popup pointer is null once the list has
    // closed, so it is tested before isVisible() is called.
    bool popupShown() const
    {
        return view().isAutocompleteVisible() && view().autocompletePopup() && view().autocompletePopup()->isVisible();
    }

    // Declared before the window and therefore destroyed after it: the editor, a child of the
    // window, holds a pointer to these words and must go first.
    AutocompleteDataSource words;
    QWidget window;
    SQLCodeEditor* editor;
    QLineEdit* other;
};

}  // namespace

TEST(SQLCompletionKeysTest, AcceptingReplacesTheWordAsOneUndoStep)
{
    CompletingEditor shown;
    shown.type("select coun");
    ASSERT_TRUE(shown.popupShown());
    EXPECT_EQ(shown.view().currentSuggestions()[1].shownText(), "COUNT()");
    // The first row starts out selected, so one Down reaches row 1, "COUNT()". Accepting it
    // inserts the word without the parentheses and adds a blank.
    shown.key(Qt::Key_Down);
    shown.key(Qt::Key_Return);
    EXPECT_EQ(shown.editor->text(), "select COUNT ");
    EXPECT_FALSE(shown.popupShown());
    // Undo brings back the typed prefix "coun", so replacing the word and adding the blank must
    // form one step.
    shown.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shown.editor->text(), "select coun");

    // Tab and keypad Enter accept as Return does.
    shown.editor->setText("");
    // Even a word typed in full keeps the list open. Tab therefore accepts it and adds one blank,
    // where an ordinary Tab would insert four.
    shown.type("sessions");
    shown.key(Qt::Key_Tab);
    EXPECT_EQ(shown.editor->text(), "sessions ");
    // Only the word before the caret is replaced: "wher" becomes "WHERE " and the "sessions "
    // before it stays.
    shown.type("wher");
    shown.key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(shown.editor->text(), "sessions WHERE ");
}

TEST(SQLCompletionKeysTest, ArrowsWrapAroundTheList)
{
    CompletingEditor shown;
    shown.type("i");
    ASSERT_TRUE(shown.popupShown());
    ASSERT_EQ(shown.view().currentSuggestions().size(), 10);
    EXPECT_EQ(shown.view().autocompletePopup()->height(), 280);
    // With ten rows, Up from row 0 wraps to 9 and Down from 9 wraps to 0; two more Downs reach 2.
    // The view and the popup each report an index, and the two must agree.
    shown.key(Qt::Key_Up);
    EXPECT_EQ(shown.view().selectedSuggestionIndex(), 9);
    EXPECT_EQ(shown.view().autocompletePopup()->selectedIndex(), 9);
    shown.key(Qt::Key_Down);
    EXPECT_EQ(shown.view().selectedSuggestionIndex(), 0);
    shown.key(Qt::Key_Down);
    shown.key(Qt::Key_Down);
    EXPECT_EQ(shown.view().selectedSuggestionIndex(), 2);
    EXPECT_EQ(shown.editor->text(), "i");
}

TEST(SQLCompletionKeysTest, NumbersAreNotCompletedSoReturnBreaksTheLine)
{
    CompletingEditor shown;
    shown.type("select * from t LIMIT 10");
    EXPECT_FALSE(shown.popupShown());
    // With the list open Return would accept a suggestion, so a number must not open it, or a line
    // ending in one could not be broken.
    shown.key(Qt::Key_Return);
    EXPECT_EQ(shown.editor->text(), "select * from t LIMIT 10\n");

    // Nor a word right after a character outside the Basic Multilingual Plane.
    shown.view().insertPlainText(QString::fromUtf8("\U0001F600"));
    shown.type("se");
    EXPECT_FALSE(shown.popupShown());
    shown.type(" se");
    EXPECT_TRUE(shown.popupShown());
}

TEST(SQLCompletionKeysTest, TypingGoesOnWhileTheListShows)
{
    CompletingEditor shown;
    shown.type("se");
    ASSERT_TRUE(shown.popupShown());
    shown.key(Qt::Key_Down);
    shown.type("ss");
    EXPECT_EQ(shown.editor->text(), "sess");
    ASSERT_TRUE(shown.popupShown());
    // Down had moved the selection to row 1. Further typing makes a new list, and the selection
    // returns to its first row.
    EXPECT_EQ(shown.view().selectedSuggestionIndex(), 0);
    EXPECT_EQ(shown.view().currentSuggestions().first().text, shown.words.getSuggestions("sess").first().text);
    EXPECT_EQ(shown.view().autocompletePopup()->suggestions(), shown.view().currentSuggestions());
    // The simulated keys are sent straight to the view and would arrive even without the focus, so
    // its loss has to be checked for separately.
    EXPECT_TRUE(shown.view().hasFocus());
}

TEST(SQLCompletionKeysTest, ClosesWithoutTouchingTheText)
{
    struct Case {
        const char* name;
        std::function<void(CompletingEditor&)> act;
        QString expectedText;
    };
    // The ways to close the list are a key, a typed blank, a caret move, a click elsewhere, a loss
    // of focus and hiding. The typed blank is the one that changes the text, by itself alone.
    const QList<Case> cases = {
        {"Escape", [](CompletingEditor& shown) { shown.key(Qt::Key_Escape); }, "select se"},
        {"a blank", [](CompletingEditor& shown) { shown.type(" "); }, "select se "},
        {"the caret moved by a key", [](CompletingEditor& shown) { shown.key(Qt::Key_Left); }, "select se"},
        {"the caret moved by a click",
         [](CompletingEditor& shown) { QTest::mouseClick(shown.view().viewport(), Qt::LeftButton, {}, QPoint(60, 8)); },
         "select se"},
        {"a click on another view",
         [](CompletingEditor& shown) { QTest::mouseClick(shown.other, Qt::LeftButton); }, "select se"},
        {"the focus moved elsewhere", [](CompletingEditor& shown) { shown.other->setFocus(); }, "select se"},
        {"the editor hidden (its tab left)", [](CompletingEditor& shown) { shown.editor->hide(); }, "select se"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompletingEditor shown;
        shown.type("select se");
        ASSERT_TRUE(shown.popupShown());
        c.act(shown);
        EXPECT_FALSE(shown.view().isAutocompleteVisible());
        EXPECT_EQ(shown.view().autocompletePopup(), nullptr);
        EXPECT_EQ(shown.editor->text(), c.expectedText);
        // A Return after closing is an ordinary key again.
        if (shown.view().isVisible() && shown.view().hasFocus()) {
            // Skipped where the case hid the editor or moved the focus away. Accepting a
            // suggestion would add a blank and no line feed, so the line feed shows that Return
            // reached the text.
            shown.key(Qt::Key_Return);
            EXPECT_TRUE(shown.editor->text().contains('\n'));
        }
    }
}

TEST(SQLCompletionKeysTest, AClickedRowIsTaken)
{
    CompletingEditor shown;
    shown.type("select coun");
    SQLAutocompleteView* popup = shown.view().autocompletePopup();
    ASSERT_TRUE(popup);
    // Rows count from zero, so this clicks the third one. The popup pointer is not used after the
    // click, because taking a row closes the list.
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->rowRect(2).center());
    EXPECT_EQ(shown.editor->text(), "select count_total ");
    EXPECT_FALSE(shown.view().isAutocompleteVisible());
    EXPECT_TRUE(shown.view().hasFocus());
}

TEST(SQLCompletionKeysTest, TheListStaysInsideTheWindow)
{
    CompletingEditor shown({400, 450});
    QStringList lines(200, QStringLiteral("select 1;"));
    shown.editor->setText(lines.join('\n') + "\nselect * from ");
    QTextCursor end(shown.view().document());
    // With the caret at the end of some 200 lines, its line sits near the bottom of the view and
    // leaves no room for the list below.
    end.movePosition(QTextCursor::End);
    shown.view().setTextCursor(end);
    shown.view().ensureCursorVisible();
    shown.type("s");
    SQLAutocompleteView* popup = shown.view().autocompletePopup();
    ASSERT_TRUE(popup);
    // The popup is a child of the window and not of the editor, so its geometry is in window
    // coordinates. Caret positions are mapped to the window before they are compared with it.
    ASSERT_EQ(popup->parentWidget(), &shown.window);
    EXPECT_TRUE(shown.window.rect().contains(popup->geometry())) << popup->geometry().y() << "+" << popup->height();
    // Above the word, which stays visible under it.
    const QRect caret = shown.view().cursorRect();
    const QPoint caretTop = shown.view().viewport()->mapTo(&shown.window, caret.topLeft());
    EXPECT_LE(popup->geometry().bottom(), caretTop.y());

    // On the first line there is room below: the list opens under the word.
    CompletingEditor top({400, 500});
    top.type("se");
    const QRect wordLine = top.view().cursorRect();
    const QPoint lineBottom = top.view().viewport()->mapTo(&top.window, wordLine.bottomLeft());
    ASSERT_TRUE(top.view().autocompletePopup());
    EXPECT_GT(top.view().autocompletePopup()->y(), lineBottom.y());
}

TEST(SQLCompletionKeysTest, TheListFollowsItsWordWhenTheTextScrolls)
{
    CompletingEditor shown({400, 500});
    QStringList lines(100, QStringLiteral("select 1;"));
    shown.editor->setText("\n\n\n" + lines.join('\n'));
    shown.view().moveCursor(QTextCursor::Start);
    shown.view().moveCursor(QTextCursor::Down);
    shown.view().moveCursor(QTextCursor::Down);
    shown.type("se");
    ASSERT_TRUE(shown.popupShown());
    // Taken before scrolling, as the reference for both the list and the caret.
    const int firstY = shown.view().autocompletePopup()->y(), firstCaretY = shown.view().cursorRect().y();
    QScrollBar* bar = shown.view().verticalScrollBar();
    bar->setValue(bar->value() + 1);
    ASSERT_TRUE(shown.popupShown());
    // The distance is measured at the caret instead of assumed from the font, and the list must
    // have moved by exactly as much.
    const int moved = firstCaretY - shown.view().cursorRect().y();
    EXPECT_GT(moved, 0);
    EXPECT_EQ(shown.view().autocompletePopup()->y(), firstY - moved);

    // This scrolls the third line, which holds the word, out of view above, so the list has
    // nothing left to stand beside and closes.
    bar->setValue(50);
    EXPECT_FALSE(shown.view().isAutocompleteVisible());
    EXPECT_EQ(shown.editor->text().left(4), "\n\nse");
}

TEST(SQLCompletionKeysTest, AnEditorWithoutWordsNeverCompletes)
{
    CompletingEditor shown;
    // Without a data source there is nothing to suggest, so Return has to break the line as in a
    // plain editor.
    shown.editor->setAutocompleteDataSource(nullptr);
    shown.type("sel");
    EXPECT_FALSE(shown.view().isAutocompleteVisible());
    shown.key(Qt::Key_Return);
    EXPECT_EQ(shown.editor->text(), "sel\n");
}

TEST(SQLCompletionKeysTest, FindsTheWordBeforeTheCaret)
{
    struct Case {
        QString text;
        qsizetype caret;
        std::optional<QString> word;
    };
    const QString emoji = QString::fromUtf8("\U0001F600");
    // Carets count UTF-16 units, of which the emoji takes two, so "ab" right after it ends at 4. A
    // dot ends a word: "t.na" gives "na", and "t." gives none. Text behind the caret is ignored,
    // so "select" at 3 gives "sel". A caret at 0 or past the end finds no word.
    const QList<Case> cases = {
        {"select t.na", 11, "na"},
        {"select t.", 9, std::nullopt},
        {"where x_1", 9, "x_1"},
        {"limit 10", 8, std::nullopt},
        {emoji + "ab", emoji.size() + 2, std::nullopt},
        {emoji + " ab", emoji.size() + 3, "ab"},
        {"select", 0, std::nullopt},
        {"select", 10, std::nullopt},
        {"select", 3, "sel"},
        {QString::fromUtf8("caf\u00e9"), 4, QString::fromUtf8("caf\u00e9")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.text + " @" + QString::number(c.caret)));
        const std::optional<SQLTextView::Word> word = SQLTextView::currentWord(c.text, c.caret);
        EXPECT_EQ(word ? std::optional<QString>(word->text) : std::nullopt, c.word);
        if (word) {
            // A word found must end exactly at the caret: "na" in "select t.na" starts at 9, and 9
            // + 2 is 11.
            EXPECT_EQ(word->start + word->text.size(), c.caret);
        }
    }
}
