// The table browser opening a 1,000,000-row table, laying out and painting it,
// and paging to its last page, beside the same statements sent through the
// driver alone.
//
//   build/bench/bench_TableBrowser                      (SQLite only)
//   source /tmp/vorn-servers-NAME/env.sh && scripts/with-keyring.sh build/bench/bench_TableBrowser
//
// Target: the browser adds at most 20% to the driver alone (ratio <= 1.2) on
// each database. One table is analysed, so the browser's row count is the
// catalogue estimate it uses by default; the other is not, so where the
// database has no estimate (SQLite, PostgreSQL) the browser counts its rows,
// and the driver alone sends that count as well.
#include "FastestRuns.h"
#include "database/DatabaseDriverFactory.h"
#include "models/AppSettings.h"
#include "models/EditBuffer.h"
#include "services/ConnectionManager.h"
#include "services/DatabaseSession.h"
#include "services/KeychainService.h"
#include "database/QueryLog.h"
#include "utilities/PreferencesStore.h"
#include "views/browser/PageSizeBinding.h"
#include "views/tabs/TabModel.h"
#include "views/browser/TableBrowserView.h"
#include "views/tabs/TableTabBinding.h"

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <iostream>

using namespace vorn;

namespace {

constexpr int bigRowCount = 1'000'000;
constexpr int pageSize = 100;
// Pages count from 0: 1,000,000 / 100 - 1 = 9999. The row count must remain a multiple of the page
// size, because the browser benchmark treats a last page of any other length as an error.
constexpr int lastPage = bigRowCount / pageSize - 1;
const QString analysedTable = QStringLiteral("bench_browser_big");
const QString unanalysedTable = QStringLiteral("bench_browser_unanalysed");
constexpr QSize windowSize(1200, 800);

// Packs the outcome of a task into a pair, with either the value or the exception filled in, so
// that await() can rethrow a failure to ordinary, non-coroutine code.
template <typename T>
QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> settle(QCoro::Task<T> task)
{
    try {
        co_return {co_await std::move(task), nullptr};
    } catch (...) {
        co_return {std::nullopt, std::current_exception()};
    }
}

// Gives a void task a value, since the optional used by settle() cannot hold void.
QCoro::Task<bool> settleVoid(QCoro::Task<void> task)
{
    co_await std::move(task);
    co_return true;
}

// Runs a Qt event loop until the task has finished and then returns its value or throws its
// exception. It needs the application object, which main() creates before its first call.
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

// One database to measure. The name becomes part of the benchmark names, and the password is held
// beside the connection because the driver takes it as an argument while the session's copy goes
// through the keychain.
struct Database {
    std::string name;
    Connection connection;
    QString password;
};

// Created on first use and removed at program exit. It holds both the preferences file and the
// SQLite database, so it must outlast everything that opens them.
QTemporaryDir& scratch()
{
    static QTemporaryDir folder;
    return folder;
}

// Builds the INSERT for ids first to last, both included. PostgreSQL generates the rows on the
// server from a short statement. The other databases get them spelled out: 1 to 2 gives VALUES
// (1,'item 1',1),(2,'item 2',2).
QString fillStatement(DatabaseType type, const QString& bigTable, int first, int last)
{
    if (type == DatabaseType::postgres) {
        // QString::arg() has no escape for a percent sign, so the doubled one is reduced to one by
        // hand before the values go in. The remaining "% 7" is left alone because a space, not a
        // digit, follows the sign.
        return QStringLiteral("INSERT INTO %1 SELECT i, 'item ' || i, i %% 7 FROM generate_series(%2, %3) AS i")
            .replace(QStringLiteral("%%"), QStringLiteral("%"))
            .arg(bigTable)
            .arg(first)
            .arg(last);
    }
    QStringList rows;
    for (int i = first; i <= last; ++i)
        rows << QStringLiteral("(%1,'item %1',%2)").arg(i).arg(i % 7);
    return QStringLiteral("INSERT INTO %1 VALUES ").arg(bigTable) + rows.join(u',');
}

// Creates a big table once per database, through a driver of its own.
void createBigTable(const Database& database, const QString& bigTable, bool analysed)
{
    const Connection& c = database.connection;
    std::shared_ptr<DatabaseDriver> driver = DatabaseDriverFactory::createDriver(c.type);
    // For SQLite the file path takes the place of the database name. The other arguments are
    // passed the same way for every type.
    awaitVoid(driver->connect(c.host, c.port, c.type == DatabaseType::sqlite ? c.filePath.value_or(QString()) : c.database, c.username,
                              database.password, std::nullopt, SSLMode::disable));
    // Server tables outlive the program, so one from an earlier run has to go before the table is
    // created again.
    await(driver->executeQuery(QStringLiteral("DROP TABLE IF EXISTS ") + bigTable));
    // Autovacuum would analyse the table behind the benchmark's back.
    const QString options =
        c.type == DatabaseType::postgres && !analysed ? QStringLiteral(" WITH (autovacuum_enabled = false)") : QString();
    await(driver->executeQuery(
        QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name VARCHAR(40), qty INTEGER)").arg(bigTable) + options));
    // PostgreSQL fills the table with one statement. The others receive the rows as text, split
    // into 50 statements of 20,000 rows to limit the length of each: first 1 to 20,000, last
    // 980,001 to 1,000,000. The std::min below would shorten the last chunk if the sizes did not
    // divide evenly.
    const int chunk = c.type == DatabaseType::postgres ? bigRowCount : 20'000;
    // Outside a transaction SQLite commits after every statement, each time waiting for the disk.
    // One transaction around all the chunks avoids that cost.
    if (c.type == DatabaseType::sqlite)
        await(driver->executeQuery(QStringLiteral("BEGIN")));
    for (int first = 1; first <= bigRowCount; first += chunk)
        await(driver->executeQuery(fillStatement(c.type, bigTable, first, std::min(bigRowCount, first + chunk - 1))));
    if (c.type == DatabaseType::sqlite)
        await(driver->executeQuery(QStringLiteral("COMMIT")));
    if (analysed) {
        // MariaDB requires the word TABLE in this statement, while SQLite and PostgreSQL take the
        // name directly.
        await(driver->executeQuery(c.type == DatabaseType::mariadb ? QStringLiteral("ANALYZE TABLE ") + bigTable
                                                                   : QStringLiteral("ANALYZE ") + bigTable));
    }
    awaitVoid(driver->disconnect());
}

// Reads a server's settings from the environment. With the prefix "PG", the field "HOST" becomes
// VORN_TEST_PG_HOST. An empty host means the server is not set up, and the caller then leaves it
// out.
std::optional<Database> serverDatabase(const char* prefix, DatabaseType type, const std::string& name)
{
    const auto variable = [prefix](const char* field) {
        return qEnvironmentVariable((QStringLiteral("VORN_TEST_") + QLatin1String(prefix) + u'_' + QLatin1String(field))
                                        .toUtf8()
                                        .constData());
    };
    if (variable("HOST").isEmpty())
        return std::nullopt;
    Database database{name, {}, variable("PASSWORD")};
    database.connection.type = type;
    database.connection.host = variable("HOST");
    database.connection.port = variable("PLAIN_PORT").toInt();
    database.connection.database = variable("DATABASE");
    database.connection.username = variable("USER");
    database.connection.sslMode = SSLMode::disable;
    return database;
}

// SQLite is always included, as it needs just a file; the servers join when their variables are
// set.
std::vector<Database> databases()
{
    std::vector<Database> all;
    Database sqlite{"SQLite", {}, QString()};
    sqlite.connection.type = DatabaseType::sqlite;
    sqlite.connection.filePath = scratch().filePath(QStringLiteral("big.db"));
    all.push_back(sqlite);
    if (auto postgres = serverDatabase("PG", DatabaseType::postgres, "PostgreSQL"))
        all.push_back(*postgres);
    if (auto mariadb = serverDatabase("MARIADB", DatabaseType::mariadb, "MariaDB"))
        all.push_back(*mariadb);
    for (Database& database : all) {
        // The id has to be fixed here, before the connection is copied into the benchmarks,
        // because main() files the password under it and deletes it by the same id.
        database.connection.id = QUuid::createUuid();
        database.connection.name = QString::fromStdString(database.name);
        // The browser must use the page size that the driver benchmark requests, or the two would
        // fetch different amounts of data.
        database.connection.pageSize = pageSize;
        database.connection.createdAt = QDateTime::currentDateTimeUtc();
    }
    return all;
}

// Handles the pending layout events and then renders the widget into a pixmap, so that layout and
// painting are finished, and timed, when it returns.
void layOutAndPaint(QWidget& view)
{
    view.resize(windowSize);
    view.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(view.grab());
}

// The browser: a new tab's first load, shown and painted, then the last page.
void browserOpensAndPagesToTheEnd(benchmark::State& state, Database database, QString bigTable)
{
    auto session = std::make_shared<DatabaseSession>(database.connection);
    awaitVoid(session->connect());
    // The connection state is checked as well as awaited, because the loops below have no deadline
    // and rely on a session that can load.
    if (!session->isConnected()) {
        state.SkipWithError(session->errorMessage().value_or(QStringLiteral("not connected")).toStdString().c_str());
        return;
    }
    ConnectionManager manager;
    EditBuffer editBuffer;
    PageSizeBinding pageSizeBinding(session, manager);
    for (auto _ : state) {
        // A new tab model for each iteration makes the browser load its first page again instead
        // of showing a tab that is already filled. It is declared before the view, so it is
        // destroyed after it.
        TabModel tabModel(&editBuffer);
        TableBrowserView view(new TableTabBinding(tabModel, bigTable, pageSizeBinding),
                              TabViewContext{session, &editBuffer, &AppSettings::shared(), &tabModel, &pageSizeBinding});
        const TableTabBinding& binding = view.binding();
        // Waits for the rows and for the total, which can arrive separately, so obtaining the row
        // count is part of the measured time. Between events the thread sleeps instead of
        // spinning.
        while (binding.isLoading() || !binding.totalRowCount())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        layOutAndPaint(view);
        // Going to page 9998 first lets the browser's own nextPage() make the final step to 9999.
        // The wait that follows relies on the binding reporting that it is loading by the time
        // nextPage() returns; otherwise the earlier page would be painted.
        view.binding().setCurrentPage(lastPage - 1);
        view.nextPage();
        while (binding.isLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        layOutAndPaint(view);
        // The error is tested first, so the result is read only when there is none. The last page
        // must hold exactly 100 rows, which shows that paging really reached full data and did not
        // stop early or run past the end.
        if (binding.errorMessage() || binding.queryResult()->rowCount() != pageSize) {
            state.SkipWithError(binding.errorMessage().value_or(QStringLiteral("short page")).toStdString().c_str());
            return;
        }
    }
    QueryLog::shared().clear();
    awaitVoid(session->disconnect(false));
}

// The driver alone: the same two page statements, and the exact count where
// the browser has no estimate to show instead.
void driverSendsTheSamePages(benchmark::State& state, Database database, QString bigTable, bool counts)
{
    const Connection& c = database.connection;
    std::shared_ptr<DatabaseDriver> driver = DatabaseDriverFactory::createDriver(c.type);
    awaitVoid(driver->connect(c.host, c.port, c.type == DatabaseType::sqlite ? c.filePath.value_or(QString()) : c.database, c.username,
                              database.password, std::nullopt, SSLMode::disable));
    // The qualifier depends on the type: "public" for PostgreSQL, the database's own name for
    // MariaDB, and none for SQLite.
    const std::optional<QString> schema =
        c.type == DatabaseType::postgres ? std::optional(QStringLiteral("public"))
                                         : (c.type == DatabaseType::mariadb ? std::optional(c.database) : std::nullopt);
    for (auto _ : state) {
        QueryResult first = await(driver->fetchTableData(bigTable, schema, pageSize, 0, std::nullopt, std::nullopt,
                                                         std::nullopt));
        // The offset is 9999 * 100 = 999,900, which leaves the final 100 rows, the same page the
        // browser ends on.
        QueryResult last = await(driver->fetchTableData(bigTable, schema, pageSize, lastPage * pageSize, std::nullopt,
                                                        std::nullopt, std::nullopt));
        if (counts)
            benchmark::DoNotOptimize(await(driver->executeQuery(QStringLiteral("SELECT COUNT(*) FROM ") + bigTable)));
        benchmark::DoNotOptimize(first.rowCount() + last.rowCount());
    }
    QueryLog::shared().clear();
    awaitVoid(driver->disconnect());
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The preferences file is redirected before AppSettings is first used, so that switching on
    // estimated counts in the next statement does not touch the user's settings.
    PreferencesStore::setFilePath(scratch().filePath(QStringLiteral("Vorn.conf")));
    AppSettings::shared().setUseEstimatedRowCount(true);
    benchmark::Initialize(&argc, argv);

    std::vector<Database> all;
    for (Database& database : databases()) {
        // A database that cannot be prepared is reported and skipped, and the others are still
        // measured. It joins the list only after both of its tables are complete.
        try {
            if (database.connection.type != DatabaseType::sqlite)
                awaitVoid(KeychainService::savePassword(database.password, database.connection.id));
            createBigTable(database, analysedTable, true);
            createBigTable(database, unanalysedTable, false);
            all.push_back(database);
        } catch (const std::exception& error) {
            std::cout << database.name << " left out: " << error.what() << '\n';
        }
    }
    // The names of every measured pair: database, then "-unanalysed" for the
    // table without statistics.
    std::vector<std::string> pairs;
    for (const Database& database : all) {
        // MariaDB's catalogue supplies an estimate without ANALYZE, so its driver benchmark sends
        // no count for either table. For SQLite and PostgreSQL the flag passed to the driver
        // becomes true for the unanalysed table alone.
        const bool hasEstimateAlways = database.connection.type == DatabaseType::mariadb;
        for (const bool analysed : {true, false}) {
            const std::string name = database.name + (analysed ? "" : "-unanalysed");
            const QString table = analysed ? analysedTable : unanalysedTable;
            pairs.push_back(name);
            // The benchmarks run after this loop has ended, so they receive copies of the database
            // and table name, not references to the loop's variables. The prefixes "browser/" and
            // "driver/" are used again below to find the two halves of a pair.
            benchmark::RegisterBenchmark(("browser/" + name).c_str(), browserOpensAndPagesToTheEnd, database, table)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5)
                ->Repetitions(3);
            benchmark::RegisterBenchmark(("driver/" + name).c_str(), driverSendsTheSamePages, database, table,
                                         !analysed && !hasEstimateAlways)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5)
                ->Repetitions(3);
        }
    }

    bench::FastestRepetitionReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const std::string& name : pairs) {
        // Looking up with find() skips a pair that lacks either half, for instance when a filter
        // selected only one of them, instead of dividing by a missing time.
        const auto browser = reporter.fastest.find("browser/" + name);
        const auto driver = reporter.fastest.find("driver/" + name);
        if (browser != reporter.fastest.end() && driver != reporter.fastest.end())
            std::cout << name << ": browser / driver alone (fastest repetitions): "
                      << browser->second / driver->second << " (target <= 1.2)\n";
    }
    // Removes the passwords stored during preparation. SQLite is passed over because none was
    // saved for it.
    for (const Database& database : all) {
        if (database.connection.type != DatabaseType::sqlite)
            awaitVoid(KeychainService::deletePassword(database.connection.id));
    }
    benchmark::Shutdown();
    return 0;
}
