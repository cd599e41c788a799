/*
 * Paints a flat button and runs its busy animation. setBusy starts or stops a timer that advances
 * the arc's angle and asks for a repaint; sizeHint and paintEvent both make room for the indicator
 * while busy, so their paddings and sizes must match.
 */
#include "views/components/BarButton.h"

#include <QPainter>
#include <QPainterPath>

namespace vorn {

BarButton::BarButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    QFont labelFont = font();
    labelFont.setPixelSize(13);
    labelFont.setWeight(QFont::Medium);
    setFont(labelFont);
    m_spin.setInterval(80);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees, 80 ms apart, make a full turn in about 0.96 seconds.
        m_indicatorAngle = (m_indicatorAngle + 30) % 360;
        update();
    });
}

void BarButton::setColours(const Colours& colours)
{
    m_colours = colours;
    update();
}

void BarButton::setBusy(bool busy)
{
    // A repeated call leaves the running timer alone instead of restarting its interval.
    if (m_busy == busy)
        return;
    m_busy = busy;
    if (busy)
        m_spin.start();
    else
        m_spin.stop();
    // The busy state adds 14 + 4 = 18 pixels to the width, so the layout has to ask for the size
    // again.
    updateGeometry();
    update();
}

QSize BarButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(text()) + 2 * horizontalPadding;
    if (m_busy)
        width += indicatorSize + indicatorSpacing;
    const int height = std::max(metrics.height(), m_busy ? indicatorSize : 0) + 2 * verticalPadding;
    return {width, height};
}

void BarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    // Half a pixel inwards, the one-pixel outline stays inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, 6, 6);
    painter.fillPath(shape, isDown() ? m_colours.fill.darker(115) : m_colours.fill);
    if (m_colours.outline.isValid()) {
        painter.setPen(QPen(m_colours.outline, 1));
        painter.drawPath(shape);
    }

    QRectF content = QRectF(rect()).adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    if (m_busy) {
        const QRectF indicator(content.left(), content.center().y() - indicatorSize / 2.0, indicatorSize,
                               indicatorSize);
        paintIndicator(painter, indicator);
        content.setLeft(indicator.right() + indicatorSpacing);
    }
    painter.setPen(m_colours.text);
    painter.setFont(font());
    painter.drawText(content, Qt::AlignCenter, text());
}

// A small arc at 0.7 of the frame, turning while the button is busy.
void BarButton::paintIndicator(QPainter& painter, const QRectF& frame) const
{
    const qreal inset = frame.width() * 0.15;
    QPen pen(m_colours.text, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Qt counts arcs in sixteenths of a degree, counter-clockwise; the minus sign makes the arc
    // turn clockwise, and 270 degrees leave a quarter open.
    painter.drawArc(frame.adjusted(inset, inset, -inset, -inset), -m_indicatorAngle * 16, 270 * 16);
}

}  // namespace vorn
