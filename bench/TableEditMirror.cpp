// Marking every row of a 100,000-row page deleted in a table tab and
// mirroring that into the window's edit buffer, beside recording the same
// deletes in the buffer directly. The mirror runs after every change of the
// local edits, so it rebuilds the table's row edits each time: the second
// case mirrors onto a buffer that already holds the previous mirror. Both
// must take under a second; the program prints them against the direct
// deletes and exits non-zero when either takes longer.
#include "FastestRuns.h"
#include "models/EditBuffer.h"
#include "views/grid/DataGridEditState.h"
#include "views/browser/TableEditMirror.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <iostream>

using namespace vorn;

namespace {

constexpr int pageRows = 100000;
constexpr double targetMilliseconds = 1000;

struct Page {
    QueryResult result;
    QHash<int, RowIdentifier> identifiers;
    QSet<int> allRows;
};

const Page& page()
{
    static const Page page = [] {
        Page built;
        for (const auto& [name, type] : {std::pair{"id", "integer"}, {"name", "text"}, {"qty", "integer"}}) {
            ColumnInfo column;
            column.name = QString::fromLatin1(name);
            column.type = QString::fromLatin1(type);
            column.isPrimaryKey = column.name == QLatin1String("id");
            built.result.columns.append(column);
        }
        for (int row = 0; row < pageRows; ++row) {
            built.result.appendCell(QString::number(row + 1));
            built.result.appendCell(QStringLiteral("item ") + QString::number(row + 1));
            built.result.appendCell(QString::number(row % 7));
            built.result.endRow();
            built.allRows.insert(row);
        }
        built.result.squeeze();
        for (int row = 0; row < pageRows; ++row)
            built.identifiers.insert(row, *makeRowIdentifier(built.result.rowTexts(row), built.result.columns));
        return built;
    }();
    return page;
}

EditedPage editedPage()
{
    return {QStringLiteral("items"), QStringLiteral("public"), &page().result, &page().identifiers};
}

// A fresh buffer that knows the page's columns, with the tab's local edits
// and their mirror.
struct MirroredTab {
    MirroredTab() { buffer.registerTableSchema(QStringLiteral("items"), page().result.columns); }

    EditBuffer buffer;
    DataGridEditState local;
    TableEditMirror mirror{buffer, local};
};

void BM_DirectDeletes(benchmark::State& state)
{
    for (auto _ : state) {
        MirroredTab tab;
        EditBuffer& buffer = tab.buffer;
        EditBuffer::ChangeBatch batch(buffer);
        for (int row = 0; row < pageRows; ++row) {
            buffer.deleteRow(QStringLiteral("items"), QStringLiteral("public"), page().identifiers[row],
                             rowToDictionary(page().result.rowTexts(row), page().result.columns));
        }
        benchmark::DoNotOptimize(buffer.changeCount());
    }
}
BENCHMARK(BM_DirectDeletes)->Iterations(1)->Apply(bench::fastestOfFive<benchmark::kMillisecond>);

void BM_MirrorDeletions(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        MirroredTab tab;
        state.ResumeTiming();
        tab.local.markDeleted(page().allRows);
        tab.mirror.mirror(editedPage());
        if (tab.buffer.changeCount() != pageRows)
            state.SkipWithError("not every row was mirrored");
    }
}
BENCHMARK(BM_MirrorDeletions)->Iterations(1)->Apply(bench::fastestOfFive<benchmark::kMillisecond>);

void BM_MirrorAgain(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        MirroredTab tab;
        tab.local.markDeleted(page().allRows);
        tab.mirror.mirror(editedPage());
        tab.local.storeText({0, 1}, QStringLiteral("one more change"));
        state.ResumeTiming();
        tab.mirror.mirror(editedPage());
        if (tab.buffer.changeCount() != pageRows)
            state.SkipWithError("not every row was mirrored");
    }
}
BENCHMARK(BM_MirrorAgain)->Iterations(1)->Apply(bench::fastestOfFive<benchmark::kMillisecond>);

std::string text(double value)
{
    return QString::number(value, 'f', 2).toStdString();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto& times = reporter.milliseconds;
    if (!times.contains("BM_DirectDeletes"))
        return 0;
    const double direct = times.at("BM_DirectDeletes");
    bool withinTarget = true;
    for (const char* name : {"BM_MirrorDeletions", "BM_MirrorAgain"}) {
        if (!times.contains(name))
            continue;
        const double time = times.at(name);
        const bool fast = time < targetMilliseconds;
        withinTarget = withinTarget && fast;
        std::cout << name << ", " << pageRows << " rows deleted: " << text(time) << " ms, " << text(time / direct)
                  << "x the direct deletes (" << text(direct) << " ms); target " << text(targetMilliseconds)
                  << " ms: " << (fast ? "met" : "TOO SLOW") << '\n';
    }
    return withinTarget ? 0 : 1;
}
