#pragma once

#include <QObject>

namespace vorn {

// The application's named notifications, one signal each; posting is
// emitting. Windows act on one only while they are the active window.
class AppNotifications : public QObject {
    Q_OBJECT

public:
    static AppNotifications& shared();

Q_SIGNALS:
    void saveAllChanges();
    void createNewTable();
    void focusTableView();
    void showNewConnectionFlow();

private:
    AppNotifications() = default;
};

}  // namespace vorn
