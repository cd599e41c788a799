// The PostgreSQL driver reading a million rows and pages of 1,000 rows,
// beside libpq itself in the same run (single-row mode, every value read and
// kept), the repetitions of both interleaved. Targets: the full fetch within
// 1.2x raw libpq's wall time and 1.5x its CPU time (all threads); the memory
// the 1M-row QueryResult holds within 1x PQresultMemorySize() of one whole
// PGresult of the same query. Needs the test servers (VORN_TEST_PG_*); without them it
// says so and exits.
#include "FastestRuns.h"
#include "KeptCells.h"
#include "database/drivers/PostgreSQL.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <iostream>
#include <libpq-fe.h>
#include <malloc.h>
#include <sys/resource.h>
#include <map>

using namespace vorn;

namespace {

// The name is also spelled out in fullQuery, pageQuery and the statements of ensureTable; all of
// them must change together.
constexpr char tableName[] = "vorn_bench_big";
// Must equal the end of generate_series in ensureTable: with any other number the count would not
// match and every run would create the table again.
constexpr qint64 tableRows = 1000000;
constexpr char fullQuery[] = "SELECT * FROM vorn_bench_big";
constexpr int pageSize = 1000;
// The first page, one from the middle and the last full one: 999,000 + 1,000 is the table's row
// count. pageSettings names the three by index, so a fourth would have to be added there too.
const int pageOffsets[] = {0, 500000, 999000};

struct Server {
    QByteArray host, port, user, password, database;
};
// Set once in main before anything connects; the raw connections and the driver both read it, so
// they reach the same server.
Server server;

// A variable that is not set gives an empty value; main looks at the host and the port to decide
// whether to run at all.
Server serverFromEnvironment()
{
    // The plain-text server, so TLS costs neither side anything.
    Server found{qgetenv("VORN_TEST_PG_HOST"), qgetenv("VORN_TEST_PG_PLAIN_PORT"), qgetenv("VORN_TEST_PG_USER"),
                 qgetenv("VORN_TEST_PG_PASSWORD"), qgetenv("VORN_TEST_PG_DATABASE")};
    return found;
}

// Ends the program if it cannot connect, so callers get a working connection, which they must
// close with PQfinish.
PGconn* rawConnection()
{
    // Keys and values are matched by position and both lists end with a null pointer. The values
    // point into the global server, which outlives the call.
    const char* keys[] = {"host", "port", "user", "password", "dbname", "sslmode", "client_encoding", nullptr};
    const char* values[] = {server.host, server.port, server.user, server.password, server.database,
                            "disable", "UTF8", nullptr};
    PGconn* connection = PQconnectdbParams(keys, values, 0);
    if (PQstatus(connection) != CONNECTION_OK) {
        std::cerr << "Cannot connect: " << PQerrorMessage(connection);
        std::exit(1);
    }
    return connection;
}

// For setup statements whose rows nobody needs. libpq reports a null result as PGRES_FATAL_ERROR,
// so a lost connection ends the program here too.
void runRaw(PGconn* connection, const char* sql)
{
    PGresult* result = PQexec(connection, sql);
    if (PQresultStatus(result) == PGRES_FATAL_ERROR) {
        std::cerr << sql << ": " << PQresultErrorMessage(result);
        std::exit(1);
    }
    PQclear(result);
}

void ensureTable()
{
    PGconn* connection = rawConnection();
    PGresult* exists = PQexec(connection, "SELECT count(*) FROM vorn_bench_big");
    // Counting the rows tells a missing table from a partly filled one in a single query: if the
    // table is missing, the status is an error and the && keeps PQgetvalue from being asked for a
    // row that is not there.
    const bool ready = PQresultStatus(exists) == PGRES_TUPLES_OK && QByteArray(PQgetvalue(exists, 0, 0)).toLongLong() == tableRows;
    PQclear(exists);
    if (!ready) {
        std::cout << "Creating " << tableName << " with " << tableRows << " rows..." << std::endl;
        // Keeps the server from sending a notice when there is no table to drop.
        runRaw(connection, "SET client_min_messages = warning");
        runRaw(connection, "DROP TABLE IF EXISTS vorn_bench_big");
        // Row 3 becomes 'name 3', score 23.757 (3 * 7919 = 23757, divided by 1000), maybe NULL,
        // and a padding of 3 * 32 + 4 = 100 characters. The cast to int8 is needed: 1,000,000 *
        // 7919 does not fit in a 32-bit integer.
        runRaw(connection,
               "CREATE TABLE vorn_bench_big AS SELECT g AS id, 'name ' || g AS name,"
               " ((g::int8 * 7919) % 100000 / 1000.0)::real AS score,"
               " CASE WHEN g % 3 = 0 THEN NULL ELSE g * 2 END AS maybe,"
               " repeat(md5(g::text), 3) || 'tail' AS padding"
               " FROM generate_series(1, 1000000) AS g");
        runRaw(connection, "ANALYZE vorn_bench_big");
    }
    PQfinish(connection);
}

// Reads and keeps every value of a statement's rows as the driver does: text
// results, one row at a time.
bench::KeptCells rawFetch(PGconn* connection, const QByteArray& sql)
{
    bench::KeptCells cells;
    // The last 0 asks for text results. Single-row mode must be chosen right after sending, before
    // the first PQgetResult; otherwise libpq would collect the whole result in memory first.
    PQsendQueryParams(connection, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    PQsetSingleRowMode(connection);
    // Each row arrives as a PGresult of its own, followed by one without rows that ends the
    // statement. The loop must go on to the null pointer, or the connection could not take the
    // next query.
    while (PGresult* result = PQgetResult(connection)) {
        const int rows = PQntuples(result), columns = PQnfields(result);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                // Asked first, because PQgetvalue gives an empty string for NULL as well.
                if (PQgetisnull(result, row, column))
                    cells.keepNull();
                else
                    cells.keep(PQgetvalue(result, row, column), size_t(PQgetlength(result, row, column)));
            }
        }
        PQclear(result);
    }
    return cells;
}

// What a finished task left behind: after capture, either the value or the error is set, not both.
template <typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
};

// Turns a throwing task into one that finishes normally with the exception stored, so that
// QCoro::waitFor gets a result in both cases.
template <typename T>
QCoro::Task<Outcome<T>> capture(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    try {
        outcome.value.emplace(co_await task);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

// Lets the plain functions here call the driver as if it were synchronous: it waits for the task,
// then returns its value or throws its exception in the caller.
template <typename T>
T await(QCoro::Task<T> task)
{
    Outcome<T> outcome = QCoro::waitFor(capture(std::move(task)));
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    // Moved out, so that a result of a million rows is not copied.
    return std::move(*outcome.value);
}

// A task without a value, as one that QCoro::waitFor can return from.
struct Done {};
// Outcome holds a std::optional<T>, which cannot be made for void; with Done as the value, connect
// and disconnect can go through await as well.
QCoro::Task<Done> finished(QCoro::Task<void> task)
{
    co_await task;
    co_return Done{};
}

// Uses the same settings as rawConnection, TLS off included. Callers end the connection with
// disconnect().
std::shared_ptr<PostgreSQL> connectedDriver()
{
    auto driver = std::make_shared<PostgreSQL>();
    await(finished(driver->connect(QString::fromUtf8(server.host), server.port.toInt(),
                                   QString::fromUtf8(server.database), QString::fromUtf8(server.user),
                                   QString::fromUtf8(server.password), std::nullopt, SSLMode::disable)));
    return driver;
}

// CPU time of the whole process, the driver's worker thread included: less
// sensitive than wall time to other work on a shared machine.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    // User and system time together, so that time the kernel spends on the socket counts too. 2 s
    // and 500,000 µs make 2.5.
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Call it right after the timed loop, with the figure taken just before it, so that connecting and
// disconnecting stay out. kAvgIterations divides the total by the number of iterations.
// RecordingReporter finds the counter by this name.
void countProcessCpu(benchmark::State& state, double startSeconds)
{
    state.counters["process_cpu_ms"] =
        benchmark::Counter((processCpuSeconds() - startSeconds) * 1000, benchmark::Counter::kAvgIterations);
}

// Only the difference between two calls says something about a result; the figure itself covers
// the whole process.
size_t allocatedBytes()
{
    const struct mallinfo2 info = mallinfo2();
    // Large blocks are mapped on their own and counted apart.
    return info.uordblks + info.hblkhd;
}

QByteArray pageQuery(int offset)
{
    return QByteArrayLiteral("SELECT * FROM \"public\".\"vorn_bench_big\"\nLIMIT ") + QByteArray::number(pageSize)
        + QByteArrayLiteral(" OFFSET ") + QByteArray::number(offset);
}

void BM_RawLibpqFullFetch(benchmark::State& state)
{
    PGconn* connection = rawConnection();
    const double cpu = processCpuSeconds();
    // The kept cells are freed within the iteration, so their release is part of the time, as the
    // release of the QueryResult is on the driver's side.
    for (auto _ : state)
        benchmark::DoNotOptimize(rawFetch(connection, fullQuery).ends.data());
    countProcessCpu(state, cpu);
    PQfinish(connection);
}
// On a shared machine the fastest of several repetitions is the steadiest figure.
double fastest(const std::vector<double>& times)
{
    return *std::min_element(times.begin(), times.end());
}

// One fetch per repetition makes "min" the fastest single fetch of seven. Wall time is used
// because the driver works on another thread, which the benchmark's default CPU time leaves out.
// Iterations, repetitions and real time become part of the benchmark's name, so main's lookup
// strings must follow any change here.
void fullFetchSettings(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(7)->ComputeStatistics("min", fastest)->ReportAggregatesOnly();
}

// The iterations are left to the library, so the names have no such part:
// "BM_DriverPage/offset:0/repeats:5/real_time". main builds the same names to look the times up.
void pageSettings(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(pageOffsets[0])->Arg(pageOffsets[1])->Arg(pageOffsets[2])->ArgName("offset")->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ComputeStatistics("min", fastest)->ReportAggregatesOnly();
}

BENCHMARK(BM_RawLibpqFullFetch)->Apply(fullFetchSettings);

void BM_DriverFullFetch(benchmark::State& state)
{
    // The function runs anew for each repetition, so each has its own connection, made before the
    // clock and the CPU count start.
    auto driver = connectedDriver();
    const double cpu = processCpuSeconds();
    for (auto _ : state) {
        const QueryResult result = await(driver->executeQuery(QString::fromLatin1(fullQuery)));
        benchmark::DoNotOptimize(result.rowCount());
    }
    countProcessCpu(state, cpu);
    await(finished(driver->disconnect()));
}
BENCHMARK(BM_DriverFullFetch)->Apply(fullFetchSettings);

void BM_RawLibpqPage(benchmark::State& state)
{
    PGconn* connection = rawConnection();
    const QByteArray sql = pageQuery(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(rawFetch(connection, sql).ends.data());
    PQfinish(connection);
}
BENCHMARK(BM_RawLibpqPage)->Apply(pageSettings);

// A page as the table browser asks for it: the column read, then the page.
void BM_DriverPage(benchmark::State& state)
{
    auto driver = connectedDriver();
    for (auto _ : state) {
        const QueryResult page = await(driver->fetchTableData(QString::fromLatin1(tableName), QStringLiteral("public"),
                                                              pageSize, int(state.range(0)), std::nullopt,
                                                              std::nullopt, std::nullopt));
        benchmark::DoNotOptimize(page.rowCount());
    }
    await(finished(driver->disconnect()));
}
BENCHMARK(BM_DriverPage)->Apply(pageSettings);

// With only aggregates reported, a run's name ends in its statistic, as in
// "BM_DriverFullFetch/iterations:1/repeats:7/real_time_min". The library applies the statistic to
// counters as well, so the entry with " process CPU" added is the least CPU time of the
// repetitions, not necessarily that of the one with the least wall time.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
            if (const auto cpu = run.counters.find("process_cpu_ms"); cpu != run.counters.end())
                times[run.benchmark_name() + " process CPU"] = cpu->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

struct MemoryFigures {
    size_t pgResultBytes = 0;
    size_t queryResultBytes = 0;
};

// The raw result is measured by libpq's own count and the driver's by the growth of the heap. The
// raw one is freed and its connection closed first, so neither can shift the heap figure.
MemoryFigures measureMemory()
{
    MemoryFigures figures;
    {
        PGconn* connection = rawConnection();
        PGresult* whole = PQexec(connection, fullQuery);
        figures.pgResultBytes = PQresultMemorySize(whole);
        PQclear(whole);
        PQfinish(connection);
    }
    auto driver = connectedDriver();
    // Taken once the driver is connected, so what the connection itself allocates is not counted
    // as part of the result.
    const size_t before = allocatedBytes();
    {
        const QueryResult result = await(driver->executeQuery(QString::fromLatin1(fullQuery)));
        // Must be read while the result is alive, hence the inner scope, which frees it before the
        // driver disconnects.
        figures.queryResultBytes = allocatedBytes() - before;
    }
    await(finished(driver->disconnect()));
    return figures;
}

// Prints driver time over raw time: 120 ms against 100 ms gives 1.2x, and below 1 the driver is
// the faster. If either benchmark did not run, for instance because of a filter on the command
// line, the line is left out.
void printRatio(const RecordingReporter& reporter, const std::string& label, const std::string& driver,
                const std::string& raw)
{
    const auto driverTime = reporter.times.find(driver), rawTime = reporter.times.find(raw);
    if (driverTime == reporter.times.end() || rawTime == reporter.times.end())
        return;
    std::cout << "  " << label << ": " << driverTime->second / rawTime->second << "x\n";
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    server = serverFromEnvironment();
    if (server.host.isEmpty() || server.port.isEmpty()) {
        std::cout << "PostgreSQL benchmark skipped: start scripts/test-servers.sh and source its env.sh "
                     "(VORN_TEST_PG_* is not set)\n";
        return 0;
    }
    bench::initializeInterleaved(argc, argv);
    // The table must be complete before the memory is measured and the benchmarks run, as they all
    // read it.
    ensureTable();

    // Measured before the benchmarks, while their many results have not yet passed through the
    // heap.
    const MemoryFigures memory = measureMemory();
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // "median" is one of the library's own aggregates; "min" exists because both settings
    // functions add it.
    for (const std::string statistic : {"min", "median"}) {
        std::cout << "\nDriver / raw libpq, " << statistic << " of the repetitions (target: full fetch within 1.2x wall, 1.5x CPU):\n";
        // These must match the library's names for the registered settings letter by letter: a
        // name that differs is not found, and printRatio then prints nothing.
        const std::string driver = "BM_DriverFullFetch/iterations:1/repeats:7/real_time_" + statistic;
        const std::string raw = "BM_RawLibpqFullFetch/iterations:1/repeats:7/real_time_" + statistic;
        printRatio(reporter, "full fetch, wall time", driver, raw);
        printRatio(reporter, "full fetch, CPU time of all threads", driver + " process CPU", raw + " process CPU");
        for (int offset : pageOffsets) {
            const std::string suffix = "/offset:" + std::to_string(offset) + "/repeats:5/real_time_" + statistic;
            printRatio(reporter, "page at offset " + std::to_string(offset) + ", wall time", "BM_DriverPage" + suffix,
                       "BM_RawLibpqPage" + suffix);
        }
    }
    std::cout << "(a page of the driver also reads the table's columns first, as the table browser needs)\n";
    std::cout << "\nMemory of the 1M-row result (target: within 1x):\n"
              << "  whole PGresult (PQresultMemorySize): " << memory.pgResultBytes / 1048576.0 << " MiB\n"
              << "  QueryResult (allocator in-use bytes): " << memory.queryResultBytes / 1048576.0 << " MiB\n"
              << "  ratio: " << double(memory.queryResultBytes) / double(memory.pgResultBytes) << "x\n";
    benchmark::Shutdown();
    return 0;
}
