/*
 * Keeps the loaded indexes and the open new-index entry, and mediates between the grid and the
 * edit buffer. A load stores its list through the function readItems() returns; updatedGrid() then
 * creates the grid if needed and hands it a full set of inputs built from the pane's state. The
 * callbacks in those inputs lead back here, where drops, alterations and finished entries become
 * edits in the buffer. Changes to the open entry live only in the pane, so the methods that make
 * them schedule a rebuild themselves.
 */
#include "views/structure/IndexesView.h"

#include "database/DatabaseDriver.h"
#include "models/AppSettings.h"
#include "models/EditBuffer.h"
#include "services/DatabaseSession.h"
#include "views/structure/IndexEditRules.h"
#include "views/structure/IndexTableView.h"

#include <QStackedWidget>
#include <cmath>

namespace vorn {

IndexesView::IndexesView(std::shared_ptr<DatabaseSession> session, EditBuffer& editBuffer, QString tableName,
                         AppSettings& settings, QWidget* parent)
    : StructurePane(std::move(session), editBuffer, std::move(tableName), settings, QStringLiteral("Loading indexes..."),
                    QStringLiteral("Error loading indexes"), parent)
{
}

// The list reaches m_indexes only when the caller runs the returned function. A result whose
// function is never run leaves the pane as it was.
QCoro::Task<std::function<void()>> IndexesView::readItems()
{
    // The local pointer keeps the session alive while the coroutine is suspended. The members are
    // read before the wait, and nothing after it touches the pane until the returned function
    // runs.
    const std::shared_ptr<DatabaseSession> session = m_session;
    QCoro::Task<QList<IndexInfo>> read = session->getTableIndexes(m_tableName, sortColumn(), sortAscending());
    QList<IndexInfo> indexes = co_await std::move(read);
    co_return [this, indexes = std::move(indexes)] {
        m_indexes = indexes;
        Q_EMIT indexCountChanged(int(m_indexes.size()));
    };
}

QWidget* IndexesView::updatedGrid()
{
    // The grid is made once and reused, so its column set comes from the features and dialect
    // known at this first call. Without a driver the SQLite dialect stands in.
    if (!m_grid) {
        const std::shared_ptr<DatabaseDriver> driver = m_session->databaseDriver();
        m_grid = new IndexTableView(
            IndexTableFlags::fromFeatures(m_session->supportedFeatures(), driver ? driver->dialect() : SqlDialect::sqlite),
            m_stack);
    }
    m_grid->update(gridInputs());
    return m_grid;
}

PendingIndexEdit IndexesView::freshEntry() const
{
    PendingIndexEdit entry;
    // For a table named orders the suggested name is idx_orders.
    entry.name = QStringLiteral("idx_") + m_tableName;
    return entry;
}

// Built afresh for each grid update, so the pending drops and alterations are those in the buffer
// at that moment. The callbacks hold a plain pointer to the pane and must not be called after it
// is gone.
IndexTableInputs IndexesView::gridInputs()
{
    const DatabaseFeatures features = m_session->supportedFeatures();
    IndexTableInputs inputs;
    inputs.indexes = m_indexes;
    inputs.availableAlgorithms = m_session->getIndexAlgorithms();
    // Rounds to the nearest whole pixel, where a bare cast would cut 22.6 down to 22.
    inputs.rowHeight = int(std::lround(m_settings.dataRowLineHeight()));
    inputs.font = m_settings.getDataRowNSFont();
    inputs.alternatingRows = m_settings.showAlternatingRows();
    inputs.sortColumn = sortColumn();
    inputs.sortAscending = sortAscending();
    inputs.onSortChange = [this](const QString& key, bool ascending) { changeSort(key, ascending); };
    inputs.deletedIndexNames = m_editBuffer.getPendingIndexDrops(m_tableName);
    inputs.alteredIndexes = m_editBuffer.getPendingIndexAlterations(m_tableName);
    inputs.pendingNewIndex = m_pendingNewIndex;
    inputs.setPendingNewIndex = [this](const std::optional<PendingIndexEdit>& entry) {
        m_pendingNewIndex = entry;
        scheduleRebuild();
    };
    inputs.onDeleteIndex = [this](const IndexInfo& index) { toggleDrop(index); };
    inputs.onAddToBuffer = [this](const PendingIndexEdit& entry) { addPendingIndexToBuffer(entry); };
    inputs.onCancelPending = [this] { cancelEntry(); };
    inputs.onUndo = [this] { m_editBuffer.undo(); };
    // Without the feature the callback stays unset, and the grid then ignores a double click below
    // the rows.
    if (features.contains(DatabaseFeatures::createIndex))
        inputs.onDoubleClickEmpty = [this] { addNewIndexRow(); };
    if (features.contains(DatabaseFeatures::alterTable))
        inputs.onAlterIndex = [this](const IndexInfo& index, const IndexAlteration& alteration) {
            alterIndex(index, alteration);
        };
    return inputs;
}

void IndexesView::toggleDrop(const IndexInfo& index)
{
    // A second request for the same index takes the pending drop back. Alterations removed by the
    // first request are not restored here.
    if (m_editBuffer.isIndexPendingDrop(index.name, m_tableName)) {
        m_editBuffer.removeIndexDrop(index.name, m_tableName);
        return;
    }
    // The batch lives until the method returns, so it spans both the removal of the alterations
    // and the drop that replaces them.
    const EditBuffer::ChangeBatch batch(m_editBuffer);
    m_editBuffer.removeIndexAlterations(index.name, m_tableName);
    m_editBuffer.dropIndex(std::make_shared<DropIndexEdit>(DatabaseEdit::Header::fresh(m_tableName, editSchema()),
                                                           index.name, false, true, index));
}

void IndexesView::alterIndex(const IndexInfo& index, const IndexAlteration& alteration)
{
    m_editBuffer.alterIndex(m_tableName, editSchema(), index.name, alteration, index);
}

// An entry that fails either check is left open as typed, since m_pendingNewIndex is replaced only
// after the edit has been queued.
void IndexesView::addPendingIndexToBuffer(const PendingIndexEdit& entry)
{
    if (!entry.isValid())
        return;
    // Columns that name nothing, or an empty name, would fail every later commit.
    const std::optional<QStringList> columns = IndexEditRules::columnNames(entry.columns);
    if (!columns)
        return;
    IndexDefinition index;
    index.name = entry.name;
    index.columns = *columns;
    index.isUnique = entry.isUnique;
    index.indexType = entry.indexType;
    // An empty text means no condition, so the definition's field is left at its default.
    if (!entry.condition.isEmpty())
        index.condition = entry.condition;
    m_editBuffer.createIndex(
        std::make_shared<CreateIndexEdit>(DatabaseEdit::Header::fresh(m_tableName, editSchema()), std::move(index), false));
    // Replaces the queued entry with a fresh one, so that several indexes can be entered in a row
    // and the same entry is not queued twice.
    addNewIndexRow();
}

// Any entry already open is overwritten, along with what was typed in it.
void IndexesView::addNewIndexRow()
{
    m_pendingNewIndex = freshEntry();
    scheduleRebuild();
}

void IndexesView::cancelEntry()
{
    m_pendingNewIndex.reset();
    scheduleRebuild();
}

}  // namespace vorn
