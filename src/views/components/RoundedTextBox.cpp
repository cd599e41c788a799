/*
 * Wraps a frameless, transparent QTextEdit in a widget that paints the rounded background. Text
 * goes in through setPlainText(); fitHeight() then measures it in a separate document and fixes
 * the editor's height. It measures the text present at that moment, so call it again after the
 * text or the box width changes.
 */
#include "views/components/RoundedTextBox.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vorn {

namespace {
QFont monospacedFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(13);
    font.setWeight(QFont::Normal);
    return font;
}
}  // namespace

RoundedTextBox::RoundedTextBox(int cornerRadius, int padding, QWidget* parent)
    : QWidget(parent), m_cornerRadius(cornerRadius), m_padding(padding), m_text(new QTextEdit(this))
{
    m_text->setReadOnly(true);
    m_text->setUndoRedoEnabled(false);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setAcceptRichText(false);
    m_text->setFont(monospacedFont());
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setLineWrapMode(QTextEdit::WidgetWidth);
    // Breaks between words where possible and inside a long word otherwise, so nothing runs past
    // the edge while the horizontal scroll bar is off.
    m_text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The layout's margins already provide the padding, and a document margin would add to it.
    m_text->document()->setDocumentMargin(0);
    // The box paints the background, with its rounded corners.
    QPalette colours = m_text->palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    m_text->setPalette(colours);
    m_text->viewport()->setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(m_text);
}

void RoundedTextBox::setPlainText(const QString& text)
{
    m_text->setPlainText(text);
}

void RoundedTextBox::fitHeight(int boxWidth, int minimum, int maximum)
{
    // Padding is taken off both sides: a box 400 wide with padding 10 leaves 380 for the text.
    const int height = textHeight(boxWidth - 2 * m_padding);
    // std::clamp needs minimum to be no greater than maximum. With limits 40 and 200, a text 260
    // high gets 200 and scrolls.
    m_text->setFixedHeight(std::clamp(height, minimum, maximum));
}

int RoundedTextBox::textHeight(int textWidth) const
{
    // A scratch document can be laid out at any width without disturbing the visible one. It needs
    // the same font, wrap option and margin, or its height would not match.
    QTextDocument measure;
    measure.setDefaultFont(m_text->font());
    measure.setDefaultTextOption(m_text->document()->defaultTextOption());
    measure.setDocumentMargin(m_text->document()->documentMargin());
    measure.setPlainText(m_text->toPlainText());
    measure.setTextWidth(textWidth);
    // Rounding up keeps a fraction of a pixel from causing a scroll bar.
    return int(std::ceil(measure.size().height()));
}

void RoundedTextBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    painter.fillPath(shape, palette().color(QPalette::Base));
}

}  // namespace vorn
