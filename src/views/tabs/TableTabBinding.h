#pragma once

#include "views/tabs/TableTabState.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace vorn {

class PageSizeBinding;
class TabModel;

// A table tab's view of its state in the window's tab model. The getters read
// the current entry, or the defaults while the table has none; the first
// write creates the entry. The window's requests arrive as the three request
// signals, each after its counter grew.
class TableTabBinding : public QObject {
    Q_OBJECT

public:
    TableTabBinding(TabModel& model, const QString& tableName, PageSizeBinding& pageSize, QObject* parent = nullptr);

    QString tableName() const { return m_tableName; }

    std::optional<QueryResult> queryResult() const { return state().queryResult; }
    bool isLoading() const { return state().isLoading; }
    std::optional<QString> errorMessage() const { return state().errorMessage; }
    int currentPage() const { return state().currentPage; }
    std::optional<qint64> totalRowCount() const { return state().totalRowCount; }
    bool hasLoaded() const { return state().hasLoaded; }
    int refreshTrigger() const { return state().refreshTrigger; }
    int commitTrigger() const { return state().commitTrigger; }
    int discardTrigger() const { return state().discardTrigger; }
    TableBrowserViewMode selectedView() const { return state().selectedView; }
    // Rows per page: the connection's, shared by every table tab of the window.
    int pageSize() const;

    void setQueryResult(const std::optional<QueryResult>& result);
    void setIsLoading(bool loading);
    void setErrorMessage(const std::optional<QString>& message);
    void setCurrentPage(int page);
    void setTotalRowCount(const std::optional<qint64>& count);
    void setHasLoaded(bool loaded);
    void setSelectedView(TableBrowserViewMode mode);
    void setPageSize(int rows);

    // The tab's report of its local edits (the view's onEditStateChange).
    // The preview SQL is not used by the window.
    void reportEditState(bool hasUnsavedChanges, const QString& previewSQL, int changeCount, bool tableHasPrimaryKey);

Q_SIGNALS:
    void changed();
    void pageSizeChanged();
    void refreshRequested();
    void commitRequested();
    void discardRequested();

private:
    TableTabState state() const;
    template <class Value>
    void set(Value TableTabState::*field, Value value);

    QPointer<TabModel> m_model;
    QString m_tableName;
    QPointer<PageSizeBinding> m_pageSize;
};

}  // namespace vorn
