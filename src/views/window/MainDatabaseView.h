#pragma once

#include "models/DatabaseEdit.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>

class QMessageBox;

namespace vorn {

class AppSettings;
class CommandPaletteOverlay;
class CreateTableDialog;
class ConnectionManager;
class DatabaseSession;
class DatabaseSidebarView;
class DatabaseSwitcher;
class DatabaseTabBar;
class EditBuffer;
class PageSizeBinding;
class PendingChangesBar;
class BottomBarRoom;
class SQLPreviewSheet;
class SidebarSelection;
class TabContentArea;
class TabModel;
class TabViewFactory;
class WindowShortcuts;

// The content of one database window: the sidebar of tables beside the tab
// bar and the tabs' content. It owns the window's edit buffer, sidebar
// selection and tabs, connects the session when first shown, and reports a
// failed connection in "Connection Failed".
class MainDatabaseView : public QWidget {
    Q_OBJECT

public:
    // onDisconnect ends the session; it may be empty.
    MainDatabaseView(std::shared_ptr<DatabaseSession> session, ConnectionManager& connectionManager,
                     AppSettings& settings, std::function<void()> onDisconnect, QWidget* parent = nullptr);
    ~MainDatabaseView() override;

    DatabaseSession& session() const { return *m_session; }
    EditBuffer& editBuffer() const { return *m_editBuffer; }
    SidebarSelection& sidebarSelection() const { return *m_sidebarSelection; }
    TabModel& tabModel() const { return *m_tabModel; }
    DatabaseSidebarView& sidebar() const { return *m_sidebar; }
    DatabaseTabBar& tabBar() const { return *m_tabBar; }
    TabContentArea& contentArea() const { return *m_contentArea; }
    DatabaseSwitcher& switcher() const { return *m_switcher; }

    // "Name — Subtitle", the subtitle being the connection's label, else its
    // custom label; just the name when it has neither.
    QString title() const;

    PendingChangesBar& pendingChangesBar() const { return *m_changesBar; }

    // The save request: commit-all while the buffer holds pending edits;
    // with nothing pending, every table tab with local edits is asked to
    // commit them itself. Nothing starts while a commit runs.
    void saveAllChanges();
    // Sends every pending edit of the window in one transaction (on MySQL
    // and MariaDB the structure statements first, each committing itself)
    // through the session. Exactly the edits it carried out leave the buffer.
    // A failure is printed and shown in "Commit Failed". Never throws.
    QCoro::Task<void> commitAllChanges();
    // Drops every pending edit of the window and asks the table tabs with
    // local edits to drop theirs.
    void discardAllChanges();
    // A commit of this window's session is under way.
    bool isCommitting() const;

    // While true, the SQL preview sheet is open.
    bool showSQLPreview() const;
    void setShowSQLPreview(bool show);
    SQLPreviewSheet* sqlPreviewSheet() const;
    // While true, the create-table sheet is open; nothing in the window sets
    // it (the commands that create a table open a new-table tab).
    bool showCreateTableDialog() const;
    void setShowCreateTableDialog(bool show);
    CreateTableDialog* createTableDialog() const;

    // The table quick-open palette over the whole window: shown until a pick,
    // Escape or a click on the dimmed area. Showing it while it is shown
    // changes nothing; each new palette starts afresh.
    void showCommandPalette();
    bool isCommandPaletteShown() const;
    // The shown palette, else null.
    CommandPaletteOverlay* commandPaletteOverlay() const;

    // The window's commands behind its shortcuts.
    // Closes the selected tab; with no tab open, ends the session (asking
    // first when that would discard work).
    void closeSelectedTabOrWindow();
    // Whether closing the window must ask first: edits are pending or a table
    // tab holds local edits, and no earlier question was answered with
    // Discard Changes.
    bool mustAskBeforeClosing();
    // Asks "Unsaved Changes"; Discard Changes runs close, Cancel keeps
    // everything and announces closeCancelled(). An open question is raised
    // instead of asked again.
    void askBeforeClosing(std::function<void()> close);
    // The open "Unsaved Changes" question of the window, else null.
    QMessageBox* windowCloseQuestion() const;
    // Reloads the page of the selected table tab; other tabs are left alone.
    void refreshCurrentTab();
    // Shows or hides the sidebar at once.
    void toggleSidebar();
    bool isSidebarVisible() const;
    // Asks for the table quick-open palette (commandPaletteRequested); an
    // open palette stays open.
    void requestCommandPalette();

Q_SIGNALS:
    void titleChanged();
    void commandPaletteRequested();
    void closeCancelled();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    void observeNotifications();
    void installDatabaseSwitchReset();
    void connectSidebar();
    void showSwitchWarning();
    // The sidebar's table actions: pending edits with the current schema.
    void queueTruncate(const QString& tableName);
    void queueDrop(const QString& tableName);
    void sessionErrorChanged();
    void showConnectionError();
    void retryConnect();
    void closeAfterFailedConnection();
    QStringList paletteTables() const;
    void hideCommandPalette();
    void openTableFromPalette(const QString& tableName);
    bool isDarkAppearance() const;
    // After a commit that carried anything out the tabs reload.
    void refreshTableTabs();
    void reportCommitFailure(const std::exception_ptr& failure);

    std::shared_ptr<DatabaseSession> m_session;
    AppSettings& m_settings;
    std::function<void()> m_onDisconnect;
    EditBuffer* m_editBuffer;
    SidebarSelection* m_sidebarSelection;
    TabModel* m_tabModel;
    PageSizeBinding* m_pageSize;
    BottomBarRoom* m_barRoom;
    std::unique_ptr<TabViewFactory> m_viewFactory;
    DatabaseSwitcher* m_switcher;
    DatabaseSidebarView* m_sidebar = nullptr;
    DatabaseTabBar* m_tabBar = nullptr;
    TabContentArea* m_contentArea = nullptr;
    WindowShortcuts* m_shortcuts = nullptr;
    PendingChangesBar* m_changesBar = nullptr;
    QPointer<SQLPreviewSheet> m_sqlPreview;
    QPointer<CreateTableDialog> m_createTableDialog;
    QPointer<QMessageBox> m_commitFailure;
    QPointer<QMessageBox> m_connectionError;
    QPointer<QMessageBox> m_closeWarning;
    QPointer<QMessageBox> m_switchWarning;
    QPointer<QMessageBox> m_windowCloseQuestion;
    bool m_discardConfirmed = false;
    QPointer<CommandPaletteOverlay> m_commandPaletteOverlay;
    bool m_wasShown = false;
};

}  // namespace vorn
