#pragma once

#include <QWidget>
#include <memory>

class QListWidget;
class QListWidgetItem;

namespace vorn {

class AppSettings;
class DatabaseSession;
class SidebarRowDelegate;
class SidebarSelection;
class TabModel;

// The window's sidebar: the tables of the session's current schema. A click
// opens a table in the preview tab (in an ordinary tab with the
// openTableOnSingleClick setting), a double click in an ordinary tab.
class DatabaseSidebarView : public QWidget {
    Q_OBJECT

public:
    DatabaseSidebarView(std::shared_ptr<DatabaseSession> session, TabModel& tabModel, SidebarSelection& selection,
                        AppSettings& settings, QWidget* parent = nullptr);

    QListWidget& tableList() const { return *m_tableList; }

private:
    void applyLook();
    void showTables();
    void openOnClick(QListWidgetItem* item);

    std::shared_ptr<DatabaseSession> m_session;
    TabModel& m_tabModel;
    SidebarSelection& m_selection;
    AppSettings& m_settings;
    QListWidget* m_tableList;
    SidebarRowDelegate* m_rowDelegate;
};

}  // namespace vorn
