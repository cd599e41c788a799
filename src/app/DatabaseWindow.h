#pragma once

#include <QMainWindow>
#include <QUuid>
#include <functional>
#include <memory>

namespace vorn {

class AppSettings;
class ConnectionManager;
class DatabaseSession;
class EditBuffer;
class MainDatabaseView;
class SidebarSelection;

// The window of one open session (objectName "database"), titled after its
// connection. It deletes itself once closed; closing it with work pending asks
// first. It opens where the last one closed ("MainDatabaseWindow"), else at
// 1200 x 800.
class DatabaseWindow : public QMainWindow {
    Q_OBJECT

public:
    DatabaseWindow(const QUuid& sessionId, std::shared_ptr<DatabaseSession> session,
                   ConnectionManager& connectionManager, AppSettings& settings, std::function<void()> onDisconnect,
                   QWidget* parent = nullptr);

    // The database window that is the active window, if any: its sidebar
    // selection and edit buffer are the ones the application's commands use.
    static DatabaseWindow* active();

    QUuid sessionId() const { return m_sessionId; }
    MainDatabaseView& mainView() const { return *m_mainView; }
    SidebarSelection& sidebarSelection() const;
    EditBuffer& editBuffer() const;

Q_SIGNALS:
    void closed(const QUuid& sessionId);
    // A close was answered with Cancel: the window and its edits stay.
    void closeCancelled();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QUuid m_sessionId;
    MainDatabaseView* m_mainView;
};

}  // namespace vorn
