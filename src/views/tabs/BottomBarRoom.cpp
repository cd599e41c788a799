/*
 * Stores one height and announces its changes; a registered view gets it as bottom margin at once
 * and after each later change.
 */
#include "views/tabs/BottomBarRoom.h"

#include <QWidget>

namespace vorn {

void BottomBarRoom::setHeight(int height)
{
    if (height == m_height)
        return;
    m_height = height;
    Q_EMIT heightChanged(height);
}

void BottomBarRoom::keepFreeBelow(QWidget* view)
{
    const auto keep = [view](int height) { view->setContentsMargins(0, 0, 0, height); };
    keep(m_height);
    connect(this, &BottomBarRoom::heightChanged, view, keep);
}

}  // namespace vorn
