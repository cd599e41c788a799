/*
 * Edits SQL text and runs the completion list on top of it. Each edit by the user reaches
 * onTextChanged, which reports it and then looks up the word before the caret; matches open or
 * refresh the list, and no match closes it. While the list is open, some keys are diverted to it
 * and an event filter on the application watches mouse presses. All ways of closing go through
 * closeAutocomplete, which resets the shared state. Two flags separate programmatic changes:
 * m_callerChange silences everything, m_completionHeld only the completion.
 */
#include "views/query/SQLTextView.h"

#include "views/query/AutocompleteDataSource.h"
#include "views/query/LineNumberRulerView.h"
#include "views/query/SQLAutocompleteView.h"
#include "views/query/SQLSyntaxHighlighter.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>

namespace vorn {

namespace {

constexpr int tabWidth = 4;

bool isWordCharacter(QChar character)
{
    // Marks count too, so a letter followed by a combining accent does not split the word.
    return character == u'_' || character.isLetterOrNumber() || character.isMark();
}

}  // namespace

SQLTextView::SQLTextView(AppSettings& settings, QWidget* parent)
    : QPlainTextEdit(parent), m_controller(settings)
{
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(NoWrap);
    setTabChangesFocus(false);
    document()->setDocumentMargin(horizontalInset);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(13);
    font.setWeight(QFont::Normal);
    setFont(font);

    m_ruler = new LineNumberRulerView(*this);
    // The document's own margin gives the text 4 pixels on each side; the
    // viewport starts a little lower still, for 12 above the first line.
    setViewportMargins(LineNumberRulerView::thickness, topInset - horizontalInset, 0, 0);
    updateTheme(m_theme);

    connect(this, &QPlainTextEdit::textChanged, this, &SQLTextView::onTextChanged);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &SQLTextView::onCursorMoved);
    connect(this, &QPlainTextEdit::updateRequest, m_ruler, [this] { m_ruler->update(); });
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, &SQLTextView::followScrolledWord);
}

SQLTextView::~SQLTextView() = default;

void SQLTextView::updateTheme(const SQLEditorTheme& theme)
{
    m_theme = theme;
    QPalette colours = palette();
    colours.setColor(QPalette::Base, theme.background);
    // Qt draws the caret in the text colour.
    colours.setColor(QPalette::Text, theme.text);
    setPalette(colours);
    replaceHighlighter();
}

void SQLTextView::setEditorFont(const QFont& font)
{
    setFont(font);
    replaceHighlighter();
    m_ruler->update();
}

void SQLTextView::replaceHighlighter()
{
    // The old highlighter goes first so that two never colour the same document. The constructor
    // already comes through here by way of updateTheme, so the pointer has to start as null.
    delete m_highlighter;
    m_highlighter = new SQLSyntaxHighlighter(m_theme, document());
}

void SQLTextView::setCallerText(const QString& text)
{
    closeAutocomplete();
    // setPlainText puts the caret at the start and clears the undo history, so the caret is saved
    // here and put back afterwards.
    const int caret = textCursor().position();
    m_callerChange = true;
    setPlainText(text);
    m_callerChange = false;
    QTextCursor cursor(document());
    // characterCount includes the final paragraph separator, so the last valid position is one
    // less. With "abc" the count is 4, and an old caret at 10 lands at 3.
    cursor.setPosition(std::min(caret, document()->characterCount() - 1));
    setTextCursor(cursor);
}

void SQLTextView::replaceWholeText(const QString& text)
{
    closeAutocomplete();
    const int caret = textCursor().position();
    QTextCursor cursor(document());
    // Holds back completion only: textEdited is still sent, so the owner learns of the new text.
    m_completionHeld = true;
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
    m_completionHeld = false;
    cursor.setPosition(std::min(caret, document()->characterCount() - 1));
    setTextCursor(cursor);
}

void SQLTextView::setAutocompleteDataSource(AutocompleteDataSource* dataSource)
{
    if (m_dataSource == dataSource)
        return;
    m_dataSource = dataSource;
    if (!dataSource)
        closeAutocomplete();
}

// Walks down from the first block in view until one starts below the viewport. A wrapped block
// gives one entry, placed at its first line, so its number appears once.
QList<SQLTextView::VisibleLine> SQLTextView::visibleLines() const
{
    QList<VisibleLine> lines;
    QTextBlock block = firstVisibleBlock();
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    const qreal bottom = viewport()->height();
    while (block.isValid() && top <= bottom) {
        const qreal height = blockBoundingRect(block).height();
        if (block.isVisible() && top + height >= 0) {
            const QTextLayout* layout = block.layout();
            const qreal firstLine = layout->lineCount() > 0 ? layout->lineAt(0).y() : 0;
            lines.append({block.blockNumber(), top + layout->position().y() + firstLine});
        }
        top += height;
        block = block.next();
    }
    return lines;
}

// Looks backwards only. In "SELECT us" with the caret at 9 it stops at the space and returns "us"
// from 7; with the caret in the middle of a word, the part after it is ignored. There is no word
// when the run starts with a digit, as in "2ab", or contains a surrogate.
std::optional<SQLTextView::Word> SQLTextView::currentWord(QStringView text, qsizetype caret)
{
    if (caret < 1 || caret > text.size())
        return std::nullopt;
    qsizetype start = caret;
    while (start > 0) {
        const QChar before = text[start - 1];
        if (before.isSurrogate())
            return std::nullopt;
        if (!isWordCharacter(before))
            break;
        --start;
    }
    if (start == caret || text[start].isNumber())
        return std::nullopt;
    return Word{text.sliced(start, caret - start).toString(), start};
}

std::optional<SQLTextView::Word> SQLTextView::getCurrentWord() const
{
    const QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    std::optional<Word> word = currentWord(block.text(), cursor.position() - block.position());
    // The search ran within one block, so the start is shifted to a document position: 5 in a
    // block that begins at 20 becomes 25.
    if (word)
        word->start += block.position();
    return word;
}

void SQLTextView::onTextChanged()
{
    if (m_callerChange)
        return;
    emit textEdited();
    if (!m_completionHeld)
        triggerAutocomplete();
}

void SQLTextView::onCursorMoved()
{
    m_ruler->update();
    // Typing moves the caret too, but it also changes the revision, and onTextChanged then decides
    // about the list. Only a move without an edit closes it here.
    if (m_autocompleteVisible && document()->revision() == m_popupRevision && textCursor().position() != m_popupCaret)
        closeAutocomplete();
}

void SQLTextView::triggerAutocomplete()
{
    if (!m_dataSource)
        return;
    const std::optional<Word> word = getCurrentWord();
    QList<AutocompleteSuggestion> suggestions = word ? m_dataSource->getSuggestions(word->text) : QList<AutocompleteSuggestion>();
    if (suggestions.isEmpty()) {
        closeAutocomplete();
        return;
    }
    m_suggestions = std::move(suggestions);
    m_selectedIndex = 0;
    showAutocomplete();
}

QRect SQLTextView::wordRect(const Word& word) const
{
    QTextCursor cursor(document());
    cursor.setPosition(int(word.start));
    const QRect start = cursorRect(cursor);
    cursor.setPosition(int(word.start + word.text.size()));
    const QRect end = cursorRect(cursor);
    return QRect(start.topLeft(), QPoint(end.right(), start.bottom()));
}

void SQLTextView::followScrolledWord()
{
    if (!m_autocompleteVisible)
        return;
    const std::optional<Word> word = getCurrentWord();
    // Showing again moves the list along with its word and keeps the selected row; once the word
    // has left the viewport, the list closes.
    if (word && viewport()->rect().intersects(wordRect(*word)))
        showAutocomplete();
    else
        closeAutocomplete();
}

void SQLTextView::showAutocomplete()
{
    const std::optional<Word> word = getCurrentWord();
    if (m_suggestions.isEmpty() || !word)
        return;
    const QRect wordRect = this->wordRect(*word);

    m_autocompleteVisible = true;
    // Caret and revision are noted so that onCursorMoved can tell a plain caret move from an edit.
    m_popupCaret = textCursor().position();
    m_popupRevision = document()->revision();
    // The callback is handed to the controller, and the guarded pointer makes it harmless if it
    // runs after this editor is gone.
    const QPointer<SQLTextView> self(this);
    m_controller.show(m_suggestions, wordRect, viewport(), m_selectedIndex,
                      [self](const AutocompleteSuggestion& suggestion) {
                          if (self)
                              self->selectSuggestion(suggestion);
                      });
    // Repeated calls while the list is open are fine: Qt keeps one entry per filter object, so the
    // single removal in closeAutocomplete is enough.
    qApp->installEventFilter(this);
}

void SQLTextView::closeAutocomplete()
{
    if (m_autocompleteVisible)
        qApp->removeEventFilter(this);
    m_controller.dismiss();
    m_autocompleteVisible = false;
    m_suggestions.clear();
    m_selectedIndex = 0;
}

void SQLTextView::moveAutocompleteSelection(int offset)
{
    const int count = int(m_suggestions.size());
    if (count == 0)
        return;
    // Wraps at both ends. With three suggestions, up from row 0 gives -1, and the added count
    // turns that into 2; down from row 2 gives 0.
    m_selectedIndex = ((m_selectedIndex + offset) % count + count) % count;
    m_controller.updateSelection(m_selectedIndex);
}

void SQLTextView::selectSuggestion(const AutocompleteSuggestion& suggestion)
{
    const std::optional<Word> word = getCurrentWord();
    if (!word)
        return;
    // Copied before closing, because the suggestion may be an element of m_suggestions, which
    // closeAutocomplete clears. The trailing space also ends the word, so the lookup after this
    // edit finds none and the list stays closed.
    const QString inserted = suggestion.text + QLatin1Char(' ');
    closeAutocomplete();
    QTextCursor cursor = textCursor();
    // Removing the typed part and inserting the suggestion make one undo step.
    cursor.beginEditBlock();
    cursor.setPosition(int(word->start));
    cursor.setPosition(int(word->start + word->text.size()), QTextCursor::KeepAnchor);
    cursor.insertText(inserted);
    cursor.endEditBlock();
    setTextCursor(cursor);
}

bool SQLTextView::acceptSelectedSuggestion()
{
    if (m_selectedIndex >= m_suggestions.size())
        return false;
    selectSuggestion(m_suggestions[m_selectedIndex]);
    return true;
}

// Asked by both event and keyPressEvent, so the keys withheld from shortcuts are the same ones the
// list handles. Modifiers are not looked at: Ctrl+Return counts as Return while the list is open.
bool SQLTextView::takesCompletionKey(const QKeyEvent& event) const
{
    if (!m_autocompleteVisible)
        return false;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_Tab:
        return true;
    default:
        return false;
    }
}

bool SQLTextView::event(QEvent* event)
{
    // Window shortcuts on these keys must not steal them while the list is open.
    if (event->type() == QEvent::ShortcutOverride && takesCompletionKey(*static_cast<QKeyEvent*>(event))) {
        // An accepted override makes Qt deliver the key as an ordinary key press, which
        // keyPressEvent then handles.
        event->accept();
        return true;
    }
    return QPlainTextEdit::event(event);
}

void SQLTextView::keyPressEvent(QKeyEvent* event)
{
    if (takesCompletionKey(*event)) {
        switch (event->key()) {
        case Qt::Key_Escape:
            closeAutocomplete();
            break;
        case Qt::Key_Down:
            moveAutocompleteSelection(1);
            break;
        case Qt::Key_Up:
            moveAutocompleteSelection(-1);
            break;
        case Qt::Key_Tab:
            if (!acceptSelectedSuggestion())
                insertPlainText(QString(tabWidth, u' '));
            break;
        default:  // Return and Enter never break the line while the list is open
            acceptSelectedSuggestion();
            break;
        }
        event->accept();
        return;
    }
    // Tab inserts four spaces instead of a tab character. Ctrl+Tab, and Tab in read-only text, go
    // on to the base class.
    if (event->key() == Qt::Key_Tab && !isReadOnly() && !(event->modifiers() & Qt::ControlModifier)) {
        insertPlainText(QString(tabWidth, u' '));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool SQLTextView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && m_autocompleteVisible) {
        SQLAutocompleteView* popup = m_controller.popup();
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!popup || !widget || (widget != popup && !popup->isAncestorOf(widget)))
            closeAutocomplete();
    }
    // The press is only observed, not consumed, so it goes on to its target.
    return QPlainTextEdit::eventFilter(watched, event);
}

void SQLTextView::focusOutEvent(QFocusEvent* event)
{
    closeAutocomplete();
    QPlainTextEdit::focusOutEvent(event);
}

void SQLTextView::hideEvent(QHideEvent* event)
{
    // Also takes the filter off the application, which would otherwise go on seeing events for a
    // hidden editor.
    closeAutocomplete();
    QPlainTextEdit::hideEvent(event);
}

void SQLTextView::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    // The ruler sits in the left margin outside the viewport, where no layout places it, so it is
    // fitted by hand at each resize.
    m_ruler->setGeometry(area.left(), area.top(), LineNumberRulerView::thickness, area.height());
}

}  // namespace vorn
