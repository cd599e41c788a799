/*
 * Carries a run from the Run command to its last result. executeQuery resets the tabs and bound
 * values, then starts one coroutine per statement; each ends in finishStatement, which fills its
 * tab, updates the binding and counts down to the end of the run. The run number ties an end to
 * its run, and signals tell the view what to read again.
 */
#include "views/query/QueryRunController.h"

#include "database/DatabaseErrorMessage.h"
#include "views/query/QueryHistory.h"
#include "views/tabs/QueryTabBinding.h"

#include <cstdio>

namespace vorn {

QueryRunController::QueryRunController(QueryTabBinding* binding, StatementRunner runner,
                                       std::optional<SqlDialect> dialect, QObject* parent)
    : QObject(parent), m_binding(binding), m_runner(std::move(runner)), m_dialect(dialect)
{
    m_binding->setParent(this);
    m_ticker.setInterval(100);
    connect(&m_ticker, &QTimer::timeout, this, [this] {
        m_elapsedTime = double(m_started.nsecsElapsed()) / 1e9;
        Q_EMIT elapsedTimeChanged();
    });
    // The text and the running flag that canRun reads live in the binding, so its changes are
    // passed on.
    connect(m_binding, &QueryTabBinding::changed, this, &QueryRunController::canRunChanged);
}

void QueryRunController::setDefaultLimit(QueryLimit limit)
{
    m_defaultLimit = limit;
}

bool QueryRunController::canRun() const
{
    return !m_binding->queryText().isEmpty() && !m_binding->isExecuting() && !m_commitRunning;
}

void QueryRunController::setCommitRunning(bool running)
{
    if (running == m_commitRunning)
        return;
    m_commitRunning = running;
    Q_EMIT canRunChanged();
}

void QueryRunController::executeQuery(std::optional<QueryRun::Range> selection, std::optional<qsizetype> caret)
{
    if (!canRun())
        return;
    const QueryRun run =
        QueryRun::choose(m_binding->queryText(), selection, caret, m_defaultLimit, m_dialect);
    for (const QString& line : run.traceLines)
        std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
    if (run.statements.isEmpty())
        return;

    // Tabs, count and run number must be complete before the loop below: a coroutine starts at
    // once, so a statement that fails immediately reaches finishStatement from inside the loop.
    m_queryTabs = QList<QueryTab>(run.statements.size());
    m_selectedTabIndex = 0;
    m_running = int(run.statements.size());
    const quint64 current = ++m_run;
    setExecuting(true);
    m_binding->setErrorMessage(std::nullopt);
    m_binding->setQueryResult(std::nullopt);
    startQueryTimer();
    Q_EMIT queryTabsReplaced();
    Q_EMIT selectedTabIndexChanged();
    for (int index = 0; index < run.statements.size(); ++index)
        runStatement(this, m_runner, current, index, run.statements[index]);
}

// Static and with arguments by value, as the controller may be deleted while the statement is
// awaited; the QPointer then reads null and the outcome is dropped.
QCoro::Task<void> QueryRunController::runStatement(QPointer<QueryRunController> controller, StatementRunner runner,
                                                   quint64 run, int index, QString sql)
{
    std::optional<QueryResult> result;
    std::optional<QString> error;
    // The call to the runner is inside the try as well, so an exception thrown before any wait
    // also becomes the tab's error.
    try {
        QCoro::Task<QueryResult> statement = runner(sql);
        result = co_await std::move(statement);
    } catch (...) {
        error = databaseErrorMessage(std::current_exception());
    }
    if (controller)
        controller->finishStatement(run, index, sql, std::move(result), std::move(error));
}

void QueryRunController::finishStatement(quint64 run, int index, const QString& sql,
                                         std::optional<QueryResult> result, std::optional<QString> error)
{
    // An end from another run must not touch the present tabs or count.
    if (run != m_run)
        return;
    QueryTab& tab = m_queryTabs[index];
    tab.isExecuting = false;
    if (result) {
        tab.result = result;
        // Statements enter the history in the order they end, with the default limit already
        // applied.
        QStringList history = m_binding->queryHistory();
        QueryHistory::append(history, sql);
        m_binding->setQueryHistory(history);
        // Only the first statement's outcome reaches the binding, whichever ends first.
        if (index == 0) {
            m_binding->setQueryResult(std::move(result));
            m_binding->setErrorMessage(std::nullopt);
        }
    } else {
        tab.error = error;
        if (index == 0)
            m_binding->setErrorMessage(error);
    }
    Q_EMIT queryTabChanged(index);
    // With three statements the count goes 3, 2, 1, 0, and only the third end closes the run.
    // runFinished comes last, when the timer and running flag are already reset.
    if (--m_running == 0) {
        stopQueryTimer();
        setExecuting(false);
        Q_EMIT runFinished();
    }
}

void QueryRunController::setSelectedTabIndex(int index)
{
    if (index == m_selectedTabIndex)
        return;
    m_selectedTabIndex = index;
    Q_EMIT selectedTabIndexChanged();
}

const QueryTab* QueryRunController::selectedTab() const
{
    return m_selectedTabIndex >= 0 && m_selectedTabIndex < m_queryTabs.size() ? &m_queryTabs[m_selectedTabIndex]
                                                                              : nullptr;
}

void QueryRunController::startQueryTimer()
{
    m_started.start();
    m_elapsedTime = 0;
    m_ticker.start();
    Q_EMIT elapsedTimeChanged();
}

void QueryRunController::stopQueryTimer()
{
    m_ticker.stop();
    m_elapsedTime = 0;
    Q_EMIT elapsedTimeChanged();
}

void QueryRunController::setExecuting(bool executing)
{
    m_binding->setIsExecuting(executing);
    Q_EMIT canRunChanged();
}

}  // namespace vorn
