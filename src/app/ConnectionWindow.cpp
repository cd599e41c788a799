/*
 * Wraps the connection chooser in a window and passes its open requests on. A notification brings
 * the window forward with the new connection flow, and closing is turned into a request that the
 * owner answers.
 */
#include "ConnectionWindow.h"

#include "views/AppNotifications.h"
#include "views/connection/ConnectionSelectionView.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace vorn {

ConnectionWindow::ConnectionWindow(ConnectionManager& connectionManager, QWidget* parent)
    : QWidget(parent), m_selection(new ConnectionSelectionView(connectionManager, this))
{
    setObjectName(QStringLiteral("connections"));
    setWindowTitle(QStringLiteral("Vorn"));
    resize(800, 500);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_selection);
    connect(m_selection, &ConnectionSelectionView::openRequested, this, &ConnectionWindow::openRequested);
    connect(&AppNotifications::shared(), &AppNotifications::showNewConnectionFlow, this,
            &ConnectionWindow::showNewConnectionFlow);
}

void ConnectionWindow::showNewConnectionFlow()
{
    // Calling show() on a minimised window would leave it minimised.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    m_selection->showNewConnectionFlow();
}

void ConnectionWindow::closeEvent(QCloseEvent* event)
{
    // The close is refused here, so the window stays visible until a receiver of closeRequested
    // hides it or quits.
    event->ignore();
    // A form closes with its window; a test still running is dropped.
    m_selection->closeFlow();
    Q_EMIT closeRequested();
}

}  // namespace vorn
