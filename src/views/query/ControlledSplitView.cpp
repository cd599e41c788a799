/*
 * Places the divider from resizeEvent rather than the constructor, because the split can only be
 * computed once the widget has a height.
 */
#include "views/query/ControlledSplitView.h"

namespace vorn {

ControlledSplitView::ControlledSplitView(int initialTopHeight, QWidget* top, QWidget* bottom, QWidget* parent)
    : QSplitter(Qt::Vertical, parent), m_initialTopHeight(initialTopHeight)
{
    setChildrenCollapsible(false);
    setHandleWidth(1);
    addWidget(top);
    addWidget(bottom);
}

void ControlledSplitView::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    if (m_hasSetInitialPosition || height() <= 0)
        return;
    m_hasSetInitialPosition = true;
    // At a height of 500 with a top of 200 and the 1 pixel handle, the bottom gets 299; in a
    // shorter widget it gets 0, not a negative size.
    setSizes({m_initialTopHeight, std::max(0, height() - m_initialTopHeight - handleWidth())});
}

}  // namespace vorn
