// A whole process that connects, fetches SELECT * of a 1,000,000-row table
// into a QueryResult and exits, beside the canonical command-line clients
// doing the same with their output sent to /dev/null: psql -At, mariadb -N -B
// and sqlite3 -list. Each run is a fresh process; the two sides run by turns.
// Target: the bench process faster than the client (ratio under 1).
//
//   source DIR/env.sh && build/bench/bench_ClientProcesses      (SQLite alone without the servers)
#include "database/DatabaseDriverFactory.h"
#include "database/QueryLog.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <iostream>
#include <optional>
#include <vector>

using namespace vorn;

namespace {

// Passed as the first argument, this turns the same executable into the measured child: compare()
// starts the running program's own path with it, and main() then hands control to fetchAndExit()
// instead of starting the comparison.
const char* const fetchMode = "--fetch";
// An odd count gives median() a true middle value: with 7 runs it is the fourth of the sorted
// times.
constexpr int runsPerSide = 7;
const QString selectAll = QStringLiteral("SELECT * FROM vorn_bench_clients");

// Filled by position in main(), serverTarget() and fetchAndExit(), so a change in the order of the
// fields must be made in all three. SQLite leaves host, user and password empty and the port 0.
struct Target {
    std::string name;
    DatabaseType type;
    QString host;
    int port = 0;
    QString database;  // the file, for SQLite
    QString user;
    QString password;
};

// Turns a failed query into an empty optional, with the reason on stderr, so that callers blocking
// in waitFor() test a value instead of catching. The task is taken by value, which keeps it alive
// in this coroutine's frame while it is awaited.
template <typename T>
QCoro::Task<std::optional<T>> orNothing(QCoro::Task<T> task)
{
    try {
        co_return co_await std::move(task);
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        co_return std::nullopt;
    }
}

// The counterpart of orNothing() for tasks without a result: an optional cannot hold void, so
// success is a bool.
QCoro::Task<bool> succeeded(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
        co_return true;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        co_return false;
    }
}

// Blocks until the connection is made or has failed, and returns null on failure. The wait runs an
// event loop, so a QCoreApplication must already exist.
std::shared_ptr<DatabaseDriver> connected(const Target& target)
{
    std::shared_ptr<DatabaseDriver> driver = DatabaseDriverFactory::createDriver(target.type);
    if (!QCoro::waitFor(succeeded(driver->connect(target.host, target.port, target.database, target.user,
                                                  target.password, std::nullopt, SSLMode::disable))))
        return nullptr;
    return driver;
}

// The bench's own side: a process that fetches the whole table and exits.
int fetchAndExit(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // argv[2] to argv[6] hold type, host, port, database and user, in the order compare() writes
    // them; main() has checked that they are there.
    const auto type = databaseTypeFromString(QString::fromLocal8Bit(argv[2]));
    if (!type)
        return 2;
    // The name stays empty because the child prints no results. The password comes from the
    // environment, where compare() put it.
    const Target target{{}, *type, QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]).toInt(), QString::fromLocal8Bit(argv[5]), QString::fromLocal8Bit(argv[6]), qEnvironmentVariable("VORN_BENCH_PASSWORD")};
    const auto driver = connected(target);
    if (!driver)
        return 1;
    const std::optional<QueryResult> result = QCoro::waitFor(orNothing(driver->executeQuery(selectAll)));
    // A short result counts as a failure too, so a fast but incomplete fetch never enters the
    // timings. The exit code is all the parent sees, and secondsToRun() drops every code but 0.
    return result && result->rowCount() == 1'000'000 ? 0 : 1;
}

// Reads variables such as VORN_TEST_PG_HOST. An unset or empty host means that the server is not
// available, and the target is then left out without an error.
std::optional<Target> serverTarget(const char* prefix, DatabaseType type, const std::string& name)
{
    const auto variable = [prefix](const char* field) {
        return qEnvironmentVariable(("VORN_TEST_" + std::string(prefix) + "_" + field).c_str());
    };
    if (variable("HOST").isEmpty())
        return std::nullopt;
    return Target{name, type, variable("HOST"), variable("PLAIN_PORT").toInt(), variable("DATABASE"),
                  variable("USER"), variable("PASSWORD")};
}

// Each database generates the million rows itself, so none are sent from here. Row 3, for example,
// is 3, 'name 3', 1.11, NULL and 32 hex digits. The recursive SQLite query stops at 1,000,000
// because it adds a row only while i is below that.
QString fillStatement(DatabaseType type)
{
    const QString rows = type == DatabaseType::postgres
        ? QStringLiteral("SELECT i, 'name ' || i, i * 0.37, NULL, md5(i::text) FROM generate_series(1, 1000000) AS i")
        : type == DatabaseType::mariadb
        ? QStringLiteral("SELECT seq, CONCAT('name ', seq), seq * 0.37, NULL, MD5(seq) FROM seq_1_to_1000000")
        : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
                         "SELECT i, 'name ' || i, i * 0.37, NULL, hex(randomblob(16)) FROM n");
    return QStringLiteral("INSERT INTO vorn_bench_clients ") + rows;
}

bool createTable(const Target& target)
{
    const auto driver = connected(target);
    if (!driver)
        return false;
    // The order matters: a table left by an earlier run is dropped before it is created again, and
    // filled last. The first statement that fails ends the setup.
    for (const QString& sql :
         {QStringLiteral("DROP TABLE IF EXISTS vorn_bench_clients"),
          QStringLiteral("CREATE TABLE vorn_bench_clients (id INTEGER PRIMARY KEY, name VARCHAR(40), score REAL, "
                         "missing TEXT, payload VARCHAR(40))"),
          fillStatement(target.type)}) {
        if (!QCoro::waitFor(orNothing(driver->executeQuery(sql))))
            return false;
    }
    // The setup connection is closed before compare() starts processes that open the same
    // database.
    QCoro::waitFor(succeeded(driver->disconnect()));
    QueryLog::shared().clear();
    return true;
}

// The canonical client's command for the target, its password in the
// environment rather than on the command line.
std::pair<QString, QStringList> clientCommand(const Target& target, QProcessEnvironment& environment)
{
    switch (target.type) {
    case DatabaseType::postgres:
        environment.insert(QStringLiteral("PGPASSWORD"), target.password);
        return {QStringLiteral("psql"),
                {QStringLiteral("-At"), QStringLiteral("-h"), target.host, QStringLiteral("-p"), QString::number(target.port),
                 QStringLiteral("-U"), target.user, QStringLiteral("-d"), target.database, QStringLiteral("-c"), selectAll}};
    case DatabaseType::mariadb:
    case DatabaseType::mysql:
        environment.insert(QStringLiteral("MYSQL_PWD"), target.password);
        // The client would use a Unix socket for the host "localhost" and ignore the port, so TCP
        // is asked for explicitly.
        return {QStringLiteral("mariadb"),
                {QStringLiteral("-N"), QStringLiteral("-B"), QStringLiteral("--protocol=TCP"), QStringLiteral("-h"), target.host,
                 QStringLiteral("-P"), QString::number(target.port), QStringLiteral("-u"), target.user, target.database,
                 QStringLiteral("-e"), selectAll}};
    case DatabaseType::sqlite:
        break;
    }
    return {QStringLiteral("sqlite3"), {QStringLiteral("-list"), target.database, selectAll}};
}

// Gives the wall time of a whole process, start and exit included. The result is empty when the
// program cannot start, runs past 120 seconds, crashes or exits with a code other than 0.
std::optional<double> secondsToRun(const QString& program, const QStringList& arguments,
                                   const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // The null device is opened for the child directly, so no pipe has to be drained here while
    // the clock runs.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return double(clock.nsecsElapsed()) / 1e9;
}

// Sorts its own copy, leaving the caller's run order alone. The list must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void compare(const Target& target)
{
    QProcessEnvironment clientEnvironment = QProcessEnvironment::systemEnvironment();
    // clientCommand() also adds the password to clientEnvironment, so this call must come before
    // the environment is used for a run.
    const auto [client, clientArguments] = clientCommand(target, clientEnvironment);
    if (QStandardPaths::findExecutable(client).isEmpty()) {
        std::cout << target.name << ": " << client.toStdString() << " is not installed, left out\n";
        return;
    }
    QProcessEnvironment ownEnvironment = QProcessEnvironment::systemEnvironment();
    ownEnvironment.insert(QStringLiteral("VORN_BENCH_PASSWORD"), target.password);
    // The empty host and user of SQLite still take their places, which keeps the child's argc at 7
    // and its positions fixed.
    const QStringList ownArguments = {QString::fromLatin1(fetchMode), toString(target.type), target.host,
                                      QString::number(target.port), target.database, target.user};
    std::vector<double> own, theirs;
    for (int run = 0; run < runsPerSide; ++run) {
        // Even runs start with the bench process and odd ones with the client, so neither side
        // always follows the other. Within the loop, ownFirst tells whose turn it is.
        for (const bool ownFirst : {run % 2 == 0, run % 2 != 0}) {
            const auto seconds = ownFirst
                ? secondsToRun(QCoreApplication::applicationFilePath(), ownArguments, ownEnvironment)
                : secondsToRun(client, clientArguments, clientEnvironment);
            if (!seconds) {
                std::cout << target.name << ": " << (ownFirst ? "the bench process" : client.toStdString())
                          << " failed, left out\n";
                return;
            }
            (ownFirst ? own : theirs).push_back(*seconds);
        }
    }
    // Both lists hold runsPerSide times here, since any failed run has already returned.
    const double ownFastest = *std::min_element(own.begin(), own.end());
    const double theirFastest = *std::min_element(theirs.begin(), theirs.end());
    std::cout << target.name << ": fetch into a QueryResult fastest " << ownFastest * 1e3 << " ms, median "
              << median(own) * 1e3 << " ms; " << client.toStdString() << " to /dev/null fastest " << theirFastest * 1e3
              << " ms, median " << median(theirs) * 1e3 << " ms; ratio fastest " << ownFastest / theirFastest
              << ", median " << median(own) / median(theirs) << " (target under 1)\n";
}

}  // namespace

int main(int argc, char** argv)
{
    // Checked before the application object below is made, because fetchAndExit() creates its own
    // and a process may have only one.
    if (argc >= 7 && qstrcmp(argv[1], fetchMode) == 0)
        return fetchAndExit(argc, argv);

    QCoreApplication application(argc, argv);
    // Holds the SQLite file and removes it when main() ends, so it must outlive the loop over the
    // targets.
    QTemporaryDir folder;
    std::vector<Target> targets{{"SQLite", DatabaseType::sqlite, {}, 0, folder.filePath(QStringLiteral("clients.db")), {}, {}}};
    if (auto postgres = serverTarget("PG", DatabaseType::postgres, "PostgreSQL"))
        targets.push_back(*postgres);
    if (auto mariadb = serverTarget("MARIADB", DatabaseType::mariadb, "MariaDB"))
        targets.push_back(*mariadb);
    std::cout << runsPerSide << " runs of each side, by turns\n";
    for (const Target& target : targets) {
        // A target that cannot be set up is skipped and the others still run; the exit code stays
        // 0.
        if (!createTable(target)) {
            std::cout << target.name << ": the table could not be made, left out\n";
            continue;
        }
        compare(target);
    }
    return 0;
}
