/*
 * Holds the open tabs, the selection, the single preview tab and the state records behind the
 * tabs, and announces their changes in batches. Operations open a Batch, change the members and
 * note touched records in m_unannounced; when the outermost Batch ends, announce() emits the
 * signals. closeTab() may park a table tab with unsaved edits in m_tabToClose until
 * discardChangesAndClose() or keepTabOpen() answers. Pending edits in the edit buffer turn the
 * preview into a regular tab.
 */
#include "views/tabs/TabModel.h"

#include "models/EditBuffer.h"

namespace vorn {

namespace {
// Limits a batch to one signal per key, in the order the keys were first touched.
template <class Key>
void addOnce(QList<Key>& keys, const Key& key)
{
    if (!keys.contains(key))
        keys.append(key);
}
}  // namespace

TabModel::Batch::Batch(TabModel& model)
    : m_model(model)
{
    m_model.beginBatch();
}

TabModel::Batch::~Batch()
{
    m_model.endBatch();
}

TabModel::TabModel(EditBuffer* editBuffer, QObject* parent)
    : QObject(parent), m_editBuffer(editBuffer)
{
    // The buffer must not be null: later checks call it directly.
    connect(m_editBuffer, &EditBuffer::pendingEditsChanged, this, &TabModel::promoteTemporaryTabWithPendingEdits);
}

void TabModel::beginBatch()
{
    // Only the outermost batch takes the snapshot, so a compound operation is compared with the
    // state before its first step.
    if (m_batchDepth++ > 0)
        return;
    m_unannounced = {};
    m_unannounced.openTabsBefore = m_openTabs;
    m_unannounced.selectedTabBefore = m_selectedTab;
    m_unannounced.temporaryTabBefore = m_temporaryTab;
}

void TabModel::endBatch()
{
    if (--m_batchDepth > 0)
        return;
    // Handlers may call back in; they start a batch of their own.
    announce(std::exchange(m_unannounced, {}));
}

// The tab list, selection and preview are compared with the snapshot, so a change undone within
// the batch stays silent: a tab opened and closed again emits no openTabsChanged. Noted records
// and requests are emitted without such a check. The close question goes out last, after the other
// signals.
void TabModel::announce(Unannounced changes)
{
    if (changes.openTabsBefore != m_openTabs)
        Q_EMIT openTabsChanged();
    if (changes.selectedTabBefore != m_selectedTab)
        Q_EMIT selectedTabChanged();
    if (changes.temporaryTabBefore != m_temporaryTab)
        Q_EMIT temporaryTabChanged();
    for (const QUuid& uuid : changes.queryStates)
        Q_EMIT queryStateChanged(uuid);
    for (const QString& tableName : changes.tableStates)
        Q_EMIT tableStateChanged(tableName);
    for (const QUuid& uuid : changes.newTableStates)
        Q_EMIT newTableStateChanged(uuid);
    for (const auto& [kind, tableName] : changes.requests) {
        switch (kind) {
        case Request::refresh:
            Q_EMIT refreshRequested(tableName);
            break;
        case Request::commit:
            Q_EMIT commitRequested(tableName);
            break;
        case Request::discard:
            Q_EMIT discardRequested(tableName);
            break;
        }
    }
    if (changes.closeConfirmation)
        Q_EMIT closeConfirmationRequested();
}

void TabModel::append(const DatabaseTab& tab)
{
    if (!isOpen(tab))
        m_openTabs.append(tab);
}

void TabModel::closeTemporaryTab()
{
    if (!m_temporaryTab)
        return;
    closeTab(*m_temporaryTab);
    // If closeTab() stopped to ask about unsaved edits, the tab is still open, and clearing the
    // mark makes it a regular tab. The caller needs a Batch open, since the one inside closeTab()
    // has ended by now.
    m_temporaryTab.reset();
}

void TabModel::openTableTemporarily(const QString& tableName)
{
    Batch batch(*this);
    const DatabaseTab tab = DatabaseTab::table(tableName);
    // A table already open as a regular tab is not turned back into a preview.
    if (isOpen(tab) && m_temporaryTab != tab) {
        select(tab);
        return;
    }
    // The preview it replaces goes without a question and without moving
    // the selection.
    if (m_temporaryTab && *m_temporaryTab != tab) {
        m_openTabs.removeOne(*m_temporaryTab);
        dropState(*m_temporaryTab);
    }
    m_temporaryTab = tab;
    append(tab);
    select(tab);
}

void TabModel::openTablePermanently(const QString& tableName)
{
    Batch batch(*this);
    const DatabaseTab tab = DatabaseTab::table(tableName);
    if (isOpen(tab) && m_temporaryTab != tab) {
        select(tab);
        return;
    }
    // A preview of this same table is kept in place and only loses its mark; a preview of another
    // table is closed.
    if (m_temporaryTab == tab)
        m_temporaryTab.reset();
    else
        closeTemporaryTab();
    append(tab);
    select(tab);
}

// Unlike openTablePermanently(), this does not close another table's preview.
void TabModel::openTableSchema(const QString& tableName)
{
    Batch batch(*this);
    const DatabaseTab tab = DatabaseTab::table(tableName);
    if (m_temporaryTab == tab)
        m_temporaryTab.reset();
    append(tab);
    setTableField(tableName, &TableTabState::selectedView, TableBrowserViewMode::structure);
    select(tab);
}

void TabModel::openNewTableEditor()
{
    Batch batch(*this);
    const QUuid uuid = QUuid::createUuid();
    // The default record creates its id here; storing it at once keeps that id the same for later
    // reads. The tab's UUID is a separate one.
    m_newTableStates.insert(uuid, NewTableTabState{});
    markNewTableState(uuid);
    const DatabaseTab tab = DatabaseTab::newTable(uuid);
    append(tab);
    select(tab);
}

void TabModel::createNewQueryTab()
{
    Batch batch(*this);
    closeTemporaryTab();
    const QUuid uuid = QUuid::createUuid();
    m_queryStates.insert(uuid, QueryTabState{});
    markQueryState(uuid);
    const DatabaseTab tab = DatabaseTab::query(uuid);
    append(tab);
    select(tab);
}

void TabModel::openQueryLog()
{
    Batch batch(*this);
    const DatabaseTab tab = DatabaseTab::queryLog();
    // There is one log tab at most. The preview is closed only when the log is newly opened, not
    // when it is merely selected again.
    if (!isOpen(tab)) {
        closeTemporaryTab();
        append(tab);
    }
    select(tab);
}

void TabModel::handleTabSelection(const DatabaseTab& tab)
{
    if (!isOpen(tab))
        return;
    Batch batch(*this);
    // Selected first, so closing the preview does not move the selection.
    select(tab);
    if (m_temporaryTab && *m_temporaryTab != tab)
        closeTemporaryTab();
}

void TabModel::handleTabDoubleClick(const DatabaseTab& tab)
{
    if (!isOpen(tab))
        return;
    Batch batch(*this);
    // A double click keeps the preview: without the mark it is a regular tab that later previews
    // do not replace.
    if (m_temporaryTab == tab)
        m_temporaryTab.reset();
    select(tab);
}

void TabModel::switchToTab(int number)
{
    // Numbers count from 1: 2 means index 1, while 0 or a number past the last tab is ignored.
    const int index = number - 1;
    if (index < 0 || index >= m_openTabs.size())
        return;
    handleTabSelection(m_openTabs.at(index));
}

void TabModel::closeTab(const DatabaseTab& tab)
{
    Batch batch(*this);
    if (tab.isTable()) {
        const auto state = m_tableStates.constFind(tab.tableName());
        // Only a table whose record flags unsaved edits raises the question. The tab stays open
        // meanwhile, and m_tabToClose remembers which one the answer is for.
        if (state != m_tableStates.cend() && state->hasUnsavedEdits) {
            m_tabToClose = tab;
            m_unannounced.closeConfirmation = true;
            return;
        }
    }
    forceCloseTab(tab);
}

void TabModel::forceCloseTab(const DatabaseTab& tab)
{
    Batch batch(*this);
    if (m_temporaryTab == tab)
        m_temporaryTab.reset();
    const int index = indexOf(tab);
    if (index < 0)
        return;
    // The selection moves before the removal, while the index still fits the list. The left
    // neighbour is preferred: closing index 2 selects index 1, closing index 0 selects index 1,
    // and closing the last remaining tab clears the selection.
    if (m_selectedTab == tab) {
        if (index > 0)
            select(m_openTabs.at(index - 1));
        else if (m_openTabs.size() >= 2)
            select(m_openTabs.at(1));
        else
            select(std::nullopt);
    }
    dropState(tab);
    m_openTabs.removeAt(index);
}

void TabModel::closeOtherTabs(const DatabaseTab& keptTab)
{
    if (!isOpen(keptTab))
        return;
    Batch batch(*this);
    // A copy is walked because forceCloseTab() removes entries from m_openTabs. No confirmation is
    // raised for these tabs.
    const QList<DatabaseTab> others = [&] {
        QList<DatabaseTab> tabs = m_openTabs;
        tabs.removeAll(keptTab);
        return tabs;
    }();
    for (const DatabaseTab& tab : others)
        forceCloseTab(tab);
    // Closing the selected tab may have moved the selection to a neighbour on the way.
    select(keptTab);
}

void TabModel::closeTabsToRight(const DatabaseTab& tab)
{
    const int index = indexOf(tab);
    if (index < 0)
        return;
    Batch batch(*this);
    // With four tabs and this one at index 1, indices 2 and 3 are closed. Going left to right,
    // each closing tab sits directly after this one, so a selection among them falls back to this
    // tab.
    const QList<DatabaseTab> toTheRight = m_openTabs.mid(index + 1);
    for (const DatabaseTab& closing : toTheRight)
        forceCloseTab(closing);
}

// With tabs A, B, C, D, dragging A onto C gives B, C, A, D, and dragging D onto B gives A, D, B,
// C.
void TabModel::reorderTabs(const DatabaseTab& dragged, const DatabaseTab& target)
{
    const int from = indexOf(dragged);
    const int to = indexOf(target);
    if (from < 0 || to < 0 || from == to)
        return;
    Batch batch(*this);
    // The dragged tab takes the target's index: after it when moving right,
    // before it when moving left.
    m_openTabs.move(from, to);
}

// Edits count from either source: the flag set by reportEditState(), or edits the buffer holds for
// the table even when the flag is clear.
bool TabModel::tabHasUnsavedChanges(const DatabaseTab& tab) const
{
    if (!tab.isTable())
        return false;
    const auto state = m_tableStates.constFind(tab.tableName());
    if (state != m_tableStates.cend() && state->hasUnsavedEdits)
        return true;
    return m_editBuffer->hasEditsForTable(tab.tableName());
}

QString TabModel::closeWarningTitle()
{
    return QStringLiteral("Unsaved Changes");
}

QString TabModel::closeWarningMessage() const
{
    if (!m_tabToClose || !m_tabToClose->isTable())
        return QStringLiteral("This tab has uncommitted changes. Do you want to discard them?");
    const QString tableName = m_tabToClose->tableName();
    // A count of 1 reads "1 uncommitted change", while 0 or 3 takes the plural "changes".
    const int count = tableState(tableName).changeCount;
    return QStringLiteral("The table '") + tableName + QStringLiteral("' has ") + QString::number(count)
        + QStringLiteral(" uncommitted change") + (count == 1 ? QString() : QStringLiteral("s"))
        + QStringLiteral(". Do you want to discard these changes?");
}

void TabModel::discardChangesAndClose()
{
    Batch batch(*this);
    // Taking the pending tab out answers the question, so a repeated call does nothing.
    const std::optional<DatabaseTab> tab = std::exchange(m_tabToClose, std::nullopt);
    if (!tab)
        return;
    forceCloseTab(*tab);
    // The discarded changes must not stay queued for the next commit-all.
    if (tab->isTable())
        m_editBuffer->clearRowEditsForTable(tab->tableName());
}

void TabModel::keepTabOpen()
{
    m_tabToClose.reset();
}

// A record is marked only if one was removed, so its listeners read again and find the default.
// The log tab has no record.
void TabModel::dropState(const DatabaseTab& tab)
{
    switch (tab.kind()) {
    case DatabaseTab::Kind::query:
        if (m_queryStates.remove(tab.uuid()))
            markQueryState(tab.uuid());
        break;
    case DatabaseTab::Kind::table:
        if (m_tableStates.remove(tab.tableName()))
            markTableState(tab.tableName());
        break;
    case DatabaseTab::Kind::newTable:
        if (m_newTableStates.remove(tab.uuid()))
            markNewTableState(tab.uuid());
        break;
    case DatabaseTab::Kind::queryLog:
        break;
    }
}

// Does not mark the record; that is left to the caller, who learns through created whether the
// entry is new. The pointer leads into the container, so use it before entries are added or
// removed.
QueryTabState* TabModel::queryEntryForWrite(const QUuid& uuid, bool& created)
{
    auto entry = m_queryStates.find(uuid);
    created = entry == m_queryStates.end();
    if (created)
        entry = m_queryStates.insert(uuid, QueryTabState{});
    return &*entry;
}

TableTabState* TabModel::tableEntryForWrite(const QString& tableName, bool& created)
{
    auto entry = m_tableStates.find(tableName);
    created = entry == m_tableStates.end();
    if (created) {
        entry = m_tableStates.insert(tableName, TableTabState{});
        // Unlike the query version, a new entry is marked here, even if the caller then changes
        // nothing in it.
        markTableState(tableName);
    }
    return &*entry;
}

// The mark methods need an open Batch: a note made outside one is wiped by the next outermost
// beginBatch() before it is announced.
void TabModel::markQueryState(const QUuid& uuid)
{
    addOnce(m_unannounced.queryStates, uuid);
}

void TabModel::markTableState(const QString& tableName)
{
    addOnce(m_unannounced.tableStates, tableName);
}

void TabModel::markNewTableState(const QUuid& uuid)
{
    addOnce(m_unannounced.newTableStates, uuid);
}

void TabModel::setNewTableState(const QUuid& uuid, const NewTableTabState& state)
{
    Batch batch(*this);
    // Creates the record if the tab has none, and marks it even when the new value equals the old.
    m_newTableStates.insert(uuid, state);
    markNewTableState(uuid);
}

// Raises the given counter in the table's record and queues a matching signal. Requests are not
// merged: two refreshes in one batch raise the counter by 2 and emit refreshRequested twice, but
// tableStateChanged once.
void TabModel::request(Request kind, const QString& tableName, int TableTabState::*counter)
{
    Batch batch(*this);
    bool created = false;
    TableTabState* state = tableEntryForWrite(tableName, created);
    state->*counter += 1;
    markTableState(tableName);
    m_unannounced.requests.append({kind, tableName});
}

void TabModel::requestRefresh(const QString& tableName)
{
    request(Request::refresh, tableName, &TableTabState::refreshTrigger);
}

void TabModel::requestCommit(const QString& tableName)
{
    request(Request::commit, tableName, &TableTabState::commitTrigger);
}

void TabModel::requestDiscard(const QString& tableName)
{
    request(Request::discard, tableName, &TableTabState::discardTrigger);
}

QStringList TabModel::tablesWithUnsavedEdits() const
{
    QStringList tableNames;
    // Goes by the records' flags alone; the edit buffer is not asked.
    for (auto state = m_tableStates.cbegin(); state != m_tableStates.cend(); ++state) {
        if (state->hasUnsavedEdits)
            tableNames.append(state.key());
    }
    return tableNames;
}

void TabModel::reportEditState(const QString& tableName, bool hasUnsavedChanges, int changeCount,
                               bool tableHasPrimaryKey)
{
    Batch batch(*this);
    setTableField(tableName, &TableTabState::hasUnsavedEdits, hasUnsavedChanges);
    setTableField(tableName, &TableTabState::changeCount, changeCount);
    setTableField(tableName, &TableTabState::hasPrimaryKey, tableHasPrimaryKey);
    // A preview with unsaved edits becomes a regular tab, so opening the next preview cannot
    // replace it.
    if (hasUnsavedChanges && m_temporaryTab == DatabaseTab::table(tableName))
        m_temporaryTab.reset();
}

void TabModel::promoteTemporaryTabWithPendingEdits()
{
    // Previews are table tabs, so the table name can be read without checking the kind.
    if (m_temporaryTab && m_editBuffer->hasEditsForTable(m_temporaryTab->tableName())) {
        Batch batch(*this);
        m_temporaryTab.reset();
    }
}

void TabModel::applyRenames(const QHash<QString, QString>& renames)
{
    Batch batch(*this);
    for (auto rename = renames.cbegin(); rename != renames.cend(); ++rename) {
        const DatabaseTab oldTab = DatabaseTab::table(rename.key());
        const DatabaseTab newTab = DatabaseTab::table(rename.value());
        const int index = indexOf(oldTab);
        if (index >= 0) {
            // The renamed tab keeps its position, and selection and preview follow it, since tabs
            // are matched by value and the old name would no longer be found.
            m_openTabs[index] = newTab;
            if (m_selectedTab == oldTab)
                m_selectedTab = newTab;
            if (m_temporaryTab == oldTab)
                m_temporaryTab = newTab;
        }
        if (m_tableStates.contains(rename.key())) {
            m_tableStates.insert(rename.value(), m_tableStates.take(rename.key()));
            // Both names are marked: listeners to the old one now find no record, and listeners to
            // the new one find the moved record.
            markTableState(rename.key());
            markTableState(rename.value());
        }
    }
}

void TabModel::reset()
{
    Batch batch(*this);
    m_openTabs.clear();
    m_selectedTab.reset();
    // Keys must be marked before the containers are cleared. The signals go out when the batch
    // ends, so handlers already see the emptied model.
    for (auto uuid : m_queryStates.keys())
        markQueryState(uuid);
    for (const QString& tableName : m_tableStates.keys())
        markTableState(tableName);
    for (auto uuid : m_newTableStates.keys())
        markNewTableState(uuid);
    m_queryStates.clear();
    m_tableStates.clear();
    m_newTableStates.clear();
    m_temporaryTab.reset();
}

}  // namespace vorn
