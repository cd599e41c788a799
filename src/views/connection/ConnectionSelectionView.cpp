/*
 * Switches one stack between the list, the empty page and a single flow page (chooser, import or
 * form), which m_flowPage tracks. Signals drive the flow: the chooser leads to a form or the
 * import, the import leads to a form, and saving or cancelling ends in closeFlow(), which returns
 * to the list or empty page. Every step goes through showFlowPage(), so a new page replaces the
 * one before it. Changes in the manager arrive through refresh(), which updates the problem text
 * but leaves a page in front alone.
 */
#include "views/connection/ConnectionSelectionView.h"

#include "services/ConnectionManager.h"
#include "views/connection/ConnectionFormView.h"
#include "views/connection/ConnectionListView.h"
#include "views/connection/DatabaseTypeChooserView.h"
#include "views/connection/ImportURLView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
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
    auto* hint = new QLabel(
        QStringLiteral("Add one with New Connection, or open a SQLite file by starting Vorn with its path."), page);
    hint->setForegroundRole(QPalette::PlaceholderText);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    layout->addWidget(hint, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}
}  // namespace

// Members are initialised in the header's order, and some depend on it: m_pages must exist before
// the empty page and the list that it parents, and m_listFooter before its button.
ConnectionSelectionView::ConnectionSelectionView(ConnectionManager& manager, QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_problems(new QLabel(this))
    , m_pages(new QStackedWidget(this))
    , m_emptyPage(makeEmptyPage(m_pages))
    , m_list(new ConnectionListView(
          manager, [this](const Connection& connection) { Q_EMIT openRequested(connection); }, m_pages))
    , m_listFooter(new QWidget(this))
    , m_newConnection(new QPushButton(QStringLiteral("New Connection"), m_listFooter))
{
    m_newConnection->setObjectName(QStringLiteral("newConnection"));
    auto* footer = new QHBoxLayout(m_listFooter);
    footer->setContentsMargins(12, 8, 12, 8);
    footer->addStretch();
    footer->addWidget(m_newConnection);
    connect(m_newConnection, &QPushButton::clicked, this, &ConnectionSelectionView::showNewConnectionFlow);
    m_list->setOnEdit([this](const Connection& connection) { editConnection(connection); });

    m_problems->setObjectName(QStringLiteral("storeProblems"));
    m_problems->setTextFormat(Qt::PlainText);
    m_problems->setWordWrap(true);
    m_problems->setContentsMargins(12, 8, 12, 8);
    // A label does not fill its background by default; without this the role set below would not
    // show.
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
    layout->addWidget(m_listFooter);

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
    // Chooses again only between the list and the empty page: the first saved connection brings up
    // the list, but a change while a form is in front does not push the form away.
    if (m_pages->currentWidget() == m_emptyPage || m_pages->currentWidget() == m_list)
        showConnectionList();
}

void ConnectionSelectionView::showPage(QWidget* page)
{
    // addWidget() makes the stack the page's parent and so its owner; a page already taken in is
    // only brought forward.
    if (m_pages->indexOf(page) < 0)
        m_pages->addWidget(page);
    m_pages->setCurrentWidget(page);
    m_listFooter->setVisible(false);
}

void ConnectionSelectionView::showConnectionList()
{
    // Groups do not count: with two groups and no connection the empty page shows.
    m_pages->setCurrentWidget(m_manager.connections().isEmpty() ? m_emptyPage : m_list);
    m_listFooter->setVisible(true);
}

void ConnectionSelectionView::showNewConnectionFlow()
{
    // An open form or import comes back as it was left; an open chooser is replaced by a fresh
    // one.
    if (m_flowPage && qobject_cast<DatabaseTypeChooserView*>(m_flowPage) == nullptr) {
        showPage(m_flowPage);
        return;
    }
    auto* chooser = new DatabaseTypeChooserView;
    connect(chooser, &DatabaseTypeChooserView::typeChosen, this,
            [this](DatabaseType type) { showForm(new ConnectionFormView(m_manager, type)); });
    connect(chooser, &DatabaseTypeChooserView::importRequested, this, &ConnectionSelectionView::showImport);
    connect(chooser, &DatabaseTypeChooserView::cancelled, this, &ConnectionSelectionView::closeFlow);
    showFlowPage(chooser);
}

void ConnectionSelectionView::editConnection(const Connection& connection)
{
    if (m_flowPage && qobject_cast<DatabaseTypeChooserView*>(m_flowPage) == nullptr) {
        // A form being typed is not thrown away for another.
        showPage(m_flowPage);
        return;
    }
    showForm(new ConnectionFormView(m_manager, connection));
}

void ConnectionSelectionView::showImport()
{
    auto* import = new ImportURLView;
    connect(import, &ImportURLView::imported, this,
            [this](const ConnectionURL& url) { showForm(new ConnectionFormView(m_manager, url)); });
    connect(import, &ImportURLView::cancelled, this, &ConnectionSelectionView::closeFlow);
    showFlowPage(import);
    import->urlField().setFocus();
}

void ConnectionSelectionView::showForm(ConnectionFormView* form)
{
    connect(form, &ConnectionFormView::saved, this, &ConnectionSelectionView::formSaved);
    connect(form, &ConnectionFormView::cancelled, this, &ConnectionSelectionView::closeFlow);
    showFlowPage(form);
    form->nameField().setFocus();
}

void ConnectionSelectionView::showFlowPage(QWidget* page)
{
    // The new page becomes current before the old one is removed, so the stack does not fall back
    // to another page in between. The old page can be the sender of the signal being handled, as
    // when the chooser's typeChosen leads here, so it must outlive this call: deleteLater() waits
    // for the event loop.
    QWidget* previous = m_flowPage;
    m_flowPage = page;
    showPage(page);
    if (previous) {
        m_pages->removeWidget(previous);
        previous->deleteLater();
    }
}

void ConnectionSelectionView::closeFlow()
{
    if (m_flowPage) {
        m_pages->removeWidget(m_flowPage);
        m_flowPage->deleteLater();
        // The page is not deleted yet, so the QPointer would still hold it, and
        // showNewConnectionFlow() could bring a dying form back.
        m_flowPage = nullptr;
    }
    showConnectionList();
}

void ConnectionSelectionView::formSaved(const QString& warning)
{
    // A warning comes with a connection that was saved, so the form closes either way.
    closeFlow();
    if (warning.isEmpty())
        return;
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Connection Saved With Problems"), warning,
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("saveWarning"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // open() returns at once, so the box lives on the heap and deletes itself when closed.
    box->open();
}

bool ConnectionSelectionView::isShowingConnectionList() const
{
    // This is false for the empty page too.
    return m_pages->currentWidget() == m_list;
}

}  // namespace vorn
