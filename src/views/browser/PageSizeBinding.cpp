/*
 * Reads and writes the page size held in the session's connection, and turns the session's general
 * change signal into one for the page size alone.
 */
#include "views/browser/PageSizeBinding.h"

#include "services/ConnectionManager.h"
#include "services/DatabaseSession.h"

namespace vorn {

PageSizeBinding::PageSizeBinding(std::shared_ptr<DatabaseSession> session, ConnectionManager& connectionManager,
                                 QObject* parent)
    : QObject(parent)
    , m_session(std::move(session))
    , m_connectionManager(connectionManager)
    , m_lastPageSize(m_session->connection().pageSize)
{
    connect(m_session.get(), &DatabaseSession::connectionChanged, this, [this] {
        const qint64 pageSize = m_session->connection().pageSize;
        // The exchange stores the new size while comparing it with the old, so a connection change
        // that leaves the size at 100 emits nothing.
        if (pageSize != std::exchange(m_lastPageSize, pageSize))
            Q_EMIT pageSizeChanged();
    });
}

int PageSizeBinding::pageSize() const
{
    return int(m_session->connection().pageSize);
}

void PageSizeBinding::setPageSize(int rows)
{
    Connection connection = m_session->connection();
    if (connection.pageSize == rows)
        return;
    connection.pageSize = rows;
    m_session->setConnection(connection);
    m_connectionManager.savePageSize(connection.id, rows);
}

}  // namespace vorn
