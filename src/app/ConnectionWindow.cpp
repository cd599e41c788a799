#include "ConnectionWindow.h"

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
}

void ConnectionWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    Q_EMIT closeRequested();
}

}  // namespace vorn
