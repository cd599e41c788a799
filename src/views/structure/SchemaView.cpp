/*
 * Loads a table's columns through the session and keeps them beside the one new-column entry that
 * may be open. Each grid update gets a full snapshot built from those columns, the edit buffer's
 * pending drops and alterations, the entry and the settings. The grid's callbacks then change
 * either the edit buffer or the entry; changes to the entry ask for a rebuild here themselves.
 */
#include "views/structure/SchemaView.h"

#include "database/DatabaseDriver.h"
#include "models/AppSettings.h"
#include "models/EditBuffer.h"
#include "services/DatabaseSession.h"
#include "views/structure/SchemaTableView.h"

#include <QStackedWidget>
#include <cmath>

namespace vorn {

SchemaView::SchemaView(std::shared_ptr<DatabaseSession> session, EditBuffer& editBuffer, QString tableName,
                       AppSettings& settings, QWidget* parent)
    : StructurePane(std::move(session), editBuffer, std::move(tableName), settings, QStringLiteral("Loading schema..."),
                    QStringLiteral("Error loading schema"), parent)
{
}

// The result is a function that stores the columns. Until the caller runs it, m_schema keeps its
// old content. The function holds a plain this, so it may run only while the pane exists.
QCoro::Task<std::function<void()>> SchemaView::readItems()
{
    // The coroutine's own copy keeps the session alive while the read is suspended.
    const std::shared_ptr<DatabaseSession> session = m_session;
    QCoro::Task<QList<ColumnInfo>> read = session->getTableSchema(m_tableName, sortColumn(), sortAscending());
    QList<ColumnInfo> columns = co_await std::move(read);
    co_return [this, columns = std::move(columns)] {
        m_schema = columns;
        Q_EMIT columnCountChanged(int(m_schema.size()));
    };
}

QWidget* SchemaView::updatedGrid()
{
    // Created on the first call and reused after that, so the session's features at that moment
    // decide the grid's column set.
    if (!m_grid)
        m_grid = new SchemaTableView(SchemaTableFlags::fromFeatures(m_session->supportedFeatures()), m_stack);
    m_grid->update(gridInputs());
    return m_grid;
}

SchemaTableInputs SchemaView::gridInputs()
{
    const SchemaTableFlags flags = SchemaTableFlags::fromFeatures(m_session->supportedFeatures());
    const std::shared_ptr<DatabaseDriver> driver = m_session->databaseDriver();
    SchemaTableInputs inputs;
    inputs.columns = m_schema;
    inputs.availableTypes = m_session->getDataTypes();
    // Rounds to the nearest whole pixel, halves upward: 22.5 gives 23.
    inputs.rowHeight = int(std::lround(m_settings.dataRowLineHeight()));
    inputs.font = m_settings.getDataRowNSFont();
    inputs.alternatingRows = m_settings.showAlternatingRows();
    // Stays false when the session has no driver.
    inputs.quotedDefaultsAsValues = driver && driver->dialect() == SqlDialect::postgres;
    inputs.sortColumn = sortColumn();
    inputs.sortAscending = sortAscending();
    inputs.onSortChange = [this](const QString& key, bool ascending) { changeSort(key, ascending); };
    inputs.deletedColumnNames = m_editBuffer.getPendingColumnDrops(m_tableName);
    inputs.alteredColumns = m_editBuffer.getPendingColumnAlterations(m_tableName);
    inputs.pendingNewColumn = m_pendingNewColumn;
    // An empty optional closes the entry; a value replaces it.
    inputs.setPendingNewColumn = [this](const std::optional<PendingColumnEdit>& entry) {
        m_pendingNewColumn = entry;
        scheduleRebuild();
    };
    inputs.onAddToBuffer = [this](const PendingColumnEdit& entry) { addPendingColumnToBuffer(entry); };
    inputs.onCancelPending = [this] { cancelEntry(); };
    inputs.onUndo = [this] { m_editBuffer.undo(); };
    // Without the right to alter, these callbacks stay unset, and the grid reads that as "not
    // offered": drops are disallowed and a double click on the empty area does nothing.
    if (flags.canAlterTable) {
        inputs.onDeleteColumn = [this](const QString& name) { toggleDrop(name); };
        inputs.onAlterColumn = [this](const QString& name, const ColumnAlteration& alteration,
                                      const ColumnInfo& loaded) { alterColumn(name, alteration, loaded); };
        inputs.onDoubleClickEmpty = [this] { openFreshEntry(); };
    }
    return inputs;
}

// The first call queues the drop, the next one withdraws it. Alterations discarded by the first
// call are not brought back by the second.
void SchemaView::toggleDrop(const QString& columnName)
{
    if (m_editBuffer.isColumnPendingDrop(columnName, m_tableName)) {
        m_editBuffer.removeColumnDrop(columnName, m_tableName);
        return;
    }
    // Lives to the end of the function, so it spans both changes below.
    const EditBuffer::ChangeBatch batch(m_editBuffer);
    // A column about to be dropped keeps no alterations, so the two kinds of edit are not pending
    // together for it.
    m_editBuffer.removeColumnAlterations(columnName, m_tableName);
    m_editBuffer.dropColumn(std::make_shared<DropColumnEdit>(DatabaseEdit::Header::fresh(m_tableName, editSchema()),
                                                             columnName, false));
}

void SchemaView::alterColumn(const QString& columnName, const ColumnAlteration& alteration, const ColumnInfo& loaded)
{
    m_editBuffer.alterColumn(m_tableName, editSchema(), columnName, alteration, loaded);
}

void SchemaView::addPendingColumnToBuffer(const PendingColumnEdit& entry)
{
    // A nameless entry is not queued and stays open as it is.
    if (entry.name.isEmpty())
        return;
    ColumnDefinition column;
    column.name = entry.name;
    column.type = entry.type;
    column.nullable = entry.nullable;
    // Empty text means no default at all, not a default of an empty string. Typing 0 queues the
    // string "0".
    if (!entry.defaultValue.isEmpty())
        column.defaultValue = EditValue::string(entry.defaultValue);
    m_editBuffer.addColumn(
        std::make_shared<AddColumnEdit>(DatabaseEdit::Header::fresh(m_tableName, editSchema()), std::move(column)));
    // Comes last, since it replaces the open entry; by now the values have been copied into the
    // edit.
    openFreshEntry();
}

void SchemaView::openFreshEntry()
{
    // Overwrites an entry that is already open, together with what was typed in it.
    m_pendingNewColumn = PendingColumnEdit{};
    scheduleRebuild();
}

void SchemaView::cancelEntry()
{
    m_pendingNewColumn.reset();
    scheduleRebuild();
}

}  // namespace vorn
