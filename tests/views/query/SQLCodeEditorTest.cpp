/*
 * Exercises the query editor and its line number ruler through simulated keys, the clipboard,
 * context menu actions and direct calls. Each test builds its own shown editor, drives it as a
 * user or as calling code would, and then compares the text, caret, undo state, highlighter or
 * ruler labels. A recurring concern is the difference between a change by the user, which is
 * signalled and can be undone, and text set by the caller, which is not reported back.
 */
#include "support/TestEnvironment.h"
#include "models/AppSettings.h"
#include "views/query/LineNumberRulerView.h"
#include "views/query/SQLCodeEditor.h"
#include "views/query/SQLSyntaxHighlighter.h"
#include "views/query/SQLTextView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace vorn;

namespace {

// An editor shown in a window of its own, as the user meets it.
struct ShownEditor {
    explicit ShownEditor(QSize size = {500, 300})
    {
        window.resize(size);
        editor = new SQLCodeEditor(AppSettings::shared(), &window);
        // No layout manages the editor, so its geometry is set by hand. A test that resizes the
        // window has to set it again.
        editor->setGeometry(window.rect());
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    SQLTextView& view() const { return editor->textView(); }
    // Sets the anchor first and then moves the caret with KeepAnchor, which selects what lies
    // between. Position 8 with anchor 7 in "select x" selects the "x"; without an anchor both ends
    // fall on the same position and nothing is selected.
    void placeCaret(int position, int anchor = -1) const
    {
        QTextCursor cursor(view().document());
        cursor.setPosition(anchor < 0 ? position : anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        view().setTextCursor(cursor);
    }
    QList<LineNumberRulerView::Label> labels() const { return view().ruler().visibleLabels(); }

    QWidget window;
    SQLCodeEditor* editor;
};

// Finds the action by its object name, which does not change with the language of the menu. A
// missing action records a failure and returns false, so the calling test runs on.
bool actionEnabled(QWidget& view, QMenu& menu, const char* name)
{
    for (QAction* action : menu.actions()) {
        if (action->objectName() == QLatin1String(name))
            return action->isEnabled();
    }
    ADD_FAILURE() << "no action " << name << " in " << view.metaObject()->className() << "'s menu";
    return false;
}

struct UndoState {
    bool undo;
    bool redo;
    bool operator==(const UndoState&) const = default;
};

// What the editor's context menu offers.
UndoState contextMenuUndoState(SQLTextView& view)
{
    // The caller owns the menu Qt creates here. A new one is built for every query, so the flags
    // reflect the document as it is now.
    std::unique_ptr<QMenu> menu(view.createStandardContextMenu());
    return {actionEnabled(view, *menu, "edit-undo"), actionEnabled(view, *menu, "edit-redo")};
}

}  // namespace

TEST(SQLCodeEditorTest, TabAndCallerTextKeepTheCaretInRange)
{
    struct Case {
        const char* name;
        QString text;
        int caret;
        int anchor;  // -1: no selection
        std::function<void(ShownEditor&)> act;
        QString expectedText;
        int expectedCaret;
    };
    const auto tab = [](ShownEditor& shown) { QTest::keyClick(&shown.view(), Qt::Key_Tab); };
    // Tab adds four blanks at the caret: 1 becomes 5 in the first case. In the second the "x" goes
    // first, leaving 7 characters, and 7 + 4 gives 11. A caret at 20 does not fit into "select 1"
    // and is drawn back to its length, 8.
    const QList<Case> cases = {
        {"Tab inserts four blanks", "ab", 1, -1, tab, "a    b", 5},
        {"Tab replaces the selection", "select x", 8, 7, tab, "select     ", 11},
        {"a shorter caller text puts the caret at its end", "select * from orders", 20, -1,
         [](ShownEditor& shown) { shown.editor->setText("select 1"); }, "select 1", 8},
        {"a longer caller text keeps the caret", "select", 3, -1,
         [](ShownEditor& shown) { shown.editor->setText("select * from orders"); }, "select * from orders", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownEditor shown;
        shown.editor->setText(c.text);
        shown.placeCaret(c.caret, c.anchor);
        c.act(shown);
        EXPECT_EQ(shown.editor->text(), c.expectedText);
        EXPECT_EQ(shown.view().textCursor().position(), c.expectedCaret);
        EXPECT_FALSE(shown.view().textCursor().hasSelection());
    }
}

TEST(SQLCodeEditorTest, SignalsEachKeystrokeOnceAndNeverEchoesTheCallersText)
{
    ShownEditor shown;
    QStringList changes;
    // Stores the text as it stands when the signal arrives, so the list shows both how often and
    // at what moment the editor reports a change.
    QObject::connect(shown.editor, &SQLCodeEditor::textChanged, [&] { changes.append(shown.editor->text()); });
    QTest::keyClicks(&shown.view(), "sel");
    QTest::keyClick(&shown.view(), Qt::Key_Backspace);
    EXPECT_EQ(changes, QStringList({"s", "se", "sel", "se"}));

    // A caller storing each change and writing it back leaves the editor
    // alone: the caret and the undo history stay.
    shown.placeCaret(1);
    // The same text again must be a no-op. Loading it afresh with setPlainText() would move the
    // caret to the start and drop the undo history, which the next two checks would reveal.
    shown.editor->setText("se");
    EXPECT_EQ(shown.view().textCursor().position(), 1);
    EXPECT_TRUE(shown.view().document()->isUndoAvailable());

    // The caller's own text is not reported back to it.
    shown.editor->setText("select 1");
    EXPECT_EQ(changes.size(), 4);
    EXPECT_EQ(shown.editor->text(), "select 1");
}

TEST(SQLCodeEditorTest, UndoAndRedoAreOfferedExactlyWhenPossible)
{
    ShownEditor shown;
    SQLTextView& view = shown.view();
    EXPECT_EQ(contextMenuUndoState(view), (UndoState{false, false}));
    QTest::keyClicks(&view, "select 1");
    EXPECT_EQ(contextMenuUndoState(view), (UndoState{true, false}));

    // Colouring adds no steps: the same typing in a bare editor has as many.
    QPlainTextEdit bare;
    QTest::keyClicks(&bare, "select 1");
    // How many steps Qt makes of a run of keystrokes is its own matter, so the count is compared
    // with a plain editor's instead of a fixed number.
    EXPECT_EQ(view.document()->availableUndoSteps(), bare.document()->availableUndoSteps());

    std::unique_ptr<QMenu> menu(view.createStandardContextMenu());
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-undo"))
            action->trigger();
    }
    // One undo may take back all of the typing or a part of it, so this asks only that something
    // went. The loop below then undoes whatever is left.
    EXPECT_NE(view.toPlainText(), "select 1");
    EXPECT_TRUE(contextMenuUndoState(view).redo);
    while (view.document()->isUndoAvailable())
        view.undo();
    EXPECT_EQ(view.toPlainText(), "");
    EXPECT_EQ(contextMenuUndoState(view), (UndoState{false, true}));
}

TEST(SQLCodeEditorTest, AWholeReplacementIsOneUndoStep)
{
    ShownEditor shown;
    QTest::keyClicks(&shown.view(), "select   1 from t");
    // Created after the typing, so the spy counts only the signals of the replacement.
    QSignalSpy changes(shown.editor, &SQLCodeEditor::textChanged);
    shown.editor->replaceText("SELECT 1\nFROM t");
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(shown.view().textCursor().position(), shown.editor->text().size());
    // A single undo has to restore the typed text in full. Were removal and insertion separate
    // steps, it would stop at an empty text.
    QTest::keyClick(&shown.view(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shown.editor->text(), "select   1 from t");
}

TEST(SQLCodeEditorTest, ReadOnlyRefusesTypingButSelectsAndCopies)
{
    ShownEditor shown;
    shown.editor->setEditable(false);
    // Read-only mode stops the keys but not the caller, who can still set the text.
    shown.editor->setText("DELETE FROM t;");
    QTest::keyClicks(&shown.view(), "x");
    QTest::keyClick(&shown.view(), Qt::Key_Tab);
    QTest::keyClick(&shown.view(), Qt::Key_Return);
    EXPECT_EQ(shown.editor->text(), "DELETE FROM t;");

    // Emptied first, so that text left by an earlier copy cannot satisfy the check below.
    QApplication::clipboard()->clear();
    QTest::keyClick(&shown.view(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(shown.view().textCursor().selectedText(), "DELETE FROM t;");
    QTest::keyClick(&shown.view(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "DELETE FROM t;");
}

TEST(SQLCodeEditorTest, PastedCarriageReturnLineFeedsAreLines)
{
    ShownEditor shown;
    QApplication::clipboard()->setText("select 1\r\nfrom t\r\nwhere x");
    QTest::keyClick(&shown.view(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(shown.editor->text(), "select 1\nfrom t\nwhere x");
    const QList<LineNumberRulerView::Label> labels = shown.labels();
    ASSERT_EQ(labels.size(), 3);
    EXPECT_EQ(labels.last().number, 3);
    EXPECT_TRUE(labels.last().active);
}

TEST(SQLCodeEditorTest, ANewThemeOrFontMakesANewHighlighter)
{
    ShownEditor shown;
    shown.editor->setText("select 1");
    // A QPointer turns null when its object is deleted. This proves that the old highlighter is
    // gone, which comparing addresses would not, as a new object may reuse the old address.
    const QPointer<SQLSyntaxHighlighter> first = shown.view().highlighter();
    shown.editor->setTheme(SQLEditorTheme::light());
    const QPointer<SQLSyntaxHighlighter> second = shown.view().highlighter();
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(second->theme(), SQLEditorTheme::light());
    EXPECT_EQ(shown.view().palette().color(QPalette::Text), SQLEditorTheme::light().text);

    QFont font = shown.view().font();
    font.setPixelSize(20);
    shown.editor->setEditorFont(font);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(shown.view().font().pixelSize(), 20);
    // The new font also replaces the highlighter, and the replacement must keep the light theme
    // set earlier.
    EXPECT_EQ(shown.view().highlighter()->theme(), SQLEditorTheme::light());
}

TEST(LineNumberRulerViewTest, NumbersTheLinesInView)
{
    ShownEditor shown;
    // An empty text: "1", strong, without the band.
    ASSERT_EQ(shown.labels().size(), 1);
    EXPECT_EQ(shown.labels()[0].number, 1);
    EXPECT_TRUE(shown.labels()[0].active);
    EXPECT_FALSE(shown.view().ruler().showsBand());

    shown.editor->setText("select\n*\nfrom\nt");
    shown.placeCaret(10);  // on "from"
    EXPECT_TRUE(shown.view().ruler().showsBand());
    QList<int> active;
    for (const LineNumberRulerView::Label& label : shown.labels()) {
        if (label.active)
            active.append(label.number);
    }
    EXPECT_EQ(active, QList<int>{3});
    EXPECT_EQ(shown.view().ruler().currentLineNumber(), 3);

    // A closing line feed opens one more line, where the caret then is.
    shown.editor->setText("select\nfrom t\n");
    // The text has 6 + 1 + 6 + 1 = 14 characters, so 14 is its end, on the empty third line.
    shown.placeCaret(14);
    ASSERT_EQ(shown.labels().size(), 3);
    EXPECT_TRUE(shown.labels()[2].active);
    // Each number sits on its own line, one line height apart, in the ruler.
    const qreal lineHeight = QFontMetricsF(shown.view().font()).lineSpacing();
    EXPECT_NEAR(shown.labels()[1].line.top() - shown.labels()[0].line.top(), lineHeight, 1);
    EXPECT_EQ(shown.labels()[0].line.width(), LineNumberRulerView::thickness - 1);
    QTextCursor second(shown.view().document()->findBlockByNumber(1));
    // The caret rectangle is in viewport coordinates and the labels are in the ruler's, so the
    // point goes through global coordinates to be comparable.
    const QPoint secondLine =
        shown.view().ruler().mapFromGlobal(shown.view().viewport()->mapToGlobal(shown.view().cursorRect(second).topLeft()));
    EXPECT_NEAR(shown.labels()[1].line.top(), secondLine.y(), 1);
}

TEST(LineNumberRulerViewTest, FollowsScrollingAndResizing)
{
    ShownEditor shown({500, 200});
    QStringList lines;
    for (int i = 1; i <= 1000; ++i)
        lines.append(QStringLiteral("select %1;").arg(i));
    shown.editor->setText(lines.join('\n'));
    const qsizetype shownLines = shown.labels().size();
    EXPECT_GT(shownLines, 3);
    // Far below the 1000 lines of the text: labels are made for the lines in view, not for the
    // whole document.
    EXPECT_LT(shownLines, 20);
    EXPECT_EQ(shown.labels().first().number, 1);

    shown.view().verticalScrollBar()->setValue(500);
    QApplication::processEvents();
    EXPECT_EQ(shown.labels().first().number, 501);
    EXPECT_LT(shown.labels().size(), 20);

    shown.window.resize(500, 400);
    shown.editor->setGeometry(shown.window.rect());
    QApplication::processEvents();
    EXPECT_GT(shown.labels().size(), shownLines + 5);
    EXPECT_EQ(shown.view().ruler().height(), shown.view().contentsRect().height());
    // The last line may be cut off at the bottom, so only its top has to lie within the ruler.
    EXPECT_LE(shown.labels().last().line.top(), shown.view().ruler().height());
}
