#pragma once

#include "models/Connection.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace vorn {

class ConnectionFormView;
class ConnectionListView;
class ConnectionManager;
struct ConnectionURL;

// The connection window's content: what the saved lists could not use, if
// anything, above pages of which one shows at a time: the saved-connection
// list, or the empty state while there is no saved connection, or a page the
// window puts in front of them: the type chooser, a connection form or the
// URL import. "New Connection" under the list starts the chooser.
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

    QPushButton& newConnectionButton() const { return *m_newConnection; }
    // The type chooser, unless a form or the import is open: that stays as
    // typed.
    void showNewConnectionFlow();
    void editConnection(const vorn::Connection& connection);
    // The chooser, form or import in front, if any.
    QWidget* openFlowPage() const { return m_flowPage; }
    // Closes the chooser, form or import without saving.
    void closeFlow();

Q_SIGNALS:
    void openRequested(const vorn::Connection& connection);

private:
    void refresh();
    void showFlowPage(QWidget* page);
    void showForm(ConnectionFormView* form);
    void showImport();
    void formSaved(const QString& warning);

    ConnectionManager& m_manager;
    QLabel* m_problems;
    QStackedWidget* m_pages;
    QWidget* m_emptyPage;
    ConnectionListView* m_list;
    QWidget* m_listFooter;
    QPushButton* m_newConnection;
    QPointer<QWidget> m_flowPage;
};

}  // namespace vorn
