// A table tab's structure mode on a PostgreSQL table with 1,000 columns and
// 200 indexes, beside the two catalogue reads through the driver alone.
//
//   source /tmp/vorn-servers-NAME/env.sh && scripts/with-keyring.sh build/bench/bench_StructurePanes
//
// Target: both panes shown (made, loaded through the session, grids filled
// and painted) within 1.5x the driver's column and index reads.
#include "FastestRuns.h"
#include "database/DatabaseDriverFactory.h"
#include "database/QueryLog.h"
#include "models/AppSettings.h"
#include "models/EditBuffer.h"
#include "services/DatabaseSession.h"
#include "services/KeychainService.h"
#include "utilities/PreferencesStore.h"
#include "views/browser/TableStructureView.h"
#include "views/structure/IndexTableModel.h"
#include "views/structure/IndexTableView.h"
#include "views/structure/IndexesView.h"
#include "views/structure/SchemaTableModel.h"
#include "views/structure/SchemaTableView.h"
#include "views/structure/SchemaView.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <iostream>

using namespace vorn;

namespace {

constexpr int wideColumns = 1000;
constexpr int wideIndexes = 200;
const QString wideTable = QStringLiteral("bench_structure_wide");

// Turns the outcome of a task into a plain value: either the result with a null exception pointer,
// or no result and the exception. This lets await() rethrow outside the coroutine, in the caller's
// own stack.
template <typename T>
QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> settle(QCoro::Task<T> task)
{
    try {
        co_return {co_await std::move(task), nullptr};
    } catch (...) {
        co_return {std::nullopt, std::current_exception()};
    }
}

// The optional in settle() cannot hold void, so a void task is wrapped to return true on success.
// An exception passes through the co_await and is caught by settle().
QCoro::Task<bool> settleVoid(QCoro::Task<void> task)
{
    co_await std::move(task);
    co_return true;
}

// Blocks the caller by running a Qt event loop until the task is done, so the application object
// must already exist. The result is present whenever the error is null, which makes the
// dereference at the end valid.
template <typename T>
T await(QCoro::Task<T> task)
{
    auto [value, error] = QCoro::waitFor(settle(std::move(task)));
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

void awaitVoid(QCoro::Task<void> task)
{
    await(settleVoid(std::move(task)));
}

// The argument "HOST" reads VORN_TEST_PG_HOST. An unset variable gives an empty string, which
// main() uses to detect that no server is configured.
QString variable(const char* field)
{
    return qEnvironmentVariable((QByteArray("VORN_TEST_PG_") + field).constData());
}

// The password is not part of the connection. connectedDriver() reads it from the environment, and
// main() puts it in the keychain under the connection's id.
Connection postgresConnection()
{
    Connection connection;
    connection.name = QStringLiteral("Bench");
    connection.type = DatabaseType::postgres;
    connection.host = variable("HOST");
    connection.port = variable("PLAIN_PORT").toInt();
    connection.database = variable("DATABASE");
    connection.username = variable("USER");
    return connection;
}

std::shared_ptr<DatabaseDriver> connectedDriver(const Connection& c)
{
    std::shared_ptr<DatabaseDriver> driver = DatabaseDriverFactory::createDriver(c.type);
    awaitVoid(driver->connect(c.host, c.port, c.database, c.username, variable("PASSWORD"), std::nullopt, SSLMode::disable));
    return driver;
}

// Columns alternate between integer and text: c0 integer, c1 text and so on. Index i covers
// columns i and i + 1, so the last one, i199, uses c199 and c200; wideColumns must therefore
// exceed wideIndexes. PostgreSQL also caps a table at 1,600 columns. The table is dropped first,
// so one left by an interrupted run does not get in the way.
void createWideTable(const Connection& connection)
{
    const std::shared_ptr<DatabaseDriver> driver = connectedDriver(connection);
    await(driver->executeQuery(QStringLiteral("DROP TABLE IF EXISTS ") + wideTable));
    QStringList columns;
    for (int column = 0; column < wideColumns; ++column)
        columns << QStringLiteral("c%1 %2").arg(column).arg(column % 2 ? QStringLiteral("text") : QStringLiteral("integer"));
    await(driver->executeQuery(QStringLiteral("CREATE TABLE %1 (%2)").arg(wideTable, columns.join(u','))));
    for (int index = 0; index < wideIndexes; ++index)
        await(driver->executeQuery(
            QStringLiteral("CREATE INDEX %1_i%2 ON %1 (c%2, c%3)").arg(wideTable).arg(index).arg(index + 1)));
    awaitVoid(driver->disconnect());
}

// The connection is opened before the loop, so the timing covers the two reads alone, one after
// the other on the same driver.
void driverReadsTheCatalogue(benchmark::State& state, Connection connection)
{
    const std::shared_ptr<DatabaseDriver> driver = connectedDriver(connection);
    for (auto _ : state) {
        const QList<ColumnInfo> columns = await(driver->getTableSchema(wideTable, std::nullopt, std::nullopt, true));
        const QList<IndexInfo> indexes = await(driver->getTableIndexes(wideTable, std::nullopt, std::nullopt, true));
        benchmark::DoNotOptimize(columns.size() + indexes.size());
    }
    // Entries logged during this run are dropped, so they do not pile up over the repetitions.
    QueryLog::shared().clear();
    awaitVoid(driver->disconnect());
}

void structureModeShowsBothPanes(benchmark::State& state, Connection connection)
{
    auto session = std::make_shared<DatabaseSession>(connection);
    awaitVoid(session->connect());
    EditBuffer buffer;
    for (auto _ : state) {
        // A new view is made in every iteration over a session that is already connected.
        // Building, loading, painting and destroying the view are all timed; connecting is not.
        TableStructureView view(session, buffer, wideTable, AppSettings::shared());
        view.resize(1400, 900);
        view.show();
        const QDeadlineTimer deadline(30000);
        // The grids can still be null while loading, so the pointers are tested before the models.
        // Both item counts must match: 1,000 columns and 200 indexes.
        auto shown = [&] {
            const SchemaTableView* columns = view.schemaView()->grid();
            const IndexTableView* indexes = view.indexesView()->grid();
            return columns && indexes && columns->model()->itemCount() == wideColumns
                && indexes->model()->itemCount() == wideIndexes;
        };
        while (!shown() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        // Paints at once instead of waiting for a queued paint event, so that the iteration
        // includes drawing the filled panes.
        view.repaint();
        // The wait may have ended through the 30-second deadline. Marking the run as an error
        // keeps the time of a half-filled view from passing as a result.
        if (!shown())
            state.SkipWithError("the panes did not show the table");
    }
    QueryLog::shared().clear();
    awaitVoid(session->disconnect(false));
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application object is constructed, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir scratch;
    // Preferences go to a temporary file, set before the benchmarks use AppSettings, so the user's
    // own settings neither influence the run nor get changed by it.
    PreferencesStore::setFilePath(scratch.filePath(QStringLiteral("Vorn.conf")));
    benchmark::Initialize(&argc, argv);
    if (variable("HOST").isEmpty()) {
        std::cout << "No PostgreSQL test server: start scripts/test-servers.sh and source its env.sh\n";
        return 0;
    }
    const Connection connection = postgresConnection();
    // The entry is stored before any session connects and is removed again near the end of main().
    // Both benchmarks receive copies of this connection, so they carry the id the password is
    // filed under.
    awaitVoid(KeychainService::savePassword(variable("PASSWORD"), connection.id));
    createWideTable(connection);
    // The names "panes" and "driver" are also the keys for the ratio below. Iterations are fixed
    // at three per repetition, so the library does not search for a count of its own.
    benchmark::RegisterBenchmark("panes", structureModeShowsBothPanes, connection)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->Repetitions(3);
    benchmark::RegisterBenchmark("driver", driverReadsTheCatalogue, connection)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->Repetitions(3);

    bench::FastestRepetitionReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::cout << "structure mode / driver's two catalogue reads (fastest repetitions): "
              << reporter.fastest["panes"] / reporter.fastest["driver"] << " (target <= 1.5)\n";
    awaitVoid(KeychainService::deletePassword(connection.id));
    // The drivers used by the benchmarks are closed by now, so the table is dropped over a fresh
    // connection.
    const std::shared_ptr<DatabaseDriver> driver = connectedDriver(connection);
    await(driver->executeQuery(QStringLiteral("DROP TABLE IF EXISTS ") + wideTable));
    awaitVoid(driver->disconnect());
    benchmark::Shutdown();
    return 0;
}
