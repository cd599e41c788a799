#pragma once

#include "models/Connection.h"

#include <QWidget>

class QLabel;
class QStackedWidget;

namespace vorn {

class ConnectionListView;
class ConnectionManager;

// The connection window's content: what the saved lists could not use, if
// anything, above pages of which one shows at a time: the saved-connection
// list, or the empty state while there is no saved connection, or a page the
// window puts in front of them (a form).
class ConnectionSelectionView : public QWidget {
    Q_OBJECT

public:
    explicit ConnectionSelectionView(ConnectionManager& manager, QWidget* parent = nullptr);

    ConnectionListView& connectionList() const { return *m_list; }
    QLabel& storeProblems() const { return *m_problems; }
    // Shows the page (taking it in) instead of the list, until
    // showConnectionList(); the list's shortcuts rest meanwhile.
    void showPage(QWidget* page);
    void showConnectionList();
    bool isShowingConnectionList() const;

Q_SIGNALS:
    void openRequested(const vorn::Connection& connection);

private:
    void refresh();

    ConnectionManager& m_manager;
    QLabel* m_problems;
    QStackedWidget* m_pages;
    QWidget* m_emptyPage;
    ConnectionListView* m_list;
};

}  // namespace vorn
