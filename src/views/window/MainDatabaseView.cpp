/*
 * Builds a database window and connects its parts: sidebar signals go to the tab model or the
 * switcher, and what needs the user's answer comes back as a signal that opens an alert. Alerts
 * are opened without blocking, so the work goes on in their button handlers. Saving and discarding
 * work on two stores of edits, the window's edit buffer and the edits that table tabs report for
 * themselves. The session is shared with coroutines that may outlast the window, so code that
 * resumes after a wait checks that the window still exists.
 */
#include "views/window/MainDatabaseView.h"

#include "views/sidebar/DatabaseSidebarView.h"
#include "views/window/DatabaseSwitcher.h"
#include "views/tabs/BottomBarRoom.h"
#include "views/tabs/DatabaseTabBar.h"
#include "views/browser/PageSizeBinding.h"
#include "views/window/PendingChangesBar.h"
#include "views/window/SQLPreviewSheet.h"
#include "views/sidebar/SidebarSelection.h"
#include "views/window/TabContentArea.h"
#include "views/tabs/TabModel.h"
#include "views/window/TabViewFactory.h"
#include "views/window/WindowShortcuts.h"
#include "views/AppNotifications.h"
#include "database/DatabaseErrorMessage.h"
#include "models/DropTableEdit.h"
#include "models/EditBuffer.h"
#include "models/TruncateTableEdit.h"
#include "services/DatabaseSession.h"
#include "services/EditCommitError.h"
#include "services/WindowCommit.h"
#include "utilities/CodePointOrder.h"
#include "utilities/StandardOutput.h"
#include "views/commandpalette/CommandPaletteOverlay.h"
#include "views/commandpalette/CommandPaletteView.h"
#include "views/structure/CreateTableDialog.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace vorn {

namespace {
// Runs on after the window that started it is gone; it holds the session.
QCoro::Task<void> connectSession(std::shared_ptr<DatabaseSession> session)
{
    co_await session->connect();
}

// Prepares an alert but does not show it: the caller adds the buttons, connects them and calls
// open(). The alert deletes itself on closing, so a plain pointer to it must not be used after
// that.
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

// The question's two answers. The one that keeps the work is the default and
// the Escape answer, so Return never throws work away.
QPushButton* addDiscardOrKeep(QMessageBox* question, const QString& discardText)
{
    QPushButton* discard = question->addButton(discardText, QMessageBox::DestructiveRole);
    QPushButton* keep = question->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    question->setDefaultButton(keep);
    question->setEscapeButton(keep);
    return discard;
}

QString commitFailureText(const std::exception_ptr& failure)
{
    // An exception_ptr can only be inspected by throwing it again. The commit error is tried first
    // because only its branch can add the failing statement to the text.
    try {
        std::rethrow_exception(failure);
    } catch (const EditCommitError& error) {
        return error.description() + QStringLiteral("\n\nFailing statement:\n") + error.statement();
    } catch (const std::exception& error) {
        return databaseErrorMessage(error);
    } catch (...) {
        return QStringLiteral("An unknown error occurred while committing the changes.");
    }
}
}  // namespace

// The session parameter is moved into its member, so the later initialisers read m_session. The
// factory's context and the switcher take the buffer, the tab model and the other helpers by
// pointer or reference, so those must be created before them.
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
    , m_barRoom(new BottomBarRoom(this))
    , m_viewFactory(std::make_unique<TabViewFactory>(
          TabViewContext{m_session, m_editBuffer, &m_settings, m_tabModel, m_pageSize, m_barRoom}))
    , m_switcher(new DatabaseSwitcher(m_session, *m_tabModel, *m_editBuffer, this))
{
    setMinimumSize(900, 500);
    // Needs the finished tab model, view factory and switcher: the layout hands them to its
    // widgets and connects the sidebar to them.
    buildLayout();
    observeNotifications();
    m_shortcuts = new WindowShortcuts(*this);
    connect(m_session.get(), &DatabaseSession::errorMessageChanged, this, &MainDatabaseView::sessionErrorChanged);
    connect(m_session.get(), &DatabaseSession::connectionChanged, this, &MainDatabaseView::titleChanged);
    // The model has already stored the tab in question when this arrives. Each button must lead to
    // one of the two calls below, which give the model its answer; Escape counts as Cancel and
    // keeps the tab.
    connect(m_tabModel, &TabModel::closeConfirmationRequested, this, [this] {
        m_closeWarning = makeAlert(this, TabModel::closeWarningTitle(), m_tabModel->closeWarningMessage());
        QPushButton* discard = addDiscardOrKeep(m_closeWarning, QStringLiteral("Discard Changes"));
        connect(m_closeWarning, &QMessageBox::buttonClicked, this, [this, discard](QAbstractButton* button) {
            if (button == discard)
                m_tabModel->discardChangesAndClose();
            else
                m_tabModel->keepTabOpen();
        });
        m_closeWarning->open();
    });
}

// Left to the base class, child widgets would be deleted only after this class's own members, the
// view factory among them. A child deleted by hand leaves its parent's list, so it is not deleted
// a second time.
MainDatabaseView::~MainDatabaseView()
{
    // The tab views hold bindings into the tab model: they go first.
    delete m_contentArea;
}

void MainDatabaseView::buildLayout()
{
    // Created without a parent; the splitter takes ownership when the sidebar is added to it.
    m_sidebar = new DatabaseSidebarView(m_session, m_settings, *m_editBuffer, *m_sidebarSelection, *m_tabModel);
    m_sidebar->setMinimumWidth(250);
    connectSidebar();

    auto* detail = new QWidget;
    m_tabBar = new DatabaseTabBar(*m_tabModel, *m_editBuffer, m_settings, detail);
    m_contentArea = new TabContentArea(*m_tabModel, *m_viewFactory, m_settings, detail);
    // Takes the content area as an argument, so it has to be built after it. Unlike the tab bar
    // and the content area, it is not added to the layout below.
    m_changesBar =
        new PendingChangesBar(*m_editBuffer, *m_tabModel, *m_session, m_settings, m_contentArea, *m_barRoom, detail);
    connect(m_changesBar, &PendingChangesBar::previewClicked, this, [this] { setShowSQLPreview(true); });
    connect(m_changesBar, &PendingChangesBar::discardClicked, this, &MainDatabaseView::discardAllChanges);
    connect(m_changesBar, &PendingChangesBar::saveClicked, this, &MainDatabaseView::saveAllChanges);
    auto* detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(0);
    detailLayout->addWidget(m_tabBar);
    detailLayout->addWidget(m_contentArea, 1);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_sidebar);
    splitter->addWidget(detail);
    // Extra width goes to the detail side when the window grows, while the sidebar keeps its own.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({250, 950});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
}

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

QString MainDatabaseView::title() const
{
    const Connection& connection = m_session->connection();
    // A set label wins over the custom one. A connection "Shop" without a label but with the
    // custom label "EU" gives "Shop — EU"; with neither, the title is just "Shop".
    const QString subtitle = connection.label ? toString(*connection.label) : connection.customLabel.value_or(QString());
    return subtitle.isEmpty() ? connection.name : connection.name + QStringLiteral(" \u2014 ") + subtitle;
}

void MainDatabaseView::saveAllChanges()
{
    // A save asked for during a running commit is ignored, not queued.
    if (isCommitting())
        return;
    // Edits still held in an open editor must reach the buffer first; otherwise hasChanges() could
    // miss them and the save would pass them by.
    m_editBuffer->requestPendingEdits();
    // Pending buffer edits are committed together for the whole window. Only when the buffer is
    // empty are the tabs with edits of their own asked to commit, one by one.
    if (m_editBuffer->hasChanges()) {
        commitAllChanges();
        return;
    }
    for (const QString& tableName : m_tabModel->tablesWithUnsavedEdits())
        m_tabModel->requestCommit(tableName);
}

void MainDatabaseView::showCommandPalette()
{
    if (m_commandPaletteOverlay)
        return;
    m_commandPaletteOverlay = new CommandPaletteOverlay(
        paletteTables(), [this](const QString& tableName) { openTableFromPalette(tableName); },
        [this] { hideCommandPalette(); }, m_settings, this);
    // The overlay is the context object, so this connection ends with it and the lambda never
    // reaches a deleted panel.
    connect(m_session.get(), &DatabaseSession::tablesChanged, m_commandPaletteOverlay, [this] {
        m_commandPaletteOverlay->panel().setTables(paletteTables());
    });
    m_commandPaletteOverlay->show();
}

bool MainDatabaseView::isCommandPaletteShown() const
{
    return m_commandPaletteOverlay != nullptr;
}

CommandPaletteOverlay* MainDatabaseView::commandPaletteOverlay() const
{
    return m_commandPaletteOverlay;
}

// The current schema's tables by the code points of their names.
QStringList MainDatabaseView::paletteTables() const
{
    QStringList tables = m_session->tables();
    std::sort(tables.begin(), tables.end(), [](const QString& a, const QString& b) { return precedesByCodePoints(a, b); });
    return tables;
}

void MainDatabaseView::hideCommandPalette()
{
    // The member is cleared before the overlay is hidden: a second call finds nothing to do, and a
    // new palette can open while the old one still waits for its deletion.
    if (CommandPaletteOverlay* overlay = m_commandPaletteOverlay.data()) {
        m_commandPaletteOverlay = nullptr;
        overlay->hide();
        // Called from within the panel's own event handling.
        overlay->deleteLater();
    }
}

void MainDatabaseView::openTableFromPalette(const QString& tableName)
{
    m_tabModel->openTablePermanently(tableName);
    // The grid of the opened table takes the focus once the palette is gone.
    QTimer::singleShot(100, this, [] { Q_EMIT AppNotifications::shared().focusTableView(); });
}

bool MainDatabaseView::isCommitting() const
{
    return m_session->isCommitting();
}

QCoro::Task<void> MainDatabaseView::commitAllChanges()
{
    // The window and its tab model may be deleted while the commit is awaited. These guarded
    // copies live in the coroutine frame and can still be read then, unlike the members.
    const QPointer<MainDatabaseView> self(this);
    const QPointer<TabModel> tabs(m_tabModel);
    // The rename callback may run while this coroutine is suspended, so it captures the guarded
    // tab model and not the window.
    QCoro::Task<std::optional<WindowCommitOutcome>> commit =
        WindowCommit::commit(m_session, m_editBuffer, [tabs](const QHash<QString, QString>& renames) {
            if (tabs)
                tabs->applyRenames(renames);
        });
    const std::optional<WindowCommitOutcome> outcome = co_await std::move(commit);
    // Nothing of the window may be touched before this check. Without an outcome there is nothing
    // to refresh or report.
    if (!self || !outcome)
        co_return;
    // Both steps can apply to one commit: if some edits went through before another failed, the
    // tabs reload and the failure is shown as well.
    if (outcome->appliedAnything())
        refreshTableTabs();
    if (outcome->failure)
        reportCommitFailure(outcome->failure);
}

void MainDatabaseView::refreshTableTabs()
{
    // The names are copied first because each request writes to the table states and sends
    // signals, which could disturb a loop over the hash itself. Tables with a state are refreshed
    // whether or not their tab is selected.
    const QStringList tableNames = m_tabModel->tableStates().keys();
    for (const QString& tableName : tableNames)
        m_tabModel->requestRefresh(tableName);
}

void MainDatabaseView::reportCommitFailure(const std::exception_ptr& failure)
{
    printLine(QStringLiteral("Commit failed: ") + databaseErrorMessage(failure));
    // A newer failure replaces the alert of an earlier one, so they do not pile up.
    if (m_commitFailure)
        m_commitFailure->close();
    m_commitFailure = makeAlert(this, QStringLiteral("Commit Failed"), commitFailureText(failure));
    m_commitFailure->addButton(QMessageBox::Ok);
    m_commitFailure->open();
}

void MainDatabaseView::discardAllChanges()
{
    // Clearing the buffer does not cover edits that tabs hold themselves; each tab that reports
    // some is asked separately to drop them.
    m_editBuffer->clear();
    for (const QString& tableName : m_tabModel->tablesWithUnsavedEdits())
        m_tabModel->requestDiscard(tableName);
}

void MainDatabaseView::refreshCurrentTab()
{
    const std::optional<DatabaseTab> selected = m_tabModel->selectedTab();
    if (selected && selected->isTable())
        m_tabModel->requestRefresh(selected->tableName());
}

void MainDatabaseView::toggleSidebar()
{
    m_sidebar->setVisible(!isSidebarVisible());
}

bool MainDatabaseView::isSidebarVisible() const
{
    // isHidden() tells whether the sidebar itself was hidden. isVisible() would also be false
    // while the whole window is not shown, and toggling would then go the wrong way.
    return !m_sidebar->isHidden();
}

void MainDatabaseView::requestCommandPalette()
{
    // The signal is sent on each request, even when the palette is already open and the next call
    // does nothing.
    Q_EMIT commandPaletteRequested();
    showCommandPalette();
}

bool MainDatabaseView::showSQLPreview() const
{
    return m_sqlPreview != nullptr;
}

SQLPreviewSheet* MainDatabaseView::sqlPreviewSheet() const
{
    return m_sqlPreview;
}

void MainDatabaseView::setShowSQLPreview(bool show)
{
    // The sheet pointer is itself the shown state. Past this check, a call with false has a sheet
    // to close and a call with true has none yet.
    if (show == showSQLPreview())
        return;
    if (!show) {
        // Taken first: closing the sheet dismisses it once more.
        SQLPreviewSheet* sheet = std::exchange(m_sqlPreview, nullptr);
        sheet->close();
        sheet->deleteLater();
        return;
    }
    m_sqlPreview = new SQLPreviewSheet(
        *m_editBuffer, m_session->databaseDriver(),
        [this] { setShowSQLPreview(false); }, m_settings, isDarkAppearance(), this);
    m_sqlPreview->open();
}

bool MainDatabaseView::showCreateTableDialog() const
{
    return m_createTableDialog != nullptr;
}

CreateTableDialog* MainDatabaseView::createTableDialog() const
{
    return m_createTableDialog;
}

void MainDatabaseView::setShowCreateTableDialog(bool show)
{
    if (show == showCreateTableDialog())
        return;
    if (!show) {
        // Closing the dialog sends finished, which calls this method again with false. With the
        // member already null, that second call stops at the check above. The deletion is deferred
        // because the call may come from the dialog's own signal.
        CreateTableDialog* dialog = std::exchange(m_createTableDialog, nullptr);
        dialog->close();
        dialog->deleteLater();
        return;
    }
    // Made afresh each time: nothing of an earlier showing is kept.
    m_createTableDialog = new CreateTableDialog(m_session, *m_editBuffer, this);
    connect(m_createTableDialog, &QDialog::finished, this, [this] { setShowCreateTableDialog(false); });
    m_createTableDialog->open();
}

bool MainDatabaseView::isDarkAppearance() const
{
    // Lightness runs from 0 to 255, so the limit is the middle: a window colour of 30 counts as
    // dark, one of 240 as light.
    return palette().color(QPalette::Window).lightness() < 128;
}

void MainDatabaseView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs on every show and before the first connect, so the session has this window's reset
    // before any switch asked for here.
    installDatabaseSwitchReset();
    // The exchange yields the old value: false on the first show, which goes on to connect, and
    // true on later ones, which stop here.
    if (std::exchange(m_wasShown, true))
        return;
    if (!m_session->isConnected())
        connectSession(m_session);
}

void MainDatabaseView::installDatabaseSwitchReset()
{
    m_switcher->installReset();
}

void MainDatabaseView::connectSidebar()
{
    DatabaseSidebarView* sidebar = m_sidebar;
    TabModel* tabs = m_tabModel;
    connect(sidebar, &DatabaseSidebarView::tableSingleClicked, tabs, &TabModel::openTableTemporarily);
    connect(sidebar, &DatabaseSidebarView::tableDoubleClicked, tabs, &TabModel::openTablePermanently);
    connect(sidebar, &DatabaseSidebarView::openSchemaRequested, tabs, &TabModel::openTableSchema);
    connect(sidebar, &DatabaseSidebarView::createTableRequested, tabs, &TabModel::openNewTableEditor);
    // Truncate and drop are not run from here: they become buffer edits that wait for a save or a
    // discard like the others.
    connect(sidebar, &DatabaseSidebarView::truncateRequested, this, &MainDatabaseView::queueTruncate);
    connect(sidebar, &DatabaseSidebarView::dropRequested, this, &MainDatabaseView::queueDrop);
    connect(sidebar, &DatabaseSidebarView::schemaSwitchRequested, m_switcher, &DatabaseSwitcher::handleSchemaSwitch);
    connect(sidebar, &DatabaseSidebarView::databaseSwitchRequested, m_switcher,
            &DatabaseSwitcher::handleDatabaseSwitch);
    connect(m_switcher, &DatabaseSwitcher::switchConfirmationRequested, this, &MainDatabaseView::showSwitchWarning);
}

void MainDatabaseView::showSwitchWarning()
{
    // The text names the waiting target, so a newer request needs a new question; the old one is
    // closed first.
    if (m_switchWarning)
        m_switchWarning->close();
    m_switchWarning =
        makeAlert(this, DatabaseSwitcher::switchWarningTitle(), m_switcher->switchWarningMessage());
    QPushButton* closeAll = addDiscardOrKeep(m_switchWarning, QStringLiteral("Close All Tabs"));
    connect(m_switchWarning, &QMessageBox::buttonClicked, this, [this, closeAll](QAbstractButton* button) {
        if (button == closeAll)
            m_switcher->confirmSwitch();
        else
            m_switcher->cancelSwitch();
    });
    m_switchWarning->open();
}

void MainDatabaseView::queueTruncate(const QString& tableName)
{
    m_editBuffer->truncateTable(std::make_shared<TruncateTableEdit>(
        DatabaseEdit::Header::fresh(tableName, m_session->editSchema()), false, false));
}

void MainDatabaseView::queueDrop(const QString& tableName)
{
    m_editBuffer->dropTable(std::make_shared<DropTableEdit>(
        DatabaseEdit::Header::fresh(tableName, m_session->editSchema()), false, true));
}

void MainDatabaseView::sessionErrorChanged()
{
    // Only an error that leaves the session without a connection opens this alert. Errors on a
    // live connection are not shown from here.
    if (m_session->errorMessage() && !m_session->isConnected())
        showConnectionError();
}

void MainDatabaseView::showConnectionError()
{
    const QString message = m_session->errorMessage().value_or(
        QStringLiteral("An unknown error occurred while connecting to the database."));
    // Repeated failures update the open alert in place instead of stacking a new one on it.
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

// Starts a new attempt and returns at once. If it fails too, the session's error signal brings up
// a fresh alert.
void MainDatabaseView::retryConnect()
{
    connectSession(m_session);
}

void MainDatabaseView::closeAfterFailedConnection()
{
    // The callback is optional and runs before the window closes. The timer is bound to this view,
    // so it does nothing if the view is deleted within the 100 ms.
    if (m_onDisconnect)
        m_onDisconnect();
    // Only this session's window closes; other connections stay open.
    QTimer::singleShot(100, this, [this] { window()->close(); });
}

void MainDatabaseView::closeSelectedTabOrWindow()
{
    // The selection is copied because closing the tab changes the model's own value. closeTab may
    // ask first, so the tab can still be open on return.
    if (const std::optional<DatabaseTab> selected = m_tabModel->selectedTab()) {
        m_tabModel->closeTab(*selected);
        return;
    }
    // With tabs open but none selected, or with no callback to run, the command does nothing.
    if (!m_tabModel->openTabs().isEmpty() || !m_onDisconnect)
        return;
    if (mustAskBeforeClosing())
        askBeforeClosing(m_onDisconnect);
    else
        m_onDisconnect();
}

bool MainDatabaseView::mustAskBeforeClosing()
{
    // Set once the user has agreed to discard, so the close that follows is not questioned again.
    if (m_discardConfirmed)
        return false;
    // Edits still held by a grid or a tab count as pending from here on.
    m_editBuffer->requestPendingEdits();
    const QHash<QString, TableTabState>& states = m_tabModel->tableStates();
    // Either store of edits is enough. A tab that reports unsaved edits counts even when its
    // change count is 0.
    return m_editBuffer->hasChanges()
        || std::any_of(states.cbegin(), states.cend(), [](const TableTabState& state) { return state.hasUnsavedEdits; });
}

QMessageBox* MainDatabaseView::windowCloseQuestion() const
{
    return m_windowCloseQuestion;
}

void MainDatabaseView::askBeforeClosing(std::function<void()> close)
{
    // One question at a time: a repeated request only brings it to the front, and the close action
    // of the first request stays the one that runs.
    if (m_windowCloseQuestion) {
        m_windowCloseQuestion->raise();
        return;
    }
    // The buffer's count is used when it is above 0; otherwise the tabs are added up. A tab with
    // unsaved edits counts as at least 1, so tabs reporting 0 and 3 give 4 and the question does
    // not speak of 0 changes.
    int count = m_editBuffer->changeCount();
    if (count == 0) {
        for (const TableTabState& state : m_tabModel->tableStates())
            count += state.hasUnsavedEdits ? std::max(state.changeCount, 1) : 0;
    }
    const QString message = QStringLiteral("This window has ") + QString::number(count)
        + QStringLiteral(" uncommitted change") + (count == 1 ? QString() : QStringLiteral("s"))
        + QStringLiteral(". Do you want to discard them and close the window?");
    m_windowCloseQuestion = makeAlert(this, QStringLiteral("Unsaved Changes"), message);
    QPushButton* discard = addDiscardOrKeep(m_windowCloseQuestion, QStringLiteral("Discard Changes"));
    connect(m_windowCloseQuestion, &QMessageBox::buttonClicked, this,
            [this, discard, close = std::move(close)](QAbstractButton* button) {
                // Any answer but the discard button keeps the window, and the signal tells
                // listeners that the close they wait for will not come.
                if (button != discard) {
                    Q_EMIT closeCancelled();
                    return;
                }
                // Must be set before the close action runs, or mustAskBeforeClosing would find the
                // same edits and ask again.
                m_discardConfirmed = true;
                // After the question has gone: closing runs on an event of its own.
                QTimer::singleShot(0, this, close);
            });
    m_windowCloseQuestion->open();
}

}  // namespace vorn
