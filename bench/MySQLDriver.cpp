// The MySQL driver's statement and page reads beside a raw Connector/C loop
// over the same rows (mysql_use_result, every cell kept), on the MariaDB test
// server, the two by turns: wall time and CPU time of all threads (the driver
// runs on a worker thread), and the memory a whole result holds against
// mysql_store_result's. Targets: within 1.2x the raw loop's wall time and
// 1.5x its CPU time; memory within 1x.
//
//   scripts/test-servers.sh start DIR && source DIR/env.sh
//   build/bench/bench_MySQLDriver
#include "KeptCells.h"
#include "database/drivers/MySQL.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <benchmark/benchmark.h>
#include <chrono>
#include <iostream>
#include <malloc.h>
#include <map>
#include <memory>
#include <mysql.h>
#include <optional>
#include <string>
#include <sys/resource.h>

using namespace vorn;

namespace {

constexpr int tableRows = 1'000'000;
constexpr int pageSize = 1000;
constexpr int pageCount = 20;

struct Server {
    QByteArray host;
    unsigned int port = 0;
    QByteArray user;
    QByteArray password;
    QByteArray database;
};

std::optional<Server> serverFromEnvironment()
{
    Server server{qgetenv("VORN_TEST_MARIADB_HOST"), qEnvironmentVariable("VORN_TEST_MARIADB_PLAIN_PORT").toUInt(),
                  qgetenv("VORN_TEST_MARIADB_USER"), qgetenv("VORN_TEST_MARIADB_PASSWORD"),
                  qgetenv("VORN_TEST_MARIADB_DATABASE")};
    if (server.host.isEmpty() || server.port == 0)
        return std::nullopt;
    return server;
}

Server server;
std::shared_ptr<MySQL> driver;
MYSQL* raw = nullptr;

void fail(const std::string& what)
{
    std::cerr << what << ": " << mysql_error(raw) << '\n';
    std::exit(1);
}

void rawExecute(const QByteArray& sql)
{
    if (mysql_real_query(raw, sql.constData(), (unsigned long)sql.size()) != 0)
        fail(sql.toStdString());
}

MYSQL* rawConnect()
{
    MYSQL* mysql = mysql_init(nullptr);
    const unsigned int tcp = MYSQL_PROTOCOL_TCP;
    mysql_optionsv(mysql, MYSQL_OPT_PROTOCOL, &tcp);
    mysql_optionsv(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(mysql, server.host, server.user, server.password, server.database, server.port, nullptr, 0)) {
        std::cerr << "Cannot connect: " << mysql_error(mysql) << '\n';
        std::exit(1);
    }
    return mysql;
}

QByteArray rawCell(const QByteArray& sql)
{
    rawExecute(sql);
    MYSQL_RES* result = mysql_store_result(raw);
    MYSQL_ROW row = result ? mysql_fetch_row(result) : nullptr;
    const QByteArray cell = row && row[0] ? QByteArray(row[0]) : QByteArray();
    mysql_free_result(result);
    return cell;
}

// The five-column mix: integer, text, real, a half-NULL column and 100 bytes of text.
void createTableOnce()
{
    if (rawCell("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'big'")
            == "1"
        && rawCell("SELECT COUNT(*) FROM big") == QByteArray::number(tableRows))
        return;
    std::cout << "Creating table big with " << tableRows << " rows..." << std::endl;
    rawExecute("DROP TABLE IF EXISTS big");
    rawExecute("CREATE TABLE big (id INT PRIMARY KEY, name VARCHAR(40), score DOUBLE, maybe INT NULL, "
               "payload VARCHAR(100))");
    rawExecute("INSERT INTO big SELECT seq, CONCAT('name-', seq), seq * 1.25, IF(seq % 2 = 0, NULL, seq), "
               "RPAD(CONCAT('payload-', seq), 100, '.') FROM seq_1_to_"
               + QByteArray::number(tableRows));
}

// The first pages of the table, as a user pages through it: the server's
// share stays small, so the driver's own cost shows.
int pageOffset(int page)
{
    return page * pageSize;
}

QByteArray pageQuery(int page)
{
    const int offset = pageOffset(page);
    return "SELECT * FROM `big`\nLIMIT " + QByteArray::number(pageSize) + " OFFSET " + QByteArray::number(offset);
}

// Reads every row the way a client must at least: each cell and its length,
// kept.
bench::KeptCells rawRead(const QByteArray& sql)
{
    rawExecute(sql);
    MYSQL_RES* result = mysql_use_result(raw);
    const unsigned int columns = mysql_num_fields(result);
    bench::KeptCells cells;
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        const unsigned long* lengths = mysql_fetch_lengths(result);
        for (unsigned int i = 0; i < columns; ++i) {
            if (row[i])
                cells.keep(row[i], lengths[i]);
            else
                cells.keepNull();
        }
    }
    mysql_free_result(result);
    return cells;
}

// The driver's result, or the end of the run with its error (QCoro::waitFor
// would wait forever on a task that throws).
template <typename T>
QCoro::Task<T> orExit(QCoro::Task<T> task)
{
    try {
        co_return co_await std::move(task);
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        std::exit(1);
    }
}

QCoro::Task<bool> orExit(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        std::exit(1);
    }
    co_return true;
}

QueryResult driverRead(const QString& sql)
{
    return QCoro::waitFor(orExit(driver->executeQuery(sql)));
}

QueryResult driverPage(int page)
{
    const int offset = pageOffset(page);
    return QCoro::waitFor(orExit(driver->fetchTableData(QStringLiteral("big"), std::nullopt, pageSize, offset,
                                                        std::nullopt, std::nullopt, std::nullopt)));
}

// CPU time of the whole process, the driver's worker thread included.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Seconds {
    double wall = 1e9;
    double cpu = 1e9;
};

template <typename Work>
Seconds secondsFor(Work work)
{
    const double cpu = processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), processCpuSeconds() - cpu};
}

// The run with the least wall time, and its CPU time.
Seconds fastestOf(Seconds a, Seconds b)
{
    return a.wall <= b.wall ? a : b;
}

// The fastest raw and driver runs of each comparison, by its name.
std::map<std::string, std::pair<Seconds, Seconds>> bestSeconds;

// Runs the raw loop and the driver by turns, so that a busy machine slows
// both alike, and keeps the fastest run of each.
template <typename RawWork, typename DriverWork>
void compare(benchmark::State& state, const std::string& name, RawWork rawWork, DriverWork driverWork)
{
    Seconds rawBest, driverBest;
    for (auto _ : state) {
        rawBest = fastestOf(rawBest, secondsFor(rawWork));
        driverBest = fastestOf(driverBest, secondsFor(driverWork));
    }
    bestSeconds[name] = {rawBest, driverBest};
    state.counters["raw_ms"] = rawBest.wall * 1000;
    state.counters["driver_ms"] = driverBest.wall * 1000;
    state.counters["ratio"] = driverBest.wall / rawBest.wall;
    state.counters["cpu_ratio"] = driverBest.cpu / rawBest.cpu;
}

void BM_SelectAll(benchmark::State& state)
{
    compare(
        state, "SELECT * FROM big", [] { benchmark::DoNotOptimize(rawRead("SELECT * FROM big").ends.data()); },
        [] { benchmark::DoNotOptimize(driverRead(QStringLiteral("SELECT * FROM big"))); });
}

void BM_Pages(benchmark::State& state)
{
    compare(
        state, "20 pages of 1000 rows",
        [] {
            for (int page = 0; page < pageCount; ++page)
                benchmark::DoNotOptimize(rawRead(pageQuery(page)).ends.data());
        },
        [] {
            for (int page = 0; page < pageCount; ++page)
                benchmark::DoNotOptimize(driverPage(page));
        });
}

// Bytes the allocator hands out, small blocks and mapped ones alike.
size_t bytesInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void compareMemory()
{
    malloc_trim(0);
    size_t before = bytesInUse();
    std::optional<QueryResult> result = driverRead(QStringLiteral("SELECT * FROM big"));
    const size_t resultBytes = bytesInUse() - before;
    const qint64 rows = result->rowCount();
    result.reset();
    malloc_trim(0);

    before = bytesInUse();
    rawExecute("SELECT * FROM big");
    MYSQL_RES* stored = mysql_store_result(raw);
    const size_t storedBytes = bytesInUse() - before;
    mysql_free_result(stored);

    std::cout << "Memory for " << rows << " rows: QueryResult " << resultBytes / 1e6 << " MB, mysql_store_result "
              << storedBytes / 1e6 << " MB, ratio " << double(resultBytes) / double(storedBytes) << " (target <= 1)\n";
}

void printTimeRatios()
{
    for (const auto& [what, seconds] : bestSeconds) {
        std::cout << what << ": driver " << seconds.second.wall * 1000 << " ms, raw " << seconds.first.wall * 1000
                  << " ms, ratio " << seconds.second.wall / seconds.first.wall << " (target <= 1.2); CPU of all threads: driver "
                  << seconds.second.cpu * 1000 << " ms, raw " << seconds.first.cpu * 1000 << " ms, ratio "
                  << seconds.second.cpu / seconds.first.cpu << " (target <= 1.5)\n";
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const auto found = serverFromEnvironment();
    if (!found) {
        std::cout << "VORN_TEST_MARIADB_* is not set: skipping (start scripts/test-servers.sh and source its env.sh)\n";
        return 0;
    }
    server = *found;
    raw = rawConnect();
    createTableOnce();

    driver = std::make_shared<MySQL>();
    QCoro::waitFor(orExit(driver->connect(QString::fromUtf8(server.host), int(server.port),
                                          QString::fromUtf8(server.database), QString::fromUtf8(server.user),
                                          QString::fromUtf8(server.password), std::nullopt, SSLMode::disable)));

    benchmark::RegisterBenchmark("SelectAll", BM_SelectAll)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("Pages", BM_Pages)->Unit(benchmark::kMillisecond)->Iterations(50);
    benchmark::RunSpecifiedBenchmarks();

    printTimeRatios();
    compareMemory();

    QCoro::waitFor(orExit(driver->disconnect()));
    driver.reset();
    mysql_close(raw);
    benchmark::Shutdown();
    return 0;
}
