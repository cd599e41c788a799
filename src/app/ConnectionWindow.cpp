#include "ConnectionWindow.h"

#include "services/ConnectionManager.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vorn {

namespace {
QWidget* makeEmptyPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* heading = new QLabel(QStringLiteral("No saved connections"), page);
    QFont headingFont = heading->font();
    headingFont.setPixelSize(18);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    auto* hint = new QLabel(QStringLiteral("To open a SQLite file, start Vorn with its path: vorn FILE.db"), page);
    hint->setForegroundRole(QPalette::PlaceholderText);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    layout->addWidget(hint, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}
}  // namespace

ConnectionWindow::ConnectionWindow(ConnectionManager& connectionManager, QWidget* parent)
    : QWidget(parent), m_connectionManager(connectionManager), m_pages(new QStackedWidget(this)), m_list(new QListWidget)
{
    setObjectName(QStringLiteral("connections"));
    setWindowTitle(QStringLiteral("Vorn"));
    resize(800, 500);

    m_list->setObjectName(QStringLiteral("connectionList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_pages->addWidget(makeEmptyPage(m_pages));
    m_pages->addWidget(m_list);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        Q_EMIT openRequested(m_shown.at(m_list->row(item)));
    });
    connect(&m_connectionManager, &ConnectionManager::connectionsChanged, this, &ConnectionWindow::showConnections);
    connect(&m_connectionManager, &ConnectionManager::groupsChanged, this, &ConnectionWindow::showConnections);
    showConnections();
}

void ConnectionWindow::showConnections()
{
    m_shown.clear();
    for (const ConnectionGroup& group : m_connectionManager.sortedGroups())
        m_shown.append(m_connectionManager.connections(group));
    m_shown.append(m_connectionManager.ungroupedConnections());

    m_list->clear();
    for (const Connection& connection : m_shown)
        m_list->addItem(connection.name);
    m_pages->setCurrentIndex(m_shown.isEmpty() ? 0 : 1);
}

void ConnectionWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    Q_EMIT closeRequested();
}

}  // namespace vorn
