/*
 * Paints the line numbers beside the SQL editor. It stores no line data: every paint asks the text
 * view for its visible lines, visibleLabels turns them into numbered rectangles in the ruler's
 * coordinates, and paintEvent draws them with the cursor's line emphasized.
 */
#include "views/query/LineNumberRulerView.h"

#include "views/query/SQLTextView.h"
#include "views/query/SecondaryTextColor.h"

#include <QFontInfo>
#include <QPainter>
#include <QTextBlock>

namespace vorn {

namespace {
constexpr int rightMargin = 8;
}

LineNumberRulerView::LineNumberRulerView(SQLTextView& textView)
    : QWidget(&textView), m_textView(textView)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

int LineNumberRulerView::currentLineNumber() const
{
    // Qt counts blocks from 0, the ruler from 1.
    return m_textView.textCursor().blockNumber() + 1;
}

// An empty document gets no band, though its number is still drawn in the full text color.
bool LineNumberRulerView::showsBand() const
{
    return !m_textView.document()->isEmpty();
}

QFont LineNumberRulerView::numberFont() const
{
    QFont font = m_textView.font();
    // QFontInfo gives the pixel size in use even for a font set in points, where
    // QFont::pixelSize() is -1. A 13 pixel font gives 11; the max keeps tiny fonts valid.
    font.setPixelSize(std::max(1, qRound(QFontInfo(m_textView.font()).pixelSize() * 0.85)));
    return font;
}

QList<LineNumberRulerView::Label> LineNumberRulerView::visibleLabels() const
{
    const int current = currentLineNumber();
    // Measured with the editor's font, not the smaller number font, so that a band is as high as a
    // line of text.
    const qreal lineHeight = QFontMetricsF(m_textView.font()).lineSpacing();
    // Both positions are relative to the text view. With the viewport at 10 and the ruler at 0, a
    // line at 32 in the viewport lies at 42 here.
    const int top = m_textView.viewport()->geometry().top() - geometry().top();
    QList<Label> labels;
    for (const SQLTextView::VisibleLine& line : m_textView.visibleLines()) {
        const int number = line.blockNumber + 1;
        labels.append({number, QRectF(0, top + line.top, thickness - 1, lineHeight), number == current});
    }
    return labels;
}

void LineNumberRulerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor text = palette().color(QPalette::WindowText);
    const QColor dimmed = secondaryTextColor(text, palette().color(QPalette::Window));

    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    // The half pixel centers the 1 pixel pen on the last column: at a width of 40 it covers 39 to
    // 40. The label rectangles end one pixel short of the ruler's thickness to leave that column
    // free.
    painter.drawLine(QPointF(width() - 0.5, 0), QPointF(width() - 0.5, height()));

    QColor band = text;
    band.setAlphaF(0.08f);
    const bool withBand = showsBand();
    painter.setFont(numberFont());
    const QFontMetricsF metrics(painter.font());
    for (const Label& label : visibleLabels()) {
        // The band is filled before the number is drawn, or it would tint the digits.
        if (label.active && withBand)
            painter.fillRect(label.line, band);
        painter.setPen(label.active ? text : dimmed);
        const QString number = QString::number(label.number);
        const QRectF area(0, label.line.top(), thickness - rightMargin, label.line.height());
        painter.drawText(area, Qt::AlignRight | Qt::AlignVCenter, number);
    }
}

}  // namespace vorn
