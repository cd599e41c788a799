/*
 * Runs the lifetime of sessions and windows. Each opened connection gets a fresh UUID that keys
 * both the session in AppState and the window in m_databaseWindows. A window reports its end
 * through its closed signal, and databaseWindowClosed then ends the session and decides what comes
 * next: more quitting, or the connection window. A disconnect goes the other way, session first
 * and window second, so both routes meet in endSession, which lets one session end only once.
 * m_quitting carries a quit across windows that put off their answer.
 */
#include "VornApp.h"

#include "AppState.h"
#include "Appearance.h"
#include "ConnectionWindow.h"
#include "DatabaseWindow.h"
#include "models/AppSettings.h"
#include "services/ConnectionManager.h"
#include "services/DatabaseSession.h"
#include "services/KeychainService.h"
#include "views/settings/SettingsView.h"

#include <QFileInfo>
#include <QLayout>
#include <QTimer>

namespace vorn {

namespace {
// Rows per page for a connection that was never saved.
constexpr qint64 defaultPageSize = 1000;
}  // namespace

// The manager has to be created before the connection window, which takes a reference to it. On
// destruction the window, a member, goes before the manager, a QObject child.
VornApp::VornApp(AppSettings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_appState(new AppState(this))
    , m_connectionManager(new ConnectionManager(this))
    , m_connectionWindow(std::make_unique<ConnectionWindow>(*m_connectionManager))
{
    KeychainService::installAsPasswordReader();
    m_connectionWindow->layout()->setMenuBar(
        new AppMenuBar(AppMenuBar::WindowKind::connection, menuCommands(), m_connectionWindow.get()));
    connect(m_connectionWindow.get(), &ConnectionWindow::openRequested, this, &VornApp::openConnection);
    connect(m_connectionWindow.get(), &ConnectionWindow::closeRequested, this, &VornApp::connectionWindowCloseRequested);
    // Covers later changes of the setting; start() applies the value it has at launch.
    connect(&m_settings, &AppSettings::appearanceModeChanged, this,
            [this] { Appearance::apply(m_settings.appearanceMode()); });
}

VornApp::~VornApp()
{
    // The windows have no parent, so those still open are deleted here, while the manager and
    // settings they refer to still exist. A window already gone reads as null, and deleting null
    // does nothing.
    for (const QPointer<DatabaseWindow>& window : std::as_const(m_databaseWindows))
        delete window.data();
    delete m_settingsWindow.data();
}

void VornApp::start(const QStringList& arguments)
{
    Appearance::apply(m_settings.appearanceMode());
    // A file that opens goes straight to its database window; the connection
    // window stays hidden until that window closes.
    if (arguments.size() > 1 && openFile(arguments.at(1)))
        return;
    bringConnectionWindowForward();
}

// Returns a snapshot, so a caller may close windows while looping over it even though closing
// changes m_databaseWindows. Entries whose window was destroyed are skipped.
QList<DatabaseWindow*> VornApp::databaseWindows() const
{
    QList<DatabaseWindow*> windows;
    for (const QPointer<DatabaseWindow>& window : m_databaseWindows) {
        if (window)
            windows.append(window);
    }
    return windows;
}

DatabaseWindow* VornApp::openConnection(const Connection& connection)
{
    const QUuid sessionId = QUuid::createUuid();
    auto session = std::make_shared<DatabaseSession>(connection);
    m_appState->addSession(sessionId, session);
    // The callback captures the id by value, and disconnectSession takes its own copy, so the
    // coroutine keeps a valid id even after the window and its callback are gone.
    auto* window = new DatabaseWindow(sessionId, session, *m_connectionManager, m_settings,
                                      [this, sessionId] { disconnectSession(sessionId); });
    window->setMenuBar(new AppMenuBar(AppMenuBar::WindowKind::database, menuCommands(), window));
    connect(window, &DatabaseWindow::closed, this, &VornApp::databaseWindowClosed);
    // A cancelled close also cancels the quit; otherwise closing this window later would go on to
    // close the others.
    connect(window, &DatabaseWindow::closeCancelled, this, [this] { m_quitting = false; });
    m_databaseWindows.insert(sessionId, window);
    window->show();
    // The new window may close again within these 100 ms, so the list is read when the timer
    // fires, not now.
    QTimer::singleShot(100, this, [this] {
        // Never leave the application without a window.
        if (!databaseWindows().isEmpty())
            m_connectionWindow->hide();
    });
    return window;
}

// Only the extension is tested, without regard to case; the file is not opened. For
// "/data/shop.backup.SQLite" the suffix is "SQLite" and the name becomes "Opened File:
// shop.backup".
std::optional<Connection> VornApp::fileConnection(const QString& path)
{
    const QFileInfo file(path);
    static const QStringList sqliteExtensions{QStringLiteral("db"), QStringLiteral("sqlite"), QStringLiteral("sqlite3")};
    if (!sqliteExtensions.contains(file.suffix(), Qt::CaseInsensitive))
        return std::nullopt;
    Connection connection;
    connection.id = QUuid::createUuid();
    connection.name = QStringLiteral("Opened File: ") + file.completeBaseName();
    connection.type = DatabaseType::sqlite;
    connection.filePath = file.absoluteFilePath();
    connection.createdAt = QDateTime::currentDateTimeUtc();
    connection.pageSize = defaultPageSize;
    connection.sslMode = SSLMode::disable;
    return connection;
}

DatabaseWindow* VornApp::openFile(const QString& path)
{
    const std::optional<Connection> connection = fileConnection(path);
    return connection ? openConnection(*connection) : nullptr;
}

QCoro::Task<void> VornApp::disconnectSession(QUuid sessionId)
{
    // The application object can be destroyed while the coroutine is suspended, so no member may
    // be touched after a co_await until this pointer is checked.
    const QPointer<VornApp> self(this);
    co_await endSession(sessionId);
    if (!self)
        co_return;
    // The window may have closed during the wait, in which case the lookup gives null. If it
    // closes now, its closed signal calls endSession again, which finds the session removed and
    // returns.
    if (DatabaseWindow* window = m_databaseWindows.value(sessionId))
        window->close();
    // The connection window comes forward even while other database windows remain open.
    QTimer::singleShot(200, this, &VornApp::bringConnectionWindowForward);
}

QCoro::Task<void> VornApp::endSession(QUuid sessionId)
{
    const std::shared_ptr<DatabaseSession> session = m_appState->session(sessionId);
    // The second test covers a call that arrives while the first is still waiting for the
    // disconnect: the session is still registered then, but must not be disconnected twice.
    if (!session || m_endingSessions.contains(sessionId))
        co_return;
    m_endingSessions.insert(sessionId);
    const QPointer<VornApp> self(this);
    co_await session->disconnect(false);
    if (!self)
        co_return;
    m_endingSessions.remove(sessionId);
    m_appState->removeSession(sessionId);
}

void VornApp::databaseWindowClosed(const QUuid& sessionId)
{
    m_databaseWindows.remove(sessionId);
    // The task is not awaited. A QCoro task starts at once and runs on by itself, so the
    // disconnect finishes in the background.
    endSession(sessionId);
    // The zero timer lets this window's close finish before the next window is asked to close.
    if (m_quitting)
        QTimer::singleShot(0, this, &VornApp::closeWindowsForQuit);
    else if (databaseWindows().isEmpty())
        bringConnectionWindowForward();
}

AppMenuBar::Commands VornApp::menuCommands()
{
    return {[this] { showSettings(); }, [this] { quit(); }};
}

SettingsView* VornApp::settingsWindow() const
{
    return m_settingsWindow;
}

void VornApp::showSettings()
{
    if (!m_settingsWindow)
        m_settingsWindow = new SettingsView(m_settings);
    if (m_settingsWindow->isMinimized())
        m_settingsWindow->showNormal();
    else
        m_settingsWindow->show();
    m_settingsWindow->raise();
    m_settingsWindow->activateWindow();
}

void VornApp::quit()
{
    m_quitting = true;
    closeWindowsForQuit();
}

void VornApp::closeWindowsForQuit()
{
    // A queued call can arrive after the quit was cancelled or completed; it must then close
    // nothing.
    if (!m_quitting)
        return;
    for (DatabaseWindow* window : databaseWindows()) {
        // A window that asks first goes on with the quit from its answer.
        if (!window->close())
            return;
    }
    // Reset before the end, so that timers queued by the windows just closed find nothing to do.
    m_quitting = false;
    if (m_settingsWindow)
        m_settingsWindow->close();
    m_connectionWindow->hide();
    Q_EMIT quitRequested();
}

void VornApp::connectionWindowCloseRequested()
{
    if (databaseWindows().isEmpty())
        Q_EMIT quitRequested();
    else
        m_connectionWindow->hide();
}

void VornApp::bringConnectionWindowForward()
{
    m_connectionWindow->show();
    m_connectionWindow->raise();
    m_connectionWindow->activateWindow();
}

}  // namespace vorn
