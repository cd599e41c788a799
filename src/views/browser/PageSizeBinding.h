#pragma once

#include <QObject>
#include <memory>

namespace vorn {

class ConnectionManager;
class DatabaseSession;

// The rows per page of a window's table tabs: the page size of the session's
// connection, shared by all of them. A change goes into the session's
// connection at once and is stored with the saved connection; a connection
// that is not saved (an opened file) keeps it in memory only.
class PageSizeBinding : public QObject {
    Q_OBJECT

public:
    PageSizeBinding(std::shared_ptr<DatabaseSession> session, ConnectionManager& connectionManager,
                    QObject* parent = nullptr);

    int pageSize() const;
    void setPageSize(int rows);

Q_SIGNALS:
    void pageSizeChanged();

private:
    std::shared_ptr<DatabaseSession> m_session;
    ConnectionManager& m_connectionManager;
    qint64 m_lastPageSize;
};

}  // namespace vorn
