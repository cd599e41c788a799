/*
 * Paints a button as a dot with a ring around it when it is checked or has the focus. Sizes are
 * taken from the widget's actual rectangle, so the dot grows with it.
 */
#include "views/settings/ColorSwatch.h"

#include <QConicalGradient>
#include <QPainter>

namespace vorn {

namespace {
constexpr int diameter = 22;
constexpr int ringGap = 3;
}  // namespace

ColorSwatch::ColorSwatch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void ColorSwatch::setColor(const QColor& color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
}

QSize ColorSwatch::sizeHint() const
{
    // 22 + 2 * (3 + 2) = 32 pixels: the dot, and on each side the gap and a ring 2 pixels wide.
    const int side = diameter + 2 * (ringGap + 2);
    return {side, side};
}

void ColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The ring's pen is 2 wide and centred on this outline, so it covers 0.5 to 2.5 pixels from
    // the edge and is not cut off. The dot begins at 1.5 + 4 = 5.5, which leaves the gap of 3.
    const QRectF outer = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const QRectF dot = outer.adjusted(ringGap + 1, ringGap + 1, -(ringGap + 1), -(ringGap + 1));
    painter.setPen(Qt::NoPen);
    if (m_color.isValid()) {
        painter.setBrush(m_color);
    } else {
        QConicalGradient wheel(dot.center(), 90);
        const QColor stops[] = {Qt::red, Qt::yellow, Qt::green, Qt::cyan, Qt::blue, Qt::magenta, Qt::red};
        // Seven stops at sixths of the turn; red at both ends closes the wheel without a seam.
        for (int i = 0; i < 7; ++i)
            wheel.setColorAt(i / 6.0, stops[i]);
        painter.setBrush(wheel);
    }
    painter.drawEllipse(dot);
    if (isChecked() || hasFocus()) {
        // When the swatch is both checked and focused, the colour of the mark wins.
        QPen ring(isChecked() ? palette().color(QPalette::WindowText) : palette().color(QPalette::Highlight), 2);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(outer);
    }
}

}  // namespace vorn
