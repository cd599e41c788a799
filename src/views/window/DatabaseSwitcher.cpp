/*
 * Carries a schema or database switch from the request to the clean-up. A request starts at once
 * when there is nothing to lose; otherwise its name waits for confirmSwitch or cancelSwitch. The
 * switch itself is a coroutine on the session, and the code that starts it cleans up nothing: the
 * session calls back through the hook from installReset, which empties the buffer and then resets
 * the tabs. The hook must therefore be in place before a switch starts.
 */
#include "views/window/DatabaseSwitcher.h"

#include "views/tabs/TabModel.h"
#include "models/EditBuffer.h"
#include "services/DatabaseSession.h"

#include <QPointer>
#include <QTimer>

namespace vorn {

namespace {
// Each runs to its end even when the window goes first; it holds the session.
QCoro::Task<void> switchSchema(std::shared_ptr<DatabaseSession> session, QString schema)
{
    // The parameters are taken by value so that the coroutine frame owns them; a reference could
    // dangle once the caller has returned.
    co_await session->setActiveSchema(std::move(schema));
}

QCoro::Task<void> switchDatabase(std::shared_ptr<DatabaseSession> session, QString database)
{
    co_await session->setActiveDatabase(std::move(database));
}
}  // namespace

DatabaseSwitcher::DatabaseSwitcher(std::shared_ptr<DatabaseSession> session, TabModel& tabModel,
                                   EditBuffer& editBuffer, QObject* parent)
    : QObject(parent), m_session(std::move(session)), m_tabModel(tabModel), m_editBuffer(editBuffer)
{
}

void DatabaseSwitcher::handleSchemaSwitch(const QString& schema)
{
    if (schema == m_session->currentSchema())
        return;
    if (!needsConfirmation()) {
        performSchemaSwitch(schema);
        return;
    }
    // The newest request replaces a waiting one of either kind, so confirmSwitch has a single name
    // to act on.
    m_pendingSchema = schema;
    m_pendingDatabase.reset();
    Q_EMIT switchConfirmationRequested();
}

void DatabaseSwitcher::handleDatabaseSwitch(const QString& database)
{
    if (database == m_session->connection().database)
        return;
    if (!needsConfirmation()) {
        performDatabaseSwitch(database);
        return;
    }
    m_pendingDatabase = database;
    m_pendingSchema.reset();
    Q_EMIT switchConfirmationRequested();
}

bool DatabaseSwitcher::needsConfirmation() const
{
    return !m_tabModel.openTabs().isEmpty() || m_editBuffer.hasChanges();
}

QString DatabaseSwitcher::switchWarningTitle()
{
    return QStringLiteral("Close All Tabs?");
}

int DatabaseSwitcher::discardedChangeCount() const
{
    // Tabs with 2 and 3 changes give 5, and the buffer is then not added. The buffer's count is
    // used only when the tabs add up to 0.
    int count = 0;
    for (const TableTabState& state : m_tabModel.tableStates()) {
        if (state.hasUnsavedEdits)
            count += state.changeCount;
    }
    return count > 0 ? count : m_editBuffer.changeCount();
}

QString DatabaseSwitcher::switchWarningMessage() const
{
    const int count = discardedChangeCount();
    QString target;
    if (m_pendingSchema)
        target = QStringLiteral("Switching to schema '") + *m_pendingSchema + QLatin1Char('\'');
    else if (m_pendingDatabase)
        target = QStringLiteral("Switching to database '") + *m_pendingDatabase + QLatin1Char('\'');
    if (count > 0) {
        if (target.isEmpty())
            return QStringLiteral("This will close all open tabs and discard uncommitted changes.");
        return target + QStringLiteral(" will close all open tabs and discard ") + QString::number(count)
            + QStringLiteral(" uncommitted change") + (count == 1 ? QString() : QStringLiteral("s"))
            + QStringLiteral(". Do you want to continue?");
    }
    if (target.isEmpty())
        return QStringLiteral("This will close all open tabs.");
    return target + QStringLiteral(" will close all open tabs. Do you want to continue?");
}

void DatabaseSwitcher::confirmSwitch()
{
    // Both names are taken out before the switch starts, so a second confirmation finds nothing to
    // do.
    const std::optional<QString> schema = std::exchange(m_pendingSchema, std::nullopt);
    const std::optional<QString> database = std::exchange(m_pendingDatabase, std::nullopt);
    if (schema)
        performSchemaSwitch(*schema);
    else if (database)
        performDatabaseSwitch(*database);
}

void DatabaseSwitcher::cancelSwitch()
{
    m_pendingSchema.reset();
    m_pendingDatabase.reset();
}

void DatabaseSwitcher::performSchemaSwitch(const QString& schema)
{
    // The returned task is dropped: a QCoro task starts running when called and goes on without
    // being awaited.
    switchSchema(m_session, schema);
}

void DatabaseSwitcher::performDatabaseSwitch(const QString& database)
{
    switchDatabase(m_session, database);
}

void DatabaseSwitcher::installReset()
{
    // The session is shared and may outlive this object, so the hook checks a guarded pointer
    // before it calls back.
    m_session->setOnDatabaseSwitch([switcher = QPointer(this)] {
        if (switcher)
            switcher->resetForSwitch();
    });
}

void DatabaseSwitcher::resetForSwitch()
{
    // Edits made against the old database or schema never reach the new one.
    m_editBuffer.clear();
    // The tabs close once the switching session first waits, after it has
    // stored the new name.
    QTimer::singleShot(0, this, [this] { m_tabModel.reset(); });
}

}  // namespace vorn
