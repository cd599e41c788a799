/*
 * Builds the content of a connection's window, with the sidebar on the left and the tab bar over
 * the tab content on the right, all sharing one session, tab model and edit buffer. Sidebar
 * signals open tabs in the model, start switches in the switcher or queue truncate and drop edits
 * in the buffer. The first show starts the connection, and a failure reported by the session leads
 * to an alert that offers a retry or closes the window.
 */
#include "MainDatabaseView.h"

#include "DatabaseSidebarView.h"
#include "DatabaseSwitcher.h"
#include "DatabaseTabBar.h"
#include "PageSizeBinding.h"
#include "SidebarSelection.h"
#include "TabContentArea.h"
#include "TabModel.h"
#include "TabViewFactory.h"
#include "app/AppNotifications.h"
#include "models/DropTableEdit.h"
#include "models/EditBuffer.h"
#include "models/TruncateTableEdit.h"
#include "services/DatabaseSession.h"

#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace vorn {

namespace {
// Runs on after the window that started it is gone; it holds the session.
QCoro::Task<void> connectSession(std::shared_ptr<DatabaseSession> session)
{
    // The session is taken by value so that the coroutine frame owns a share of it. A reference to
    // the view's member would dangle if the view were destroyed while this is suspended.
    co_await session->connect();
}

// The alert is returned unopened: the caller adds its buttons, connects them and calls open(). It
// deletes itself on closing, so the caller must not delete it.
QMessageBox* makeAlert(QWidget* parent, const QString& title, const QString& message)
{
    auto* alert = new QMessageBox(parent);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setIcon(QMessageBox::Warning);
    alert->setWindowTitle(title);
    alert->setText(title);
    alert->setTextFormat(Qt::PlainText);
    alert->setInformativeText(message);
    // Room for an error text of a few lines instead of a narrow column.
    alert->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_informativelabel { min-width: 360px; }"));
    return alert;
}

// The schema of the sidebar's edits: the session's current one, none when empty.
std::optional<QString> editSchema(const DatabaseSession& session)
{
    const QString& schema = session.currentSchema();
    return schema.isEmpty() ? std::nullopt : std::optional(schema);
}
}  // namespace

// C++ initializes members in the order the class declares them, whatever the order here. The
// session, settings, edit buffer, tab model and page size binding must therefore be declared
// before the members built from them.
MainDatabaseView::MainDatabaseView(std::shared_ptr<DatabaseSession> session, ConnectionManager& connectionManager,
                                   AppSettings& settings, std::function<void()> onDisconnect, QWidget* parent)
    : QWidget(parent)
    , m_session(std::move(session))
    , m_settings(settings)
    , m_onDisconnect(std::move(onDisconnect))
    , m_editBuffer(new EditBuffer(this))
    , m_sidebarSelection(new SidebarSelection(this))
    , m_tabModel(new TabModel(m_editBuffer, this))
    , m_pageSize(new PageSizeBinding(m_session, connectionManager, this))
    , m_viewFactory(std::make_unique<TabViewFactory>(
          TabViewContext{m_session, m_editBuffer, &m_settings, m_tabModel, m_pageSize}))
    , m_switcher(new DatabaseSwitcher(m_session, *m_tabModel, *m_editBuffer, this))
{
    setMinimumSize(900, 500);
    // Needs the models and the view factory from the initializer list, which it hands to the
    // widgets by reference.
    buildLayout();
    observeNotifications();
    installShortcuts();
    // The session is shared and can outlive this view, for instance while connectSession is
    // suspended. With the view as receiver, Qt drops these connections when it is destroyed.
    connect(m_session.get(), &DatabaseSession::errorMessageChanged, this, &MainDatabaseView::sessionErrorChanged);
    connect(m_session.get(), &DatabaseSession::connectionChanged, this, &MainDatabaseView::titleChanged);
    connect(m_tabModel, &TabModel::closeConfirmationRequested, this, [this] {
        m_closeWarning = makeAlert(this, TabModel::closeWarningTitle(), m_tabModel->closeWarningMessage());
        QPushButton* discard = m_closeWarning->addButton(QStringLiteral("Discard Changes"), QMessageBox::DestructiveRole);
        m_closeWarning->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        // Any button other than Discard Changes keeps the tab open.
        connect(m_closeWarning, &QMessageBox::buttonClicked, this, [this, discard](QAbstractButton* button) {
            if (button == discard)
                m_tabModel->discardChangesAndClose();
            else
                m_tabModel->keepTabOpen();
        });
        m_closeWarning->open();
    });
}

// Left alone, the content area would go too late: members such as m_viewFactory are destroyed
// before the child widgets, and the children go in the order they were added, the tab model ahead
// of the splitter that holds the content area.
MainDatabaseView::~MainDatabaseView()
{
    // The tab views hold bindings into the tab model: they go first.
    delete m_contentArea;
}

// Sidebar and detail pane start without a parent; the splitter takes ownership of each when it is
// added.
void MainDatabaseView::buildLayout()
{
    m_sidebar = new DatabaseSidebarView(m_session, m_settings, *m_editBuffer, *m_sidebarSelection, *m_tabModel);
    m_sidebar->setMinimumWidth(250);
    // Has to follow the creation of m_sidebar, whose signals it connects.
    connectSidebar();

    auto* detail = new QWidget;
    m_tabBar = new DatabaseTabBar(*m_tabModel, detail);
    m_contentArea = new TabContentArea(*m_tabModel, *m_viewFactory, m_settings, detail);
    auto* detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(0);
    detailLayout->addWidget(m_tabBar);
    detailLayout->addWidget(m_contentArea, 1);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    // Dragging the handle stops at the sidebar's minimum width instead of hiding it.
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_sidebar);
    splitter->addWidget(detail);
    // Only the detail pane takes up extra width: when the window grows from 1200 to 1400 pixels,
    // the sidebar stays near 250 and the detail goes from about 950 to 1150.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({250, 950});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
}

// Every open view connects to the one shared object, so a notification reaches all of them and the
// isActiveWindow checks pick the one that acts. With none active, nothing happens.
void MainDatabaseView::observeNotifications()
{
    // A notification concerns the window it was posted from: the active one.
    AppNotifications& notifications = AppNotifications::shared();
    connect(&notifications, &AppNotifications::saveAllChanges, this, [this] {
        if (isActiveWindow())
            saveAllChanges();
    });
    connect(&notifications, &AppNotifications::createNewTable, this, [this] {
        if (isActiveWindow())
            m_tabModel->openNewTableEditor();
    });
}

void MainDatabaseView::installShortcuts()
{
    auto* closeShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    // Fires wherever the focus is within the window, in an editor as well as in the sidebar. Qt
    // maps CTRL to the Command key on macOS.
    closeShortcut->setContext(Qt::WindowShortcut);
    connect(closeShortcut, &QShortcut::activated, this, &MainDatabaseView::closeSelectedTabOrWindow);
}

// The preset label wins over the custom one. A connection named Shop with no label and the custom
// label staging reads "Shop — staging"; with neither it is just "Shop", without the dash.
QString MainDatabaseView::title() const
{
    const Connection& connection = m_session->connection();
    const QString subtitle = connection.label ? toString(*connection.label) : connection.customLabel.value_or(QString());
    return subtitle.isEmpty() ? connection.name : connection.name + QStringLiteral(" \u2014 ") + subtitle;
}

// A single pending edit in the buffer holds back the commit requests of all tables, including
// those with unsaved edits of their own.
void MainDatabaseView::saveAllChanges()
{
    // Pending edits in the buffer are sent by commit-all (with the
    // pending-changes bar), never by the tabs.
    if (m_editBuffer->hasChanges())
        return;
    for (const QString& tableName : m_tabModel->tablesWithUnsavedEdits())
        m_tabModel->requestCommit(tableName);
}

// Runs each time the view is shown, not just once: the switch reset is installed every time, the
// connection is started only on the first show.
void MainDatabaseView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    installDatabaseSwitchReset();
    // Reads the old flag and sets it in one step, so a later show returns here even if the first
    // attempt failed; trying again is left to the alert's Retry button.
    if (std::exchange(m_wasShown, true))
        return;
    // The session may arrive already connected. The task is not awaited, so a failure is handled
    // in sessionErrorChanged, not here.
    if (!m_session->isConnected())
        connectSession(m_session);
}

void MainDatabaseView::installDatabaseSwitchReset()
{
    m_switcher->installReset();
}

// Opening tables goes straight to the tab model. Truncate and drop come back to this view, which
// turns them into edits, and schema and database switches go to the switcher, which can ask for a
// confirmation through showSwitchWarning.
void MainDatabaseView::connectSidebar()
{
    DatabaseSidebarView* sidebar = m_sidebar;
    TabModel* tabs = m_tabModel;
    connect(sidebar, &DatabaseSidebarView::tableSingleClicked, tabs, &TabModel::openTableTemporarily);
    connect(sidebar, &DatabaseSidebarView::tableDoubleClicked, tabs, &TabModel::openTablePermanently);
    connect(sidebar, &DatabaseSidebarView::openSchemaRequested, tabs, &TabModel::openTableSchema);
    connect(sidebar, &DatabaseSidebarView::createTableRequested, tabs, &TabModel::openNewTableEditor);
    connect(sidebar, &DatabaseSidebarView::truncateRequested, this, &MainDatabaseView::queueTruncate);
    connect(sidebar, &DatabaseSidebarView::dropRequested, this, &MainDatabaseView::queueDrop);
    connect(sidebar, &DatabaseSidebarView::schemaSwitchRequested, m_switcher, &DatabaseSwitcher::handleSchemaSwitch);
    connect(sidebar, &DatabaseSidebarView::databaseSwitchRequested, m_switcher,
            &DatabaseSwitcher::handleDatabaseSwitch);
    connect(m_switcher, &DatabaseSwitcher::switchConfirmationRequested, this, &MainDatabaseView::showSwitchWarning);
}

void MainDatabaseView::showSwitchWarning()
{
    // A newer request replaces an alert still on screen, so there is one question at a time and
    // its text fits the current request.
    if (m_switchWarning)
        m_switchWarning->close();
    m_switchWarning =
        makeAlert(this, DatabaseSwitcher::switchWarningTitle(), m_switcher->switchWarningMessage());
    QPushButton* closeAll = m_switchWarning->addButton(QStringLiteral("Close All Tabs"), QMessageBox::DestructiveRole);
    m_switchWarning->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // A refusal is reported too: any button other than Close All Tabs cancels the switch in the
    // switcher.
    connect(m_switchWarning, &QMessageBox::buttonClicked, this, [this, closeAll](QAbstractButton* button) {
        if (button == closeAll)
            m_switcher->confirmSwitch();
        else
            m_switcher->cancelSwitch();
    });
    m_switchWarning->open();
}

// Runs nothing on the database: the edit waits in the buffer until it is committed. The schema is
// copied into the edit now, so it names the one that was current when the user asked.
void MainDatabaseView::queueTruncate(const QString& tableName)
{
    m_editBuffer->truncateTable(std::make_shared<TruncateTableEdit>(
        DatabaseEdit::Header::fresh(tableName, editSchema(*m_session)), false, false));
}

// Queued like a truncate, with the table and schema fixed at this moment. The two flags are
// positional and differ from those of queueTruncate in the last one.
void MainDatabaseView::queueDrop(const QString& tableName)
{
    m_editBuffer->dropTable(std::make_shared<DropTableEdit>(
        DatabaseEdit::Header::fresh(tableName, editSchema(*m_session)), false, true));
}

// The signal also fires in states that need no alert. A cleared message is ignored, and so is an
// error on a live connection, since this alert offers only to retry or to close.
void MainDatabaseView::sessionErrorChanged()
{
    if (m_session->errorMessage() && !m_session->isConnected())
        showConnectionError();
}

void MainDatabaseView::showConnectionError()
{
    const QString message = m_session->errorMessage().value_or(
        QStringLiteral("An unknown error occurred while connecting to the database."));
    // Another failure while the alert is open updates its text instead of stacking a second alert
    // on top.
    if (m_connectionError) {
        m_connectionError->setInformativeText(message);
        return;
    }
    m_connectionError = makeAlert(this, QStringLiteral("Connection Failed"), message);
    QPushButton* retry = m_connectionError->addButton(QStringLiteral("Retry"), QMessageBox::AcceptRole);
    m_connectionError->addButton(QStringLiteral("Close"), QMessageBox::RejectRole);
    connect(m_connectionError, &QMessageBox::buttonClicked, this, [this, retry](QAbstractButton* button) {
        // The alert is closing: a failure reported from here on needs a new one.
        m_connectionError = nullptr;
        if (button == retry)
            retryConnect();
        else
            closeAfterFailedConnection();
    });
    m_connectionError->open();
}

void MainDatabaseView::retryConnect()
{
    connectSession(m_session);
}

// Runs inside the alert's click handler, so the window closes 100 ms later from the event loop.
// The view is the timer's context object: if it is gone by then, the call is dropped.
void MainDatabaseView::closeAfterFailedConnection()
{
    if (m_onDisconnect)
        m_onDisconnect();
    // Only this session's window closes; other connections stay open.
    QTimer::singleShot(100, this, [this] { window()->close(); });
}

// With a tab selected, only that tab is closed. The disconnect callback needs an empty tab list,
// so open tabs without a selection leave everything as it is.
void MainDatabaseView::closeSelectedTabOrWindow()
{
    // Held as a copy, because closing the tab can change the selection in the model while the call
    // still uses its argument.
    if (const std::optional<DatabaseTab> selected = m_tabModel->selectedTab())
        m_tabModel->closeTab(*selected);
    else if (m_tabModel->openTabs().isEmpty() && m_onDisconnect)
        m_onDisconnect();
}

}  // namespace vorn
