#pragma once

#include <QWidget>
#include <memory>

class QFrame;
class QGraphicsOpacityEffect;
class QLabel;

namespace vorn {

class AppSettings;
class DatabaseBreadcrumb;
class DatabaseSession;
class EditBuffer;
class SidebarRowDelegate;
class SidebarSelection;
class SidebarTableList;
class SidebarTableModel;
class TabModel;

// The window's sidebar: the breadcrumb that switches database and schema
// (only when there is something to switch between) above the list of the
// session's tables, sorted, with their pending state. While the session
// loads, the list is dimmed under "Loading..." and stays usable. The sidebar
// keeps no state of its own; it reports what the user asks for and the
// window decides what that means.
class DatabaseSidebarView : public QWidget {
    Q_OBJECT

public:
    // The tab model is read only, for the table of the selected tab.
    DatabaseSidebarView(std::shared_ptr<DatabaseSession> session, AppSettings& settings, EditBuffer& editBuffer,
                        SidebarSelection& selection, const TabModel& tabModel, QWidget* parent = nullptr);

    DatabaseBreadcrumb& breadcrumb() const { return *m_breadcrumb; }
    // The line under the breadcrumb, shown with it.
    QFrame& divider() const { return *m_divider; }
    SidebarTableList& tableList() const { return *m_tableList; }
    SidebarTableModel& tableModel() const { return *m_tableModel; }
    SidebarRowDelegate& rowDelegate() const { return *m_rowDelegate; }
    QWidget& loadingIndicator() const { return *m_loadingIndicator; }
    // The list's opacity: 0.3 while the session loads, else 1.
    qreal tableListOpacity() const;

Q_SIGNALS:
    // A click on a table, with the openTableOnSingleClick setting off.
    void tableSingleClicked(const QString& tableName);
    // A double click, Return, "Open", or a click with the setting on.
    void tableDoubleClicked(const QString& tableName);
    void openSchemaRequested(const QString& tableName);
    void truncateRequested(const QString& tableName);
    void dropRequested(const QString& tableName);
    void createTableRequested();
    void schemaSwitchRequested(const QString& schema);
    void databaseSwitchRequested(const QString& database);

private:
    QWidget* buildTableArea();
    QWidget* buildLoadingIndicator();
    void connectList();
    void connectSession();
    void showTables();
    void showCatalogue();
    void showLoading();
    void followSelectedTab();
    void applyLook();
    void routeSingleClick(const QString& tableName);

    std::shared_ptr<DatabaseSession> m_session;
    AppSettings& m_settings;
    const TabModel& m_tabModel;
    DatabaseBreadcrumb* m_breadcrumb;
    QFrame* m_divider;
    SidebarTableModel* m_tableModel;
    SidebarTableList* m_tableList;
    SidebarRowDelegate* m_rowDelegate;
    QGraphicsOpacityEffect* m_listOpacity;
    QWidget* m_loadingIndicator = nullptr;
    QLabel* m_loadingText = nullptr;
};

}  // namespace vorn
