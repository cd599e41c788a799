#include "views/components/WarningIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace vorn {

WarningIcon::WarningIcon(int size, QWidget* parent) : QWidget(parent)
{
    setFixedSize(size, size);
}

void WarningIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.5, 1, -0.5, -0.5);
    QPainterPath triangle;
    triangle.moveTo(area.center().x(), area.top());
    triangle.lineTo(area.right(), area.bottom());
    triangle.lineTo(area.left(), area.bottom());
    triangle.closeSubpath();
    painter.fillPath(triangle, QColor(255, 149, 0));

    const qreal x = area.center().x();
    const qreal stroke = std::max<qreal>(1.2, area.width() / 8);
    painter.setPen(QPen(Qt::white, stroke, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(x, area.top() + area.height() * 0.38), QPointF(x, area.top() + area.height() * 0.68));
    painter.drawPoint(QPointF(x, area.top() + area.height() * 0.84));
}

}  // namespace vorn
