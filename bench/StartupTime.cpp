// Time from process start to the first database window shown, with its table
// list loaded, for the demo shop database; beside a bare Qt window (a table
// view and a text editor) started the same way. Each run is a fresh process
// of this program on the offscreen platform, in a child mode that prints one
// line once its window is up. Target: Vorn within 2x of the bare window.
#include "app/DatabaseWindow.h"
#include "app/VornApp.h"
#include "models/AppSettings.h"
#include "utilities/PreferencesStore.h"
#include "views/sidebar/DatabaseSidebarView.h"
#include "views/window/MainDatabaseView.h"
#include "views/sidebar/SidebarTableModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

using namespace vorn;

namespace {

const char* const vornMode = "--child-vorn";
const char* const bareMode = "--child-bare";
const char* const shownLine = "shown";

// Polls until ready() holds, then reports and ends the child; gives up after
// half a minute.
int runUntil(QApplication& application, std::function<bool()> ready)
{
    QTimer::singleShot(30000, &application, [&] { application.exit(1); });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &application, [&] {
        if (!ready())
            return;
        std::fputs(shownLine, stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        application.exit(0);
    });
    poll.start(1);
    return application.exec();
}

bool isShown(QWidget* window)
{
    return window && window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed();
}

int runVorn(int argc, char** argv)
{
    QApplication application(argc, argv);
    PreferencesStore::setFilePath(QString::fromLocal8Bit(argv[3]));
    VornApp app(AppSettings::shared());
    app.start({QStringLiteral("vorn"), QString::fromLocal8Bit(argv[2])});
    return runUntil(application, [&] {
        const QList<DatabaseWindow*> windows = app.databaseWindows();
        return !windows.isEmpty() && isShown(windows.first())
            && windows.first()->mainView().sidebar().tableModel().rowCount() > 0;
    });
}

int runBare(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    QStandardItemModel model(4, 3);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column)
            model.setItem(row, column, new QStandardItem(QString::number(row * 3 + column)));
    }
    auto* splitter = new QSplitter(&window);
    auto* table = new QTableView(splitter);
    table->setModel(&model);
    new QPlainTextEdit(QStringLiteral("SELECT * FROM customers"), splitter);
    window.setCentralWidget(splitter);
    window.resize(1200, 800);
    window.show();
    return runUntil(application, [&] { return isShown(&window); });
}

void makeDemoDatabase(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT NOT NULL, email TEXT);"
                 "CREATE TABLE products (id INTEGER PRIMARY KEY, name TEXT NOT NULL, price REAL NOT NULL);"
                 "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer_id INTEGER NOT NULL REFERENCES customers(id));"
                 "CREATE TABLE order_items (order_id INTEGER NOT NULL REFERENCES orders(id),"
                 " product_id INTEGER NOT NULL REFERENCES products(id), quantity INTEGER NOT NULL,"
                 " PRIMARY KEY (order_id, product_id));"
                 "INSERT INTO customers VALUES (1, 'Ada Lovelace', 'ada@example.com');"
                 "INSERT INTO products VALUES (1, 'Keyboard', 49.9);"
                 "INSERT INTO orders VALUES (1, 1);"
                 "INSERT INTO order_items VALUES (1, 1, 2);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

struct Runs {
    double seconds = 0;
    qint64 count = 0;
    double mean() const { return count ? seconds / double(count) : 0; }
};
Runs vornRuns;
Runs bareRuns;

QTemporaryDir& workFolder()
{
    static QTemporaryDir folder;
    return folder;
}

void measureStartup(benchmark::State& state, QStringList arguments, Runs& runs)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (auto _ : state) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(), arguments);
        while (!child.canReadLine() && child.waitForReadyRead(10000)) {
        }
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        if (child.readLine().trimmed() != shownLine) {
            state.SkipWithError("the child did not show its window");
            break;
        }
        child.waitForFinished(10000);
        state.SetIterationTime(seconds);
        runs.seconds += seconds;
        ++runs.count;
    }
}

void BM_StartupVornDemoDatabase(benchmark::State& state)
{
    const QString demo = workFolder().filePath(QStringLiteral("vorn-demo.db"));
    if (!QFile::exists(demo))
        makeDemoDatabase(demo);
    measureStartup(state,
                   {QString::fromLatin1(vornMode), demo, workFolder().filePath(QStringLiteral("preferences.conf"))},
                   vornRuns);
}
BENCHMARK(BM_StartupVornDemoDatabase)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// Baseline: a bare Qt window with a table and a text editor.
void BM_StartupBareQtWindow(benchmark::State& state)
{
    measureStartup(state, {QString::fromLatin1(bareMode)}, bareRuns);
}
BENCHMARK(BM_StartupBareQtWindow)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && qstrcmp(argv[1], vornMode) == 0)
        return runVorn(argc, argv);
    if (argc >= 2 && qstrcmp(argv[1], bareMode) == 0)
        return runBare(argc, argv);

    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (vornRuns.count && bareRuns.count) {
        const double ratio = vornRuns.mean() / bareRuns.mean();
        const QString summary = QStringLiteral("Startup to window shown: Vorn %1 ms, bare Qt window %2 ms, ratio %3 "
                                               "(target 2.00 or less)\n")
                                    .arg(QString::number(vornRuns.mean() * 1e3, 'f', 1),
                                         QString::number(bareRuns.mean() * 1e3, 'f', 1), QString::number(ratio, 'f', 2));
        std::fputs(summary.toUtf8().constData(), stdout);
    }
    return 0;
}
