#pragma once

#include "AppMenuBar.h"
#include "models/Connection.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <memory>
#include <optional>

namespace vorn {

class AppSettings;
class AppState;
class ConnectionManager;
class ConnectionWindow;
class DatabaseWindow;
class SettingsView;

// The application: the connection window, one database window per open
// session, and the rules between them. The connection window hides while a
// database window is open and comes back when the last one closes; closing it
// with no database window open quits, as there is no dock to return from.
// The settings window is one for the application and outlives sessions.
class VornApp : public QObject {
    Q_OBJECT

public:
    explicit VornApp(AppSettings& settings, QObject* parent = nullptr);
    ~VornApp() override;

    // Applies the appearance and opens the SQLite file the program was
    // started with; without one, shows the connection window.
    void start(const QStringList& arguments);

    // A new session for the connection, in a database window of its own.
    DatabaseWindow* openConnection(const Connection& connection);
    // Opens a SQLite file (extension "db", "sqlite" or "sqlite3") as an
    // unsaved connection; other files are ignored (null).
    DatabaseWindow* openFile(const QString& path);
    // The unsaved connection "Opened File: " + the file's name without its
    // extension, for a SQLite file; nothing for another file.
    static std::optional<Connection> fileConnection(const QString& path);

    AppState& appState() const { return *m_appState; }
    ConnectionManager& connectionManager() const { return *m_connectionManager; }
    ConnectionWindow& connectionWindow() const { return *m_connectionWindow; }
    QList<DatabaseWindow*> databaseWindows() const;
    // The open settings window, else null.
    SettingsView* settingsWindow() const;

    // Shows the settings window, or brings the open one forward.
    void showSettings();
    // Closes every database window as its close button does, then the
    // others, and asks to quit (quitRequested). A window's Cancel stops it.
    void quit();

Q_SIGNALS:
    void quitRequested();

private:
    // The database window's onDisconnect: ends the session, closes its
    // window and brings the connection window back.
    QCoro::Task<void> disconnectSession(QUuid sessionId);
    QCoro::Task<void> endSession(QUuid sessionId);
    void databaseWindowClosed(const QUuid& sessionId);
    void connectionWindowCloseRequested();
    void bringConnectionWindowForward();
    void closeWindowsForQuit();
    AppMenuBar::Commands menuCommands();

    AppSettings& m_settings;
    AppState* m_appState;
    ConnectionManager* m_connectionManager;
    std::unique_ptr<ConnectionWindow> m_connectionWindow;
    QHash<QUuid, QPointer<DatabaseWindow>> m_databaseWindows;
    QSet<QUuid> m_endingSessions;
    QPointer<SettingsView> m_settingsWindow;
    bool m_quitting = false;
};

}  // namespace vorn
