/*
 * Fills a rounded cap behind the text, then leaves the text itself to QLabel.
 */
#include "views/components/KeyCapLabel.h"

#include <QPainter>
#include <QPainterPath>

namespace vorn {

KeyCapLabel::KeyCapLabel(const QString& key, QWidget* parent)
    : QLabel(key, parent)
{
    setTextFormat(Qt::PlainText);
    setContentsMargins(8, 4, 8, 4);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KeyCapLabel::paintEvent(QPaintEvent* event)
{
    {
        // This painter lives in its own block because it must end before QLabel opens another on
        // the same widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath cap;
        cap.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(cap, palette().color(QPalette::Base));
    }
    QLabel::paintEvent(event);
}

}  // namespace vorn
