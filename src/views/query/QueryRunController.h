#pragma once

#include "database/StatementRunner.h"
#include "sql/QueryLimit.h"
#include "sql/SqlDialect.h"
#include "views/query/QueryRun.h"
#include "views/query/QueryTab.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <exception>
#include <optional>

namespace vorn {

class QueryTabBinding;

// A query tab's runs: what Run sends, one result tab per statement, the
// elapsed-time ticker and the tab's bound values (text, first result,
// first error, running flag, history). Every statement of a run goes to the
// runner at once, in order; their ends may come in any order. Nothing here
// needs widgets: the view reads the state and calls the commands.
class QueryRunController : public QObject {
    Q_OBJECT

public:
    // Takes the binding over.
    QueryRunController(QueryTabBinding* binding, StatementRunner runner, std::optional<SqlDialect> dialect,
                       QObject* parent = nullptr);

    QueryTabBinding& binding() const { return *m_binding; }

    QueryLimit defaultLimit() const { return m_defaultLimit; }
    void setDefaultLimit(QueryLimit limit);

    // Run is offered while the text is not empty, no run is going on and
    // no commit holds the connection.
    bool canRun() const;
    void setCommitRunning(bool running);

    // Sends what QueryRun::choose picks; nothing when it picks nothing.
    // Writes the trace lines to standard output.
    void executeQuery(std::optional<QueryRun::Range> selection, std::optional<qsizetype> caret);

    const QList<QueryTab>& queryTabs() const { return m_queryTabs; }
    int selectedTabIndex() const { return m_selectedTabIndex; }
    void setSelectedTabIndex(int index);
    // The selected tab, none when the index lies outside the list.
    const QueryTab* selectedTab() const;

    // Seconds since the run started, refreshed every 100 ms; 0 outside runs.
    double elapsedTime() const { return m_elapsedTime; }

Q_SIGNALS:
    // A new run replaced the result tabs.
    void queryTabsReplaced();
    void queryTabChanged(int index);
    void selectedTabIndexChanged();
    void elapsedTimeChanged();
    void canRunChanged();
    // The last statement of a run has ended.
    void runFinished();

private:
    static QCoro::Task<void> runStatement(QPointer<QueryRunController> controller, StatementRunner runner,
                                          quint64 run, int index, QString sql);
    void finishStatement(quint64 run, int index, const QString& sql, std::optional<QueryResult> result,
                         std::optional<QString> error);
    void startQueryTimer();
    void stopQueryTimer();
    void setExecuting(bool executing);

    QueryTabBinding* m_binding;
    StatementRunner m_runner;
    std::optional<SqlDialect> m_dialect;
    QueryLimit m_defaultLimit = QueryLimit::oneHundred;
    bool m_commitRunning = false;
    QList<QueryTab> m_queryTabs;
    int m_selectedTabIndex = 0;
    quint64 m_run = 0;
    int m_running = 0;
    QTimer m_ticker;
    QElapsedTimer m_started;
    double m_elapsedTime = 0;
};

}  // namespace vorn
