#pragma once

#include "views/tabs/DatabaseTab.h"
#include "views/tabs/NewTableTabState.h"
#include "views/tabs/QueryTabState.h"
#include "views/tabs/TableTabState.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace vorn {

class EditBuffer;

namespace tabstate {
// Whether a write changes nothing. Results compare by identity: a new page is
// a new result even when it holds the same rows.
template <class Value>
bool sameValue(const Value& a, const Value& b)
{
    return a == b;
}
inline bool sameValue(const std::optional<QueryResult>& a, const std::optional<QueryResult>& b)
{
    return a.has_value() == b.has_value() && (!a || a->id == b->id);
}
}  // namespace tabstate

// The tabs of one database window: the open tabs in tab-bar order, the
// selected tab, the temporary (preview) tab, and the state of every tab.
// Every operation of the window on its tabs is a method here. Signals come
// after an operation has finished, and only for what it really changed: the
// sidebar and the tab bar call back in from their own change handlers.
class TabModel : public QObject {
    Q_OBJECT

public:
    // The window's buffer: its pending edits mark a table tab as unsaved and
    // make a temporary tab permanent, and "Discard Changes" takes the closed
    // table's row edits out of it.
    explicit TabModel(EditBuffer* editBuffer, QObject* parent = nullptr);

    const QList<DatabaseTab>& openTabs() const { return m_openTabs; }
    const std::optional<DatabaseTab>& selectedTab() const { return m_selectedTab; }
    const std::optional<DatabaseTab>& temporaryTab() const { return m_temporaryTab; }
    // The table tab waiting for the answer to "Unsaved Changes".
    const std::optional<DatabaseTab>& tabToClose() const { return m_tabToClose; }
    bool isOpen(const DatabaseTab& tab) const { return m_openTabs.contains(tab); }

    // Opening.
    void openTableTemporarily(const QString& tableName);
    void openTablePermanently(const QString& tableName);
    void openTableSchema(const QString& tableName);
    void openNewTableEditor();
    void createNewQueryTab();
    void openQueryLog();

    // Selecting.
    void handleTabSelection(const DatabaseTab& tab);
    void handleTabDoubleClick(const DatabaseTab& tab);
    // 1-based position; numbers outside the open tabs do nothing.
    void switchToTab(int number);

    // Closing. closeTab asks first (closeConfirmationRequested) when a table
    // tab reports local edits; the others never ask.
    void closeTab(const DatabaseTab& tab);
    void forceCloseTab(const DatabaseTab& tab);
    void closeOtherTabs(const DatabaseTab& keptTab);
    void closeTabsToRight(const DatabaseTab& tab);

    // Moves the dragged tab to the place of the target tab.
    void reorderTabs(const DatabaseTab& dragged, const DatabaseTab& target);

    bool tabHasUnsavedChanges(const DatabaseTab& tab) const;

    // The "Unsaved Changes" question about tabToClose().
    static QString closeWarningTitle();
    QString closeWarningMessage() const;
    // "Discard Changes": closes the tab and drops its table's row edits
    // from the buffer; its structure edits stay pending.
    void discardChangesAndClose();
    // "Cancel": the tab stays open.
    void keepTabOpen();

    // Tab states. The getters return a field's default for a tab without an
    // entry and add nothing; the first write creates the entry.
    const QHash<QUuid, QueryTabState>& queryStates() const { return m_queryStates; }
    const QHash<QString, TableTabState>& tableStates() const { return m_tableStates; }
    const QHash<QUuid, NewTableTabState>& newTableStates() const { return m_newTableStates; }
    QueryTabState queryState(const QUuid& uuid) const { return m_queryStates.value(uuid); }
    TableTabState tableState(const QString& tableName) const { return m_tableStates.value(tableName); }
    // A new record with a fresh id, not stored, when the tab has none.
    NewTableTabState newTableState(const QUuid& uuid) const { return m_newTableStates.value(uuid); }

    template <class Value>
    void setQueryField(const QUuid& uuid, Value QueryTabState::*field, Value value);
    template <class Value>
    void setTableField(const QString& tableName, Value TableTabState::*field, Value value);
    void setNewTableState(const QUuid& uuid, const NewTableTabState& state);

    // Requests to a table tab: each adds 1 to its counter and announces it.
    void requestRefresh(const QString& tableName);
    void requestCommit(const QString& tableName);
    void requestDiscard(const QString& tableName);
    // The tables whose tabs report local edits.
    QStringList tablesWithUnsavedEdits() const;

    // The table tab's report of its local edits; a temporary tab that reports
    // unsaved changes becomes permanent.
    void reportEditState(const QString& tableName, bool hasUnsavedChanges, int changeCount, bool tableHasPrimaryKey);

    // After a commit carried out table renames (old name to new name): tabs,
    // selection, temporary tab and states follow the new names.
    void applyRenames(const QHash<QString, QString>& renames);
    // A database or schema switch: no tab, no selection, no state.
    void reset();

Q_SIGNALS:
    void openTabsChanged();
    void selectedTabChanged();
    void temporaryTabChanged();
    // tabToClose() is waiting for the answer to "Unsaved Changes".
    void closeConfirmationRequested();
    void queryStateChanged(const QUuid& uuid);
    void tableStateChanged(const QString& tableName);
    void newTableStateChanged(const QUuid& uuid);
    void refreshRequested(const QString& tableName);
    void commitRequested(const QString& tableName);
    void discardRequested(const QString& tableName);

private:
    enum class Request { refresh,
                         commit,
                         discard };

    // Collects what an operation changes and announces it once the outermost
    // operation ends.
    class Batch {
    public:
        explicit Batch(TabModel& model);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        TabModel& m_model;
    };
    struct Unannounced {
        // As they were when the outermost operation began.
        QList<DatabaseTab> openTabsBefore;
        std::optional<DatabaseTab> selectedTabBefore;
        std::optional<DatabaseTab> temporaryTabBefore;
        QList<QUuid> queryStates;
        QList<QString> tableStates;
        QList<QUuid> newTableStates;
        QList<std::pair<Request, QString>> requests;
        bool closeConfirmation = false;
    };

    void beginBatch();
    void endBatch();
    void announce(Unannounced changes);

    int indexOf(const DatabaseTab& tab) const { return int(m_openTabs.indexOf(tab)); }
    void select(const std::optional<DatabaseTab>& tab) { m_selectedTab = tab; }
    void append(const DatabaseTab& tab);
    void closeTemporaryTab();
    void dropState(const DatabaseTab& tab);
    void promoteTemporaryTabWithPendingEdits();
    void request(Request kind, const QString& tableName, int TableTabState::*counter);

    QueryTabState* queryEntryForWrite(const QUuid& uuid, bool& created);
    TableTabState* tableEntryForWrite(const QString& tableName, bool& created);
    void markQueryState(const QUuid& uuid);
    void markTableState(const QString& tableName);
    void markNewTableState(const QUuid& uuid);

    EditBuffer* m_editBuffer;
    QList<DatabaseTab> m_openTabs;
    std::optional<DatabaseTab> m_selectedTab;
    std::optional<DatabaseTab> m_temporaryTab;
    std::optional<DatabaseTab> m_tabToClose;
    QHash<QUuid, QueryTabState> m_queryStates;
    QHash<QString, TableTabState> m_tableStates;
    QHash<QUuid, NewTableTabState> m_newTableStates;

    int m_batchDepth = 0;
    Unannounced m_unannounced;
};

template <class Value>
void TabModel::setQueryField(const QUuid& uuid, Value QueryTabState::*field, Value value)
{
    Batch batch(*this);
    bool created = false;
    QueryTabState* state = queryEntryForWrite(uuid, created);
    if (!created && tabstate::sameValue(state->*field, value))
        return;
    state->*field = std::move(value);
    markQueryState(uuid);
}

template <class Value>
void TabModel::setTableField(const QString& tableName, Value TableTabState::*field, Value value)
{
    Batch batch(*this);
    bool created = false;
    TableTabState* state = tableEntryForWrite(tableName, created);
    if (!created && tabstate::sameValue(state->*field, value))
        return;
    state->*field = std::move(value);
    markTableState(tableName);
}

}  // namespace vorn
