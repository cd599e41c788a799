#include "views/filter/HighlightedFilterTextField.h"

#include "views/filter/FilterHighlighter.h"
#include "models/AppSettings.h"

#include <QFontDatabase>
#include <QKeyEvent>

namespace vorn {

namespace {

QColor namedColour(QStringView name)
{
    for (const AppSettings::NamedColor& entry : AppSettings::availableColors()) {
        if (entry.name == name)
            return entry.color;
    }
    Q_UNREACHABLE();
}

QFont fieldFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    return font;
}

}  // namespace

HighlightedFilterTextField::HighlightedFilterTextField(QWidget* parent)
    : QPlainTextEdit(parent)
    , m_highlighter(new FilterHighlighter(document()))
{
    setFont(fieldFont());
    setLineWrapMode(NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(NoFrame);
    setBackgroundVisible(false);
    QPalette transparentBase = palette();
    transparentBase.setColor(QPalette::Base, Qt::transparent);
    setPalette(transparentBase);
    document()->setDocumentMargin(0);
    setViewportMargins(0, 2, 0, 0);
    setFixedHeight(20);
    connect(this, &QPlainTextEdit::textChanged, this, &HighlightedFilterTextField::onContentsChanged);
}

QString HighlightedFilterTextField::text() const
{
    return FilterHighlighter::textOf(*document());
}

void HighlightedFilterTextField::setText(const QString& text)
{
    if (text == m_lastText)
        return;
    m_settingText = true;
    // Through a cursor, so that Undo can bring back the text it replaced.
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    m_settingText = false;
    m_lastText = text;
    moveCursor(QTextCursor::End);
}

void HighlightedFilterTextField::setColumnNames(const QStringList& names)
{
    m_highlighter->setColumnNames(names);
}

void HighlightedFilterTextField::setWhereKeywords(const QStringList& keywords)
{
    m_highlighter->setWhereKeywords(keywords);
}

QColor HighlightedFilterTextField::stringColour()
{
    return namedColour(u"green");
}

QColor HighlightedFilterTextField::numberColour()
{
    return namedColour(u"orange");
}

QColor HighlightedFilterTextField::columnColour()
{
    return namedColour(u"blue");
}

QColor HighlightedFilterTextField::keywordColour()
{
    return namedColour(u"purple");
}

bool HighlightedFilterTextField::isRoutedKey(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

bool HighlightedFilterTextField::event(QEvent* event)
{
    // The routed keys belong to the field while it has the focus, whatever
    // shortcuts the window holds.
    if (event->type() == QEvent::ShortcutOverride && isRoutedKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QPlainTextEdit::event(event);
}

void HighlightedFilterTextField::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
        emit submitted();
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (m_tabHandler && m_tabHandler())
            return;
        break;
    case Qt::Key_Escape:
        emit escapePressed();
        return;
    case Qt::Key_Down:
        emit downPressed();
        return;
    case Qt::Key_Up:
        emit upPressed();
        return;
    default:
        break;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void HighlightedFilterTextField::onContentsChanged()
{
    const QString current = text();
    if (current == m_lastText)
        return;
    m_lastText = current;
    // Colours on one line can depend on the others (a string may span them).
    if (document()->blockCount() > 1)
        m_highlighter->rehighlight();
    if (!m_settingText)
        emit textEdited(current);
}

}  // namespace vorn
