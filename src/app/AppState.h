#pragma once

#include <QHash>
#include <QObject>
#include <QUuid>
#include <memory>

namespace vorn {

class DatabaseSession;

// The open sessions of the application, one per database window, by the
// UUID the window was opened with.
class AppState : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const QHash<QUuid, std::shared_ptr<DatabaseSession>>& sessions() const { return m_sessions; }
    std::shared_ptr<DatabaseSession> session(const QUuid& id) const { return m_sessions.value(id); }
    void addSession(const QUuid& id, std::shared_ptr<DatabaseSession> session);
    void removeSession(const QUuid& id);

Q_SIGNALS:
    void sessionsChanged();

private:
    QHash<QUuid, std::shared_ptr<DatabaseSession>> m_sessions;
};

}  // namespace vorn
