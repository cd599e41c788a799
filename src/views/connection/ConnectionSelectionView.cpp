#include "views/connection/ConnectionSelectionView.h"

#include "services/ConnectionManager.h"
#include "views/connection/ConnectionListView.h"

#include <QLabel>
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

ConnectionSelectionView::ConnectionSelectionView(ConnectionManager& manager, QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_problems(new QLabel(this))
    , m_pages(new QStackedWidget(this))
    , m_emptyPage(makeEmptyPage(m_pages))
    , m_list(new ConnectionListView(
          manager, [this](const Connection& connection) { Q_EMIT openRequested(connection); }, m_pages))
{
    m_problems->setObjectName(QStringLiteral("storeProblems"));
    m_problems->setTextFormat(Qt::PlainText);
    m_problems->setWordWrap(true);
    m_problems->setContentsMargins(12, 8, 12, 8);
    m_problems->setAutoFillBackground(true);
    m_problems->setBackgroundRole(QPalette::AlternateBase);
    m_problems->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_pages->addWidget(m_emptyPage);
    m_pages->addWidget(m_list);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_problems);
    layout->addWidget(m_pages, 1);

    connect(&m_manager, &ConnectionManager::connectionsChanged, this, &ConnectionSelectionView::refresh);
    connect(&m_manager, &ConnectionManager::groupsChanged, this, &ConnectionSelectionView::refresh);
    refresh();
}

void ConnectionSelectionView::refresh()
{
    const QStringList& problems = m_manager.storeProblems();
    m_problems->setText(problems.isEmpty()
                            ? QString()
                            : QStringLiteral("Some saved connections could not be read:\n") + problems.join(u'\n'));
    m_problems->setVisible(!problems.isEmpty());
    if (m_pages->currentWidget() == m_emptyPage || m_pages->currentWidget() == m_list)
        showConnectionList();
}

void ConnectionSelectionView::showPage(QWidget* page)
{
    if (m_pages->indexOf(page) < 0)
        m_pages->addWidget(page);
    m_pages->setCurrentWidget(page);
}

void ConnectionSelectionView::showConnectionList()
{
    m_pages->setCurrentWidget(m_manager.connections().isEmpty() ? m_emptyPage : m_list);
}

bool ConnectionSelectionView::isShowingConnectionList() const
{
    return m_pages->currentWidget() == m_list;
}

}  // namespace vorn
