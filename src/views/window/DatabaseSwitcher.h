#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace vorn {

class DatabaseSession;
class EditBuffer;
class TabModel;

// Switches a window's session to another database or schema. Every open tab
// and every pending edit belongs to the old one, so a switch closes all tabs
// and empties the edit buffer; while tabs are open or edits are pending it
// asks first ("Close All Tabs?"). Picking the current name does nothing.
class DatabaseSwitcher : public QObject {
    Q_OBJECT

public:
    DatabaseSwitcher(std::shared_ptr<DatabaseSession> session, TabModel& tabModel, EditBuffer& editBuffer,
                     QObject* parent = nullptr);

    void handleSchemaSwitch(const QString& schema);
    void handleDatabaseSwitch(const QString& database);

    // The names waiting for the answer; at most one is set.
    const std::optional<QString>& pendingSchemaSwitchName() const { return m_pendingSchema; }
    const std::optional<QString>& pendingDatabaseSwitchName() const { return m_pendingDatabase; }

    static QString switchWarningTitle();
    QString switchWarningMessage() const;
    // "Close All Tabs": switches to the waiting name.
    void confirmSwitch();
    // "Cancel": nothing changes.
    void cancelSwitch();

    // Has the session, on every switch it carries out, empty the buffer at
    // once and close every tab once the switch first waits.
    void installReset();

Q_SIGNALS:
    // A switch waits for the answer to switchWarningMessage().
    void switchConfirmationRequested();

private:
    bool needsConfirmation() const;
    // The uncommitted changes the switch discards: those the table tabs
    // count, else the buffer's pending edits.
    int discardedChangeCount() const;
    void performSchemaSwitch(const QString& schema);
    void performDatabaseSwitch(const QString& database);
    void resetForSwitch();

    std::shared_ptr<DatabaseSession> m_session;
    TabModel& m_tabModel;
    EditBuffer& m_editBuffer;
    std::optional<QString> m_pendingSchema;
    std::optional<QString> m_pendingDatabase;
};

}  // namespace vorn
