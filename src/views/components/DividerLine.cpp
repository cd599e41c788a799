/*
 * Builds a plain QFrame line, owned by the given parent, that takes its colour from the palette's
 * Mid role.
 */
#include "views/components/DividerLine.h"

#include <QFrame>

namespace vorn {

QFrame* makeDividerLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    line->setFixedHeight(1);
    return line;
}

}  // namespace vorn
