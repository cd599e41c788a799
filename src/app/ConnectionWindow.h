#pragma once

#include "models/Connection.h"

#include <QWidget>

class QListWidget;
class QStackedWidget;

namespace vorn {

class ConnectionManager;

// The connection window (objectName "connections"): the saved connections
// by name; a double click opens one. Closing it is the application's call.
class ConnectionWindow : public QWidget {
    Q_OBJECT

public:
    explicit ConnectionWindow(ConnectionManager& connectionManager, QWidget* parent = nullptr);

    QListWidget& connectionList() const { return *m_list; }

Q_SIGNALS:
    void openRequested(const vorn::Connection& connection);
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showConnections();

    ConnectionManager& m_connectionManager;
    QStackedWidget* m_pages;
    QListWidget* m_list;
    QList<Connection> m_shown;
};

}  // namespace vorn
