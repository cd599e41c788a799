/*
 * Paints a fixed 18-pixel round button in palette colours, darker while pressed, with the click
 * handling left to QAbstractButton.
 */
#include "views/components/CloseCircleButton.h"

#include <QPainter>
#include <QPainterPath>

namespace vorn {

CloseCircleButton::CloseCircleButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Close"));
    setFixedSize(diameter, diameter);
}

void CloseCircleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::PlaceholderText);
    if (isDown())
        fill = fill.darker(130);
    QPainterPath circle;
    // The half-pixel inset keeps the smoothed edge inside the widget.
    circle.addEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.fillPath(circle, fill);

    // The cross takes the colour behind the button, so it reads as a hole.
    const QPointF centre = QRectF(rect()).center();
    // Each stroke reaches 18 * 0.17, about 3.1 pixels, from the centre both across and down, well
    // inside the circle's radius of 8.5.
    const qreal arm = diameter * 0.17;
    painter.setPen(QPen(palette().color(QPalette::Window), 1.75, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre + QPointF(-arm, -arm), centre + QPointF(arm, arm));
    painter.drawLine(centre + QPointF(-arm, arm), centre + QPointF(arm, -arm));
}

}  // namespace vorn
