/*
 * Draws a fixed-size round button by hand, while QAbstractButton supplies the click, press and
 * focus behaviour.
 */
#include "views/components/MinusCircleButton.h"

#include "models/AppSettings.h"

#include <QPainter>
#include <QPainterPath>

namespace vorn {

MinusCircleButton::MinusCircleButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // The button can be reached with the Tab key, but clicking it does not take the focus from
    // another widget.
    setFocusPolicy(Qt::TabFocus);
    // The button has no text, so this name is what a screen reader can announce.
    setAccessibleName(QStringLiteral("Remove"));
    setFixedSize(diameter, diameter);
}

void MinusCircleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill;
    for (const AppSettings::NamedColor& named : AppSettings::availableColors()) {
        if (named.name == QLatin1String("red"))
            fill = named.color;
    }
    // The disabled look is tested first and so wins over the pressed one.
    if (!isEnabled())
        fill.setAlphaF(0.4);
    else if (isDown())
        fill = fill.darker(130);
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.fillPath(circle, fill);
    const QPointF centre = QRectF(rect()).center();
    // A quarter of the diameter, 4 pixels each way, makes the bar 8 pixels long before its round
    // caps.
    const qreal arm = diameter * 0.25;
    painter.setPen(QPen(Qt::white, 1.75, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre + QPointF(-arm, 0), centre + QPointF(arm, 0));
}

}  // namespace vorn
