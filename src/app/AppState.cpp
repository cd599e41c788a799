/*
 * Changes the session map before signalling, so listeners read the new state; removing an unknown
 * id signals nothing.
 */
#include "AppState.h"

#include "services/DatabaseSession.h"

namespace vorn {

void AppState::addSession(const QUuid& id, std::shared_ptr<DatabaseSession> session)
{
    m_sessions.insert(id, std::move(session));
    Q_EMIT sessionsChanged();
}

void AppState::removeSession(const QUuid& id)
{
    if (m_sessions.remove(id))
        Q_EMIT sessionsChanged();
}

}  // namespace vorn
