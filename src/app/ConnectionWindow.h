#pragma once

#include "models/Connection.h"

#include <QWidget>

namespace vorn {

class ConnectionManager;
class ConnectionSelectionView;

// The connection window (objectName "connections"): the connection chooser.
// Closing it closes an open connection form; what else happens is the
// application's call.
class ConnectionWindow : public QWidget {
    Q_OBJECT

public:
    explicit ConnectionWindow(ConnectionManager& connectionManager, QWidget* parent = nullptr);

    ConnectionSelectionView& selectionView() const { return *m_selection; }
    // Comes forward with the type chooser (a form being typed stays).
    void showNewConnectionFlow();

Q_SIGNALS:
    void openRequested(const vorn::Connection& connection);
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ConnectionSelectionView* m_selection;
};

}  // namespace vorn
