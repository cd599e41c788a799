/*
 * A fixed square widget that hands each repaint to SymbolPainter, whose warning symbol ignores the
 * colour, so an invalid one suffices.
 */
#include "views/components/WarningIcon.h"

#include "views/components/SymbolPainter.h"

#include <QPainter>

namespace vorn {

WarningIcon::WarningIcon(int size, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(size, size);
}

void WarningIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    SymbolPainter::paint(painter, QRectF(rect()), Symbol::filledWarning, QColor());
}

}  // namespace vorn
