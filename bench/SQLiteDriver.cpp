// The SQLite driver's full fetch against a raw sqlite3_step loop over the same
// file that reads every value by its type and keeps it, the memory a
// 1,000,000-row result holds, and 1,000-row pages. Wall and CPU time (of all
// threads: the driver runs on a worker thread) are both compared; the
// repetitions run interleaved.
//
//   build/bench/bench_SQLiteDriver
//
// Targets: executeQuery("SELECT * FROM big") within 1.2x the raw loop's wall time
// and 1.5x its CPU time, and the
// result's memory at most 1.2 x (UTF-8 bytes of its cells + 8 bytes per cell).
// The raw loop runs on a default handle and on one opened like the driver's
// (SQLITE_OPEN_NOMUTEX); both ratios are printed. The driver reads on its
// worker thread: the longest stall of the GUI thread's event loop during the
// fetch is printed too (target: under a frame, 16.7 ms).
#include "FastestRuns.h"
#include "database/drivers/SQLite.h"
#include "database/QueryLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <bit>
#include <iostream>
#include <malloc.h>
#include <sqlite3.h>
#include <stdexcept>

using namespace vorn;

namespace {

constexpr int bigRowCount = 1'000'000;
const QString fullFetch = QStringLiteral("SELECT * FROM big");

template <typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<Outcome<T>> settle(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    try {
        outcome.value = co_await task;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

// QCoro::waitFor would wait forever on a failed task; this rethrows instead.
template <typename T>
T await(QCoro::Task<T> task)
{
    Outcome<T> outcome = QCoro::waitFor(settle(std::move(task)));
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    return std::move(*outcome.value);
}

QCoro::Task<int> connectDriver(SQLite& driver, QString path)
{
    co_await driver.connect(QString(), 0, path, QString(), QString(), std::nullopt, SSLMode::disable);
    co_return 0;
}

void exec(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
}

// The driver's own open-time settings, so both sides read the file alike.
sqlite3* openRaw(const QString& path, int extraFlags = 0)
{
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | extraFlags;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    for (const char* setting : {"PRAGMA foreign_keys = ON", "PRAGMA cache_size = -65536", "PRAGMA mmap_size = 268435456",
                                "PRAGMA synchronous = NORMAL", "PRAGMA temp_store = MEMORY",
                                "PRAGMA journal_size_limit = 67108864"})
        exec(db, setting);
    return db;
}

// Integer, text, real, always NULL, and 100 bytes of text per row.
const QString& bigTablePath()
{
    static QTemporaryDir directory;
    static const QString path = [] {
        const QString file = directory.filePath(QStringLiteral("big.db"));
        sqlite3* db = openRaw(file);
        exec(db, "CREATE TABLE big (id INTEGER PRIMARY KEY, name TEXT, score REAL, missing TEXT, payload TEXT)");
        const std::string fill = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(bigRowCount) + ") INSERT INTO big SELECT i, 'name ' || i, i * 0.37, NULL, hex(randomblob(50)) FROM n";
        exec(db, fill.c_str());
        sqlite3_close(db);
        return file;
    }();
    return path;
}

std::shared_ptr<SQLite> connectedDriver()
{
    auto driver = std::make_shared<SQLite>();
    await(connectDriver(*driver, bigTablePath()));
    return driver;
}

// What a plain program keeps of a result: per cell its type and an 8-byte
// value (the number itself, or where its text ends), texts in one buffer.
struct RawRows {
    std::vector<unsigned char> types;
    std::vector<qint64> values;
    std::string text;

    void keep(sqlite3_stmt* statement, int column)
    {
        const int type = sqlite3_column_type(statement, column);
        types.push_back((unsigned char)type);
        switch (type) {
        case SQLITE_INTEGER:
            values.push_back(sqlite3_column_int64(statement, column));
            break;
        case SQLITE_FLOAT:
            values.push_back(std::bit_cast<qint64>(sqlite3_column_double(statement, column)));
            break;
        case SQLITE_NULL:
            values.push_back(0);
            break;
        default: {
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            text.append(bytes, size_t(sqlite3_column_bytes(statement, column)));
            values.push_back(qint64(text.size()));
        }
        }
    }
};

// Argument 1: the handle without per-call locking, as the driver opens it.
void rawStepLoop(benchmark::State& state)
{
    sqlite3* db = openRaw(bigTablePath(), state.range(0) ? SQLITE_OPEN_NOMUTEX : 0);
    for (auto _ : state) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM big", -1, &statement, nullptr);
        const int columns = sqlite3_column_count(statement);
        RawRows rows;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int column = 0; column < columns; ++column)
                rows.keep(statement, column);
        }
        sqlite3_finalize(statement);
        benchmark::DoNotOptimize(rows.text.data());
        benchmark::DoNotOptimize(rows.values.data());
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * bigRowCount);
}

void driverExecuteQuery(benchmark::State& state)
{
    const auto driver = connectedDriver();
    for (auto _ : state) {
        const QueryResult result = await(driver->executeQuery(fullFetch));
        benchmark::DoNotOptimize(result.rowCount());
    }
    QueryLog::shared().clear();
    state.SetItemsProcessed(state.iterations() * bigRowCount);
}

void driverPage(benchmark::State& state)
{
    const auto driver = connectedDriver();
    const int offset = int(state.range(0));
    for (auto _ : state) {
        const QueryResult page = await(driver->fetchTableData(QStringLiteral("big"), std::nullopt, 1000, offset,
                                                              std::nullopt, std::nullopt, std::nullopt));
        benchmark::DoNotOptimize(page.rowCount());
    }
    QueryLog::shared().clear();
}

// Repeated, and compared by their fastest repetition: the machine may be shared.
BENCHMARK(rawStepLoop)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->ArgName("nomutex")
    ->Arg(0)
    ->Arg(1);
BENCHMARK(driverExecuteQuery)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(driverPage)->Unit(benchmark::kMicrosecond)->Arg(0)->Arg(bigRowCount / 2)->Arg(bigRowCount - 1000);

size_t allocatedBytes()
{
    const struct mallinfo2 info = mallinfo2();
    // Large blocks are mapped separately and counted in hblkhd, not uordblks.
    return info.uordblks + info.hblkhd;
}

void reportResultMemory()
{
    const auto driver = connectedDriver();
    const size_t before = allocatedBytes();
    const QueryResult result = await(driver->executeQuery(fullFetch));
    const size_t after = allocatedBytes();

    qint64 utf8Bytes = 0;
    const qint64 cells = result.rowCount() * result.columnCount();
    for (qint64 row = 0; row < result.rowCount(); ++row) {
        for (int column = 0; column < result.columnCount(); ++column) {
            if (const auto cell = result.cell(row, column))
                utf8Bytes += cell->toUtf8().size();
        }
    }
    const double held = double(after - before);
    const double payload = double(utf8Bytes + 8 * cells);
    std::cout << "QueryResult of " << result.rowCount() << " rows: " << qint64(held) << " bytes held; cells: " << utf8Bytes
              << " UTF-8 bytes in " << cells << " cells; held / (UTF-8 bytes + 8 per cell) = " << held / payload
              << " (target <= 1.2)\n";
    QueryLog::shared().clear();
}

// A 1 ms timer on the GUI thread while the fetch runs: the longest gap
// between its ticks is the longest time the event loop could not run.
void reportGuiThreadStall()
{
    const auto driver = connectedDriver();
    QElapsedTimer clock;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestGap = std::max(longestGap, clock.nsecsElapsed()); clock.restart(); });
    clock.start();
    ticker.start();
    const QueryResult result = await(driver->executeQuery(fullFetch));
    longestGap = std::max(longestGap, clock.nsecsElapsed());
    ticker.stop();
    std::cout << "Longest GUI-thread stall during the " << result.rowCount() << "-row fetch: " << double(longestGap) / 1e6
              << " ms (target < 16.7, one frame)\n";
    QueryLog::shared().clear();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    bench::initializeInterleaved(argc, argv);
    bigTablePath();

    bench::FastestRepetitionReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto driver = reporter.fastest.find("driverExecuteQuery");
    for (const char* raw : {"rawStepLoopnomutex:0", "rawStepLoopnomutex:1"}) {
        const auto rawTime = reporter.fastest.find(raw);
        if (rawTime != reporter.fastest.end() && driver != reporter.fastest.end())
            std::cout << "executeQuery / " << raw << " (fastest repetitions): wall " << driver->second / rawTime->second
                      << " (target <= 1.2), CPU of all threads "
                      << reporter.cpuOfFastest[driver->first] / reporter.cpuOfFastest[raw] << " (target <= 1.5)\n";
    }

    reportGuiThreadStall();
    reportResultMemory();
    benchmark::Shutdown();
    return 0;
}
