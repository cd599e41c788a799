/*
 * Ties one table tab to its entry in the window's tab model. Reads fetch the entry by table name
 * each time and writes go through one private template to the model's field setter, so no copy of
 * the state is kept here that could grow stale. The model's signals cover all tables; they are
 * filtered by name and passed on without arguments. The page size takes a separate path, through
 * the object the window's table tabs share.
 */
#include "views/tabs/TableTabBinding.h"

#include "views/browser/PageSizeBinding.h"
#include "views/tabs/TabModel.h"

namespace vorn {

TableTabBinding::TableTabBinding(TabModel& model, const QString& tableName, PageSizeBinding& pageSize, QObject* parent)
    : QObject(parent), m_model(&model), m_tableName(tableName), m_pageSize(&pageSize)
{
    // Builds the slot for one of this object's signals: a refresh requested for "orders" must not
    // reach the binding of "users".
    const auto forThisTable = [this](void (TableTabBinding::*signal)()) {
        return [this, signal](const QString& changedTable) {
            if (changedTable == m_tableName)
                Q_EMIT(this->*signal)();
        };
    };
    connect(&model, &TabModel::tableStateChanged, this, forThisTable(&TableTabBinding::changed));
    connect(&model, &TabModel::refreshRequested, this, forThisTable(&TableTabBinding::refreshRequested));
    connect(&model, &TabModel::commitRequested, this, forThisTable(&TableTabBinding::commitRequested));
    connect(&model, &TabModel::discardRequested, this, forThisTable(&TableTabBinding::discardRequested));
    connect(&pageSize, &PageSizeBinding::pageSizeChanged, this, &TableTabBinding::pageSizeChanged);
}

TableTabState TableTabBinding::state() const
{
    // The model is held by a guarded pointer: once it is gone, reads give the defaults and writes
    // are dropped.
    return m_model ? m_model->tableState(m_tableName) : TableTabState{};
}

template <class Value>
void TableTabBinding::set(Value TableTabState::*field, Value value)
{
    if (m_model)
        m_model->setTableField(m_tableName, field, std::move(value));
}

int TableTabBinding::pageSize() const
{
    // Reads 0 once the shared page size object is gone.
    return m_pageSize ? m_pageSize->pageSize() : 0;
}

void TableTabBinding::setQueryResult(const std::optional<QueryResult>& result)
{
    set(&TableTabState::queryResult, result);
}

void TableTabBinding::setIsLoading(bool loading)
{
    set(&TableTabState::isLoading, loading);
}

void TableTabBinding::setErrorMessage(const std::optional<QString>& message)
{
    set(&TableTabState::errorMessage, message);
}

void TableTabBinding::setCurrentPage(int page)
{
    set(&TableTabState::currentPage, page);
}

void TableTabBinding::setTotalRowCount(const std::optional<qint64>& count)
{
    set(&TableTabState::totalRowCount, count);
}

void TableTabBinding::setHasLoaded(bool loaded)
{
    set(&TableTabState::hasLoaded, loaded);
}

void TableTabBinding::setSelectedView(TableBrowserViewMode mode)
{
    set(&TableTabState::selectedView, mode);
}

void TableTabBinding::setPageSize(int rows)
{
    if (m_pageSize)
        m_pageSize->setPageSize(rows);
}

void TableTabBinding::reportEditState(bool hasUnsavedChanges, const QString& /*previewSQL*/, int changeCount,
                                      bool tableHasPrimaryKey)
{
    if (m_model)
        m_model->reportEditState(m_tableName, hasUnsavedChanges, changeCount, tableHasPrimaryKey);
}

}  // namespace vorn
