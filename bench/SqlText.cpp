// Splitting a large script into statements and fuzzy-searching many table
// names, at a base size and at ten times that size. Both must grow
// linearly: the program prints each 10x time ratio against its limit of 15,
// comparing the fastest of five repetitions (the one least disturbed by
// other work on the machine), and exits non-zero when a ratio exceeds it.
#include "TableNames.h"
#include "utilities/FuzzySearch.h"
#include "sql/SqlStatementSplitter.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <iostream>
#include <limits>
#include <malloc.h>
#include <map>

using namespace vorn;

namespace {

constexpr int baseStatements = 100000;  // about 10 MB of SQL
constexpr int baseTableNames = 100000;
constexpr double growthLimit = 15;

// Statements of about 100 characters, with literals, quoted names,
// comments and dollar-quoted bodies that hold ";".
QString script(int statements)
{
    const QStringList shapes = {
        QStringLiteral("SELECT id, name FROM customers WHERE note = 'a;b' AND id > %1; -- trailing; comment here\n"),
        QStringLiteral("INSERT INTO orders (id, note, \"odd;name\") VALUES (%1, 'it''s; fine', 'x');  /* done */\n"),
        QStringLiteral("/* block ; comment */ UPDATE order_items SET amount = amount + 1 WHERE id = %1 ;\n"),
        QStringLiteral("CREATE FUNCTION f%1() RETURNS int AS $body$ SELECT 1; $body$ LANGUAGE sql;\n"),
    };
    QString text;
    text.reserve(qsizetype(statements) * 100);
    for (int i = 0; i < statements; ++i)
        text += shapes[i % shapes.size()].arg(i);
    return text;
}

void fastestOfFive(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Unit(benchmark::kMillisecond)->MinTime(2)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark->ComputeStatistics("min", [](const std::vector<double>& times) {
        return *std::min_element(times.begin(), times.end());
    });
}

void BM_SplitScript(benchmark::State& state)
{
    const QString text = script(int(state.range(0)));
    for (auto _ : state) {
        const QList<SqlStatement> statements = SqlStatementSplitter::splitQueries(text, SqlDialect::postgres);
        if (statements.size() != state.range(0))
            state.SkipWithError("wrong statement count");
        benchmark::DoNotOptimize(statements.data());
    }
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(BM_SplitScript)->Arg(baseStatements)->Arg(10 * baseStatements)->Apply(fastestOfFive);

void BM_FuzzySearchTableNames(benchmark::State& state)
{
    const QStringList names = bench::tableNames(int(state.range(0)));
    for (auto _ : state) {
        const QList<FuzzySearch::Match> matches = FuzzySearch::search(QStringLiteral("ord"), names, false);
        benchmark::DoNotOptimize(matches.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FuzzySearchTableNames)->Arg(baseTableNames)->Arg(10 * baseTableNames)->Apply(fastestOfFive);

// Keeps the time of every run so the growth can be printed at the end.
class GrowthReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.aggregate_name == "min")
                times[run.run_name.function_name][std::stol(run.run_name.args)] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::map<long, double>> times;
};

}  // namespace

int main(int argc, char** argv)
{
    // Keep freed memory in the process, so that every size runs on a warm
    // heap: otherwise the base size reuses its pages while ten times that
    // size gets fresh ones from the system, page faults and all, each time.
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    benchmark::Initialize(&argc, argv);
    GrowthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bool linear = true;
    for (const auto& [name, bySize] : reporter.times) {
        if (bySize.size() != 2)
            continue;
        const auto& [smallSize, smallTime] = *bySize.begin();
        const auto& [largeSize, largeTime] = *bySize.rbegin();
        const double ratio = largeTime / smallTime;
        linear = linear && ratio < growthLimit;
        std::cout << name << ": " << smallSize << " -> " << largeSize << " takes " << ratio << "x the time (limit "
                  << growthLimit << "x): " << (ratio < growthLimit ? "linear" : "TOO SLOW") << '\n';
    }
    benchmark::Shutdown();
    return linear ? 0 : 1;
}
