// The query log tab with a full log: a scroll step over 100,000 entries
// (mixed lengths, a tenth failed), 10,000 and 100,000 entries added one by
// one with the tab shown, beside the log alone, and Clear. Targets: a scroll
// step and Clear within a 60 Hz frame, adding grows linearly (100,000 take
// under 15 times as long as 10,000) and no single addition takes a frame.
// The program prints the figures and exits non-zero when one is missed.
#include "FastestRuns.h"
#include "OffscreenBenchmarks.h"
#include "database/QueryLog.h"
#include "models/AppSettings.h"
#include "views/querylog/QueryLogListView.h"
#include "views/querylog/QueryLogView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <iostream>

using namespace vorn;

namespace {

constexpr int fullLog = 100'000;
constexpr double frameMilliseconds = 1000.0 / 60;
double slowestAddition = 0;

// Entry i of a log: short and long statements, some of several lines, every
// tenth a failure.
void logEntry(QueryLog& log, int i)
{
    static const QString longStatement = QStringLiteral("SELECT ") + QStringList(40, QStringLiteral("column_name")).join(u", ")
        + QStringLiteral(" FROM some_table WHERE id = 1");
    QString query;
    switch (i % 4) {
    case 0:
        query = QStringLiteral("SELECT * FROM items LIMIT 100 OFFSET %1").arg(i);
        break;
    case 1:
        query = longStatement;
        break;
    case 2:
        query = QStringLiteral("SELECT a,\n       b\nFROM t\nWHERE id = %1").arg(i);
        break;
    default:
        query = QStringLiteral("COMMIT");
    }
    if (i % 10 == 0)
        log.log(query, std::nullopt, QStringLiteral("relation \"t\" does not exist"));
    else
        log.log(query, 0.0005 + (i % 7) * 0.001, std::nullopt);
}

void fill(QueryLog& log, int count)
{
    log.clear();
    for (int i = 0; i < count; ++i)
        logEntry(log, i);
}

struct ShownTab {
    ShownTab()
        : view(QueryLog::shared(), AppSettings::shared())
    {
        view.resize(900, 700);
        view.show();
        QApplication::processEvents();
    }
    QueryLogView view;
};

void BM_ScrollStep(benchmark::State& state)
{
    fill(QueryLog::shared(), fullLog);
    ShownTab tab;
    QScrollBar* bar = tab.view.listView()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    int direction = 1;
    for (auto _ : state) {
        // A wheel notch: three steps.
        bar->setValue(bar->value() + direction * 3 * bar->singleStep());
        if (bar->value() == bar->maximum() || bar->value() == 0)
            direction = -direction;
        tab.view.listView()->viewport()->repaint();
    }
    QueryLog::shared().clear();
}
BENCHMARK(BM_ScrollStep)->Apply(bench::fastestOfFive<benchmark::kMicrosecond>);

// Adds count entries one by one to the shown tab, painting after each
// hundred as the event loop would between batches of statements.
void addShown(benchmark::State& state, int count)
{
    for (auto _ : state) {
        state.PauseTiming();
        QueryLog::shared().clear();
        auto tab = std::make_unique<ShownTab>();
        state.ResumeTiming();
        QElapsedTimer timer;
        for (int i = 0; i < count; ++i) {
            timer.start();
            logEntry(QueryLog::shared(), i);
            if (i % 100 == 0)
                tab->view.listView()->viewport()->repaint();
            slowestAddition = std::max(slowestAddition, timer.nsecsElapsed() / 1e6);
        }
        state.PauseTiming();
        tab.reset();
        QueryLog::shared().clear();
        state.ResumeTiming();
    }
}

void BM_Add10000Shown(benchmark::State& state)
{
    addShown(state, fullLog / 10);
}
BENCHMARK(BM_Add10000Shown)->Apply(bench::fastestOfFive<benchmark::kMillisecond>);

void BM_Add100000Shown(benchmark::State& state)
{
    addShown(state, fullLog);
}
BENCHMARK(BM_Add100000Shown)->Apply(bench::fastestOfFive<benchmark::kMillisecond>);

// The log alone, no tab: what adding costs without the view.
void BM_Add100000LogAlone(benchmark::State& state)
{
    for (auto _ : state) {
        fill(QueryLog::shared(), fullLog);
        state.PauseTiming();
        QueryLog::shared().clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Add100000LogAlone)->Apply(bench::fastestOfFive<benchmark::kMillisecond>);

void BM_Clear(benchmark::State& state)
{
    auto tab = std::make_unique<ShownTab>();
    for (auto _ : state) {
        state.PauseTiming();
        fill(QueryLog::shared(), fullLog);
        QApplication::processEvents();
        state.ResumeTiming();
        QueryLog::shared().clear();
        tab->view.repaint();
    }
}
BENCHMARK(BM_Clear)->Apply(bench::fastestOfFive<benchmark::kMillisecond>);

std::string text(double value)
{
    return QString::number(value, 'f', 2).toStdString();
}

}  // namespace

int main(int argc, char** argv)
{
    const std::map<std::string, double> times = bench::runOffscreenBenchmarks(argc, argv);
    bool met = true;
    const auto report = [&](const char* what, double milliseconds, double limit) {
        const bool within = milliseconds < limit;
        met = met && within;
        std::cout << what << ": " << text(milliseconds) << " ms (limit " << text(limit) << " ms): "
                  << (within ? "met" : "MISSED") << '\n';
    };
    if (times.contains("BM_ScrollStep"))
        report("scroll step, 100000 entries", times.at("BM_ScrollStep"), frameMilliseconds);
    if (times.contains("BM_Clear"))
        report("clear, 100000 entries", times.at("BM_Clear"), frameMilliseconds);
    if (times.contains("BM_Add10000Shown") && times.contains("BM_Add100000Shown")) {
        const double ratio = times.at("BM_Add100000Shown") / times.at("BM_Add10000Shown");
        met = met && ratio < 15;
        std::cout << "adding 100000 entries one by one, tab shown: " << text(times.at("BM_Add100000Shown"))
                  << " ms, " << text(ratio) << "x the time of 10000 (limit 15): " << (ratio < 15 ? "met" : "MISSED")
                  << '\n';
        if (times.contains("BM_Add100000LogAlone"))
            std::cout << "  " << text(times.at("BM_Add100000Shown") / times.at("BM_Add100000LogAlone"))
                      << "x the log alone (" << text(times.at("BM_Add100000LogAlone")) << " ms)\n";
        report("slowest single addition", slowestAddition, frameMilliseconds);
    }
    return met ? 0 : 1;
}
