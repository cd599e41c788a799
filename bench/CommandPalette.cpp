// Filtering 10,000 table names in the quick-open palette as the user types,
// beside the plain ranked search on the same names. One keystroke in the
// palette is the search, the list's new rows and a repaint of the panel; it
// must fit in one frame at 60 Hz. The program prints the palette's time per
// keystroke against that frame and against the plain search, and exits
// non-zero when a keystroke takes longer than a frame.
#include "FastestRuns.h"
#include "OffscreenBenchmarks.h"
#include "TableNames.h"
#include "models/AppSettings.h"
#include "utilities/FuzzySearch.h"
#include "views/commandpalette/CommandPaletteModel.h"
#include "views/commandpalette/CommandPaletteView.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <iostream>

using namespace vorn;

namespace {

constexpr int tableCount = 10000;
constexpr double frameMilliseconds = 1000.0 / 60;

// The palette lists the names sorted, as the sidebar holds them.
QStringList sortedTableNames()
{
    QStringList names = bench::tableNames(tableCount);
    std::sort(names.begin(), names.end());
    return names;
}

// What the user types, one keystroke after another, and then deletes again.
const QStringList& keystrokes()
{
    static const QStringList texts = {"o", "or", "ord", "orde", "order", "order_", "order_i", "order_it",
                                      "order_i", "order_", "order", "orde", "ord", "or", "o", "p", "pa", "pay",
                                      "pays", "pa", "p", "u", "us", "use", "user", "users"};
    return texts;
}

void BM_FuzzySearch(benchmark::State& state)
{
    const QStringList names = sortedTableNames();
    qsizetype next = 0;
    for (auto _ : state) {
        const QList<FuzzySearch::Match> matches = FuzzySearch::search(keystrokes()[next], names, false);
        benchmark::DoNotOptimize(matches.data());
        next = (next + 1) % keystrokes().size();
    }
}
BENCHMARK(BM_FuzzySearch)->Apply(bench::fastestOfFive<benchmark::kMicrosecond>);

// The search the palette makes: over names folded once, when it opened.
void BM_PreparedFuzzySearch(benchmark::State& state)
{
    const FuzzySearch::PreparedItems names(sortedTableNames(), false);
    qsizetype next = 0;
    for (auto _ : state) {
        const QList<FuzzySearch::Match> matches = FuzzySearch::search(keystrokes()[next], names);
        benchmark::DoNotOptimize(matches.data());
        next = (next + 1) % keystrokes().size();
    }
}
BENCHMARK(BM_PreparedFuzzySearch)->Apply(bench::fastestOfFive<benchmark::kMicrosecond>);

void BM_PaletteKeystroke(benchmark::State& state)
{
    QWidget window;
    window.resize(CommandPaletteView::panelWidth, CommandPaletteView::panelHeight);
    CommandPaletteView panel(
        sortedTableNames(), [](const QString&) {}, [] {}, AppSettings::shared(), &window);
    window.show();
    QApplication::processEvents();
    qsizetype next = 0;
    for (auto _ : state) {
        panel.searchField().setText(keystrokes()[next]);
        QApplication::sendPostedEvents();
        panel.repaint();
        if (panel.model().rowCount() == 0)
            state.SkipWithError("nothing matched");
        next = (next + 1) % keystrokes().size();
    }
}
BENCHMARK(BM_PaletteKeystroke)->Apply(bench::fastestOfFive<benchmark::kMicrosecond>);

// Opening the palette: the panel with every name, shown and painted once.
void BM_PaletteOpen(benchmark::State& state)
{
    const QStringList names = sortedTableNames();
    QWidget window;
    window.resize(CommandPaletteView::panelWidth, CommandPaletteView::panelHeight);
    window.show();
    for (auto _ : state) {
        CommandPaletteView panel(
            names, [](const QString&) {}, [] {}, AppSettings::shared(), &window);
        panel.show();
        QApplication::sendPostedEvents();
        panel.repaint();
    }
}
BENCHMARK(BM_PaletteOpen)->Apply(bench::fastestOfFive<benchmark::kMicrosecond>);

std::string text(double value)
{
    return QString::number(value, 'f', 2).toStdString();
}

}  // namespace

int main(int argc, char** argv)
{
    const std::map<std::string, double> times = bench::runOffscreenBenchmarks(argc, argv);
    if (!times.contains("BM_PaletteKeystroke") || !times.contains("BM_FuzzySearch"))
        return 0;
    const double keystroke = times.at("BM_PaletteKeystroke"), search = times.at("BM_FuzzySearch");
    const bool withinFrame = keystroke < frameMilliseconds;
    std::cout << "palette keystroke, " << tableCount << " tables: " << text(keystroke) << " ms, "
              << text(keystroke / search) << "x the plain search (" << text(search) << " ms); one frame is "
              << text(frameMilliseconds) << " ms: " << (withinFrame ? "within a frame" : "TOO SLOW") << '\n';
    if (times.contains("BM_PreparedFuzzySearch"))
        std::cout << "search over prepared names: " << text(times.at("BM_PreparedFuzzySearch")) << " ms, "
                  << text(times.at("BM_PreparedFuzzySearch") / search) << "x the plain search\n";
    if (times.contains("BM_PaletteOpen"))
        std::cout << "palette opening, " << tableCount << " tables: " << text(times.at("BM_PaletteOpen")) << " ms\n";
    return withinFrame ? 0 : 1;
}
