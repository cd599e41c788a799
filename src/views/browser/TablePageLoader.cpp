/*
 * Reads pages and row counts in coroutines whose answers may come late or out of order. Pages and
 * counts have separate generation numbers, so a new page load does not make a running count stale.
 * Each read keeps the number it started with and compares it after waiting; on a mismatch the
 * result is dropped. The loader may be destroyed during a wait, so loadPage and loadRowCount hold
 * their own session pointer and check a guarded pointer before touching members again.
 */
#include "views/browser/TablePageLoader.h"

#include "database/DatabaseErrorMessage.h"
#include "models/AppSettings.h"
#include "services/DatabaseSession.h"
#include "utilities/AsciiDigit.h"
#include "views/tabs/TableTabBinding.h"

#include <QLocale>
#include <QPointer>
#include <algorithm>
#include <limits>

namespace vorn {

namespace {
// Accepts "12", "+12" and "-3", but not "1.5" or an empty text.
bool isDecimalInteger(QStringView text)
{
    const qsizetype digitsStart = (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) ? 1 : 0;
    // Catches an empty text and a lone sign, for which all_of would be true because no characters
    // are left to test.
    if (digitsStart == text.size())
        return false;
    return std::all_of(text.begin() + digitsStart, text.end(), isAsciiDigit);
}
}  // namespace

TablePageLoader::TablePageLoader(std::shared_ptr<DatabaseSession> session, TableTabBinding& binding,
                                 const AppSettings& settings, QObject* parent)
    : QObject(parent)
    , m_session(std::move(session))
    , m_binding(binding)
    , m_settings(settings)
{
}

QCoro::Task<std::optional<TablePageLoad>> TablePageLoader::loadPage(TablePageQuery query)
{
    // Raised before the range check, so even a load refused below makes an older one stale.
    const quint64 generation = ++m_loadGeneration;
    const qint64 pageSize = m_binding.pageSize();
    // The page index counts from 0, hence the + 1 in the message. Index 30,000 at 100,000 rows a
    // page gives 3,000,000,000, which fits 64 bits but is refused below because the offset is
    // passed on as an int.
    const qint64 offset = qint64(m_binding.currentPage()) * pageSize;
    TablePageLoad load;
    if (pageSize <= 0 || offset > std::numeric_limits<int>::max()) {
        load.errorMessage = QStringLiteral("The page size %1 at page %2 cannot be loaded.")
                                .arg(QString::number(pageSize), QString::number(m_binding.currentPage() + 1));
        co_return load;
    }
    const std::optional<SortDirection> direction =
        query.sortColumn ? std::optional(query.sortDirection) : std::nullopt;

    const QPointer<TablePageLoader> self(this);
    const std::shared_ptr<DatabaseSession> session = m_session;
    const QString table = m_binding.tableName();
    // Read before the wait, so the page carries the schema that applied when its fetch began.
    load.schema = session->editSchema();
    try {
        load.page = co_await session->fetchTableData(table, int(pageSize), int(offset), query.sortColumn, direction,
                                                     query.whereClause);
    } catch (...) {
        load.errorMessage = databaseErrorMessage(std::current_exception());
    }
    // The pointer is tested first, since m_loadGeneration is gone with the loader. If load 5
    // starts while load 4 waits, load 4 ends here with none, even if it failed.
    if (!self || generation != m_loadGeneration)
        co_return std::nullopt;
    co_return load;
}

void TablePageLoader::countRows(std::optional<QString> whereClause)
{
    // Raised before the call, because loadRowCount copies the number as it starts. The task is not
    // awaited: a QCoro task starts at once and runs on after its handle is dropped.
    ++m_countGeneration;
    loadRowCount(std::move(whereClause));
}

QCoro::Task<void> TablePageLoader::loadRowCount(std::optional<QString> whereClause)
{
    const quint64 generation = m_countGeneration;
    const QPointer<TablePageLoader> self(this);
    const std::shared_ptr<DatabaseSession> session = m_session;
    std::optional<qint64> count;
    if (m_settings.useEstimatedRowCount() && !whereClause) {
        std::optional<qint64> estimate;
        try {
            estimate = co_await session->estimatedRowCount(m_binding.tableName());
        } catch (...) {
            // No estimate: the exact count below answers instead.
        }
        // Checked between the two waits, because the exact count goes through the loader's
        // members.
        if (!self)
            co_return;
        // An estimate of 0 or -1 leaves the count empty, so the exact count runs.
        if (estimate && *estimate > 0)
            count = estimate;
    }
    if (!count) {
        try {
            count = co_await fetchExactCount(whereClause);
        } catch (...) {
            // The count is unknown; the page shows its range without it.
            count.reset();
        }
    }
    if (!self || generation != m_countGeneration)
        co_return;
    // An unknown count is written too, replacing the one known before.
    m_binding.setTotalRowCount(count);
}

void TablePageLoader::resetRowCount()
{
    ++m_countGeneration;
    m_binding.setTotalRowCount(std::nullopt);
}

// An exception from the query passes to the awaiting caller; loadRowCount turns it into an unknown
// count.
QCoro::Task<std::optional<qint64>> TablePageLoader::fetchExactCount(std::optional<QString> whereClause)
{
    const std::shared_ptr<DatabaseSession> session = m_session;
    const QString query = session->buildCountQuery(m_binding.tableName(), whereClause);
    const QueryResult result = co_await session->executeQuery(query);
    co_return countFromResult(result);
}

std::optional<qint64> TablePageLoader::countFromResult(const QueryResult& result)
{
    if (result.rowCount() == 0 || result.columnCount() == 0)
        return std::nullopt;
    const std::optional<QStringView> cell = result.cell(0, 0);
    if (!cell || !isDecimalInteger(*cell))
        return std::nullopt;
    // Digits alone do not ensure a fit: 9223372036854775808 passes the check above but exceeds 64
    // bits, so the result is none.
    bool ok = false;
    const qint64 count = QLocale::c().toLongLong(*cell, &ok);
    return ok ? std::optional(count) : std::nullopt;
}

}  // namespace vorn
