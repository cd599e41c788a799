#pragma once

#include "database/QueryResult.h"
#include "database/SortDirection.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace vorn {

class AppSettings;
class DatabaseSession;
class TableTabBinding;

// The order and the raw WHERE text a page is read with.
struct TablePageQuery {
    std::optional<QString> sortColumn;
    SortDirection sortDirection = SortDirection::ascending;
    // As typed; none when empty.
    std::optional<QString> whereClause;
};

// What one page load brought back: the page and the schema it was read from,
// or the message of its failure.
struct TablePageLoad {
    std::optional<QueryResult> page;
    std::optional<QString> schema;
    QString errorMessage;
};

// A table tab's reads, without a display: its pages (at the binding's page
// and page size) and its row count, estimated or counted. Each page load and
// each reset of the row count starts a new generation; what an older one
// brings back is dropped. The count is written into the binding; a page is
// handed back to the tab, which shows it.
class TablePageLoader : public QObject {
    Q_OBJECT

public:
    TablePageLoader(std::shared_ptr<DatabaseSession> session, TableTabBinding& binding, const AppSettings& settings,
                    QObject* parent = nullptr);

    // None when a load started later, or the loader is gone, by the time the
    // page arrives. Never throws: a failure is the load's error message.
    QCoro::Task<std::optional<TablePageLoad>> loadPage(TablePageQuery query);

    // Counts the rows under the WHERE text into the binding: the estimate
    // where the settings allow it and no WHERE text is set (a positive one
    // only), else COUNT. A count started later wins over one still running;
    // a count that fails makes the count unknown.
    void countRows(std::optional<QString> whereClause);
    // Forgets the count; a count still running is dropped.
    void resetRowCount();
    // The rows under the WHERE text by COUNT; none when the answer is not a
    // whole number.
    QCoro::Task<std::optional<qint64>> fetchExactCount(std::optional<QString> whereClause);
    // The count a COUNT query's result holds: its first cell as a decimal
    // whole number with an optional sign, else none.
    static std::optional<qint64> countFromResult(const QueryResult& result);

private:
    QCoro::Task<void> loadRowCount(std::optional<QString> whereClause);

    std::shared_ptr<DatabaseSession> m_session;
    TableTabBinding& m_binding;
    const AppSettings& m_settings;
    quint64 m_loadGeneration = 0;
    quint64 m_countGeneration = 0;
};

}  // namespace vorn
