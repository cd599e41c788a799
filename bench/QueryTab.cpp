// The query tab: a run of 10,000 statements against the same statements
// awaited one by one on the session, and switching between result tabs.
// Prints the ratio and the time per switch against one frame; exits non-zero
// when a target is missed.
#include "OffscreenBenchmarks.h"

#include "models/AppSettings.h"
#include "models/Connection.h"
#include "models/EditBuffer.h"
#include "services/DatabaseSession.h"
#include "views/query/QueryResultStrip.h"
#include "views/query/QueryRunnerView.h"
#include "views/tabs/QueryTabBinding.h"
#include "views/tabs/TabModel.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QToolButton>
#include <iostream>
#include <sqlite3.h>

namespace vorn {
namespace {

// Both sides of the comparison get their work from statements(), so this one count sets the size
// of the loop and of the run alike.
constexpr int statementCount = 10000;
constexpr double frameMilliseconds = 1000.0 / 60;

// The members are destroyed in reverse order: this reference to the session goes before folder
// deletes the directory that holds bench.db.
struct Database {
    QTemporaryDir folder;
    std::shared_ptr<DatabaseSession> session;

    Database()
    {
        const QString path = folder.filePath(QStringLiteral("bench.db"));
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        // The single row with id 1 is the one every generated UPDATE changes, so the table stays
        // at one row however many statements run.
        sqlite3_exec(db, "CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER); INSERT INTO t VALUES (1, 0)", nullptr,
                     nullptr, nullptr);
        // The setup handle is closed before the session connects, which leaves the session to open
        // a finished file.
        sqlite3_close(db);
        Connection connection;
        connection.id = QUuid::createUuid();
        connection.type = DatabaseType::sqlite;
        connection.filePath = path;
        session = std::make_shared<DatabaseSession>(connection);
        // waitFor runs an event loop until the connect task ends, so a session is handed out only
        // after its connection attempt is over.
        QCoro::waitFor(session->connect());
    }
};

Database& database()
{
    // Built on the first call, from inside a benchmark. A namespace-scope object would be built
    // before main and would spin the event loop there.
    static Database shared;
    return shared;
}

// Runs the event loop until the tab's run has ended.
void waitForTheRun(const TabModel& model, const QUuid& uuid)
{
    // The flag is read again after each batch of events, and the thread sleeps while there are
    // none. A run that has not yet set isExecuting counts as ended, so call this after
    // executeQuery.
    while (model.queryState(uuid).isExecuting)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

QStringList statements()
{
    QStringList list;
    // The texts differ only in the number, from n = 0 to n = 9999.
    for (int i = 0; i < statementCount; ++i)
        list << QStringLiteral("UPDATE t SET n = %1 WHERE id = 1").arg(i);
    return list;
}

// The parameters are taken by value, so the coroutine frame keeps its own session reference and
// list while it is suspended. Each statement is awaited before the next one starts.
QCoro::Task<void> awaitInALoop(std::shared_ptr<DatabaseSession> session, QStringList list)
{
    for (const QString& statement : list)
        co_await session->executeUserQuery(statement);
}

void BM_StatementsAwaitedInALoop(benchmark::State& state)
{
    const QStringList list = statements();
    for (auto _ : state)
        QCoro::waitFor(awaitInALoop(database().session, list));
}
BENCHMARK(BM_StatementsAwaitedInALoop)->Apply(bench::fastestOfFive<benchmark::kMillisecond>)->Iterations(1);

void BM_QueryTabRun(benchmark::State& state)
{
    // Declaration order matters: the model points to the buffer and the binding is given the
    // model, so each must be declared before what uses it.
    EditBuffer buffer;
    TabModel model(&buffer);
    model.createNewQueryTab();
    const QUuid uuid = model.selectedTab()->uuid();
    QueryRunController controller(new QueryTabBinding(model, uuid), userStatementRunner(database().session),
                                  SqlDialect::sqlite);
    // The script is joined before timing starts. The range 0 to text.size() used below covers it
    // whole, so all 10,000 statements run.
    const QString text = statements().join(QStringLiteral(";\n"));
    controller.binding().setQueryText(text);
    for (auto _ : state) {
        controller.executeQuery(QueryRun::Range{0, text.size()}, 0);
        // Without this wait the timing would stop while statements were still running, and a
        // further iteration would start on top of them.
        waitForTheRun(model, uuid);
    }
}
BENCHMARK(BM_QueryTabRun)->Apply(bench::fastestOfFive<benchmark::kMillisecond>)->Iterations(1);

void BM_SwitchResultTabs(benchmark::State& state)
{
    EditBuffer buffer;
    TabModel model(&buffer);
    model.createNewQueryTab();
    const QUuid uuid = model.selectedTab()->uuid();
    QueryRunnerView view(new QueryTabBinding(model, uuid), database().session, AppSettings::shared());
    view.resize(900, 700);
    view.show();
    // Three statements for three result tabs, matching the modulo 3 below. The first counts n from
    // 1 to 1000, giving 1,000 rows of three columns; the others give one row each.
    const QString text = QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 1000) "
                                        "SELECT n, n * 2 AS twice, 'row ' || n AS label FROM c; SELECT 1; SELECT 'x'");
    view.controller().binding().setQueryText(text);
    view.controller().executeQuery(QueryRun::Range{0, text.size()}, 0);
    waitForTheRun(model, uuid);
    int next = 0;
    for (auto _ : state) {
        // The clicks go 1, 2, 0, 1 and so on, so each selects another tab than the click before
        // it.
        next = (next + 1) % 3;
        view.strip().button(next)->click();
        // repaint draws at once, where update would leave the painting to the event loop and
        // outside the measured time.
        view.repaint();
    }
}
BENCHMARK(BM_SwitchResultTabs)->Apply(bench::fastestOfFive<benchmark::kMicrosecond>);

std::string text(double value)
{
    return QString::number(value, 'f', 2).toStdString();
}

}  // namespace
}  // namespace vorn

int main(int argc, char** argv)
{
    using namespace vorn;
    const std::map<std::string, double> times = bench::runOffscreenBenchmarks(argc, argv);
    bool met = true;
    // A benchmark filter can leave either one out. The target is then skipped and met keeps its
    // value.
    if (times.contains("BM_QueryTabRun") && times.contains("BM_StatementsAwaitedInALoop")) {
        const double run = times.at("BM_QueryTabRun"), loop = times.at("BM_StatementsAwaitedInALoop");
        // With a loop of 400 ms, a run of 800 ms still passes.
        const bool fast = run <= 2 * loop;
        met = met && fast;
        std::cout << "a run of " << statementCount << " statements: " << text(run) << " ms, " << text(run / loop)
                  << "x the same awaited in a loop on the session (" << text(loop)
                  << " ms): " << (fast ? "met" : "TOO SLOW") << '\n';
    }
    if (times.contains("BM_SwitchResultTabs")) {
        // The times are read as milliseconds here, even though this benchmark is registered with
        // microseconds as its unit.
        const double switching = times.at("BM_SwitchResultTabs");
        const bool fast = switching < frameMilliseconds;
        met = met && fast;
        std::cout << "switching result tabs: " << text(switching) << " ms; one frame is " << text(frameMilliseconds)
                  << " ms: " << (fast ? "within a frame" : "TOO SLOW") << '\n';
    }
    return met ? 0 : 1;
}
