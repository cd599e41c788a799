/*
 * Wraps the text view in a widget whose setters skip values already in place, and decides when the
 * editor takes the keyboard focus. Text, theme and font calls are compared with the view's current
 * state first and then passed on. Edits come back as the view's textEdited signal, which is sent
 * on as textChanged.
 */
#include "views/query/SQLCodeEditor.h"

#include "views/query/SQLTextView.h"

#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace vorn {

SQLCodeEditor::SQLCodeEditor(AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_textView(new SQLTextView(settings, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_textView);
    setFocusProxy(m_textView);
    connect(m_textView, &SQLTextView::textEdited, this, &SQLCodeEditor::textChanged);
}

QString SQLCodeEditor::text() const
{
    return m_textView->toPlainText();
}

void SQLCodeEditor::setText(const QString& text)
{
    if (text != m_textView->toPlainText())
        m_textView->setCallerText(text);
}

void SQLCodeEditor::replaceText(const QString& text)
{
    // Equal text is skipped, so a reformat that changes nothing adds no undo step and sends no
    // signal.
    if (text != m_textView->toPlainText())
        m_textView->replaceWholeText(text);
}

void SQLCodeEditor::setTheme(const SQLEditorTheme& theme)
{
    if (theme != m_textView->theme())
        m_textView->updateTheme(theme);
}

void SQLCodeEditor::setEditorFont(const QFont& font)
{
    if (font != m_textView->font())
        m_textView->setEditorFont(font);
}

void SQLCodeEditor::setAutocompleteDataSource(AutocompleteDataSource* dataSource)
{
    m_textView->setAutocompleteDataSource(dataSource);
}

void SQLCodeEditor::setEditable(bool editable)
{
    m_textView->setReadOnly(!editable);
    // Read-only text can still be selected with the mouse and the keys, and copied.
    m_textView->setTextInteractionFlags(editable ? Qt::TextEditorInteraction
                                                 : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void SQLCodeEditor::setWrapsText(bool wraps)
{
    m_textView->setLineWrapMode(wraps ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void SQLCodeEditor::setTakesFocusWhenShown(bool takesFocus)
{
    m_takesFocusWhenShown = takesFocus;
}

void SQLCodeEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window coming back from minimised restores its own focus.
    if (event->spontaneous())
        return;
    if (!m_shownBefore) {
        m_shownBefore = true;
        // A zero timer waits until the event loop runs again, after the show has been dealt with.
        // The timer is bound to this object, so it does nothing once the editor is destroyed.
        QTimer::singleShot(0, this, &SQLCodeEditor::focusIfVisible);
    } else if (m_takesFocusWhenShown) {
        QTimer::singleShot(refocusDelayMilliseconds, this, &SQLCodeEditor::focusIfVisible);
    }
}

void SQLCodeEditor::focusIfVisible()
{
    // The editor may have been hidden again between the timer's start and its end.
    if (isVisible())
        m_textView->setFocus(Qt::OtherFocusReason);
}

void SQLCodeEditor::takeFocusIfShown()
{
    // Stricter than focusIfVisible: it also leaves the focus alone while another window is active.
    if (isVisible() && window()->isActiveWindow())
        m_textView->setFocus(Qt::OtherFocusReason);
}

}  // namespace vorn
