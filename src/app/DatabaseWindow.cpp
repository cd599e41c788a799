/*
 * Hosts the main view of one session and ties the window's title, geometry and closing to it. A
 * close either starts the view's question and is refused for now, or goes through, stores the
 * geometry and reports the session id.
 */
#include "DatabaseWindow.h"

#include "utilities/PreferencesStore.h"
#include "views/window/MainDatabaseView.h"

#include <QApplication>
#include <QCloseEvent>

namespace vorn {

namespace {
// Where the last database window was and how large, for the next one.
const QString geometryKey = QStringLiteral("MainDatabaseWindow");
}  // namespace

DatabaseWindow::DatabaseWindow(const QUuid& sessionId, std::shared_ptr<DatabaseSession> session,
                               ConnectionManager& connectionManager, AppSettings& settings,
                               std::function<void()> onDisconnect, QWidget* parent)
    : QMainWindow(parent)
    , m_sessionId(sessionId)
    , m_mainView(new MainDatabaseView(std::move(session), connectionManager, settings, std::move(onDisconnect), this))
{
    setObjectName(QStringLiteral("database"));
    setAttribute(Qt::WA_DeleteOnClose);
    setCentralWidget(m_mainView);
    // With nothing stored yet the value is an empty byte array, which restoreGeometry rejects, so
    // the default size applies.
    if (!restoreGeometry(PreferencesStore::open()->value(geometryKey).toByteArray()))
        resize(1200, 800);
    // Set once by hand, since the connection below catches later changes only.
    setWindowTitle(m_mainView->title());
    connect(m_mainView, &MainDatabaseView::titleChanged, this, [this] { setWindowTitle(m_mainView->title()); });
    connect(m_mainView, &MainDatabaseView::closeCancelled, this, &DatabaseWindow::closeCancelled);
}

DatabaseWindow* DatabaseWindow::active()
{
    // An alert of a database window is a window of its own.
    for (QWidget* window = QApplication::activeWindow(); window; window = window->parentWidget()) {
        // The active window itself is tried first, then its parents, so a dialog leads back to the
        // database window it belongs to.
        if (auto* databaseWindow = qobject_cast<DatabaseWindow*>(window))
            return databaseWindow;
    }
    return nullptr;
}

SidebarSelection& DatabaseWindow::sidebarSelection() const
{
    return m_mainView->sidebarSelection();
}

EditBuffer& DatabaseWindow::editBuffer() const
{
    return m_mainView->editBuffer();
}

void DatabaseWindow::closeEvent(QCloseEvent* event)
{
    if (m_mainView->mustAskBeforeClosing()) {
        event->ignore();
        // The callback closes again and so re-enters this handler; that second close goes through
        // once the view no longer needs to ask.
        m_mainView->askBeforeClosing([this] { close(); });
        return;
    }
    QMainWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    PreferencesStore::open()->setValue(geometryKey, saveGeometry());
    // Deletion on close is deferred by Qt, so the window still exists while receivers handle this
    // signal.
    Q_EMIT closed(m_sessionId);
}

}  // namespace vorn
