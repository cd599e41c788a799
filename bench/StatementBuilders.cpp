// Building row statements and sorting long column lists, as the change
// preview and the structure grids do. Informational: no target.
#include "database/CatalogueSort.h"
#include "database/StatementBuilder.h"

#include <QRandomGenerator>
#include <algorithm>
#include <benchmark/benchmark.h>

using namespace vorn;

namespace {

constexpr int statementCount = 10000;
constexpr int columnCount = 10000;

// The generator has a fixed seed, so repeated calls return the same list and both sort benchmarks
// work on identical input. The first letter is drawn from either case, giving names such as
// "Qcolumn_512" beside "qcolumn_77", so a comparison has to deal with case as well as digits.
QList<ColumnInfo> randomColumns()
{
    QRandomGenerator random(42);
    QList<ColumnInfo> columns;
    columns.reserve(columnCount);
    for (int i = 0; i < columnCount; ++i) {
        ColumnInfo column;
        const char first = char((random.bounded(2) ? 'a' : 'A') + random.bounded(26));
        column.name = QLatin1Char(first) + QStringLiteral("column_") + QString::number(random.bounded(100000));
        // Positions run from 1 in the order of generation, which has nothing to do with the order
        // of the names.
        column.ordinalPosition = i + 1;
        columns.append(column);
    }
    return columns;
}

void BM_BuildUpdateStatements(benchmark::State& state, SqlDialect dialect)
{
    const StatementBuilder builder(dialect);
    // The first value holds a quote and a backslash, characters that SQL dialects escape
    // differently. The second is the four-letter string null, not an absent value like the
    // std::nullopt in the where list below.
    const QList<ColumnValue> updates = {{QStringLiteral("name"), QStringLiteral("O'Brien \\ Co"), QStringLiteral("text")},
                                        {QStringLiteral("note"), QStringLiteral("null"), QStringLiteral("text")}};
    for (auto _ : state) {
        qsizetype totalLength = 0;
        for (int i = 0; i < statementCount; ++i) {
            const QList<WhereCondition> where = {{QStringLiteral("id"), QString::number(i), QStringLiteral("int")},
                                                 {QStringLiteral("deleted_at"), std::nullopt, QStringLiteral("timestamp")}};
            // Adding up the lengths gives every statement a use, so that the optimiser cannot drop
            // the work being measured.
            totalLength += builder.updateStatement(QStringLiteral("customers"), QStringLiteral("public"), updates, where).size();
        }
        benchmark::DoNotOptimize(totalLength);
    }
    state.SetItemsProcessed(state.iterations() * statementCount);
}
BENCHMARK_CAPTURE(BM_BuildUpdateStatements, postgres, SqlDialect::postgres)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildUpdateStatements, mysql, SqlDialect::mysql)->Unit(benchmark::kMillisecond);

void BM_SortColumnsByName(benchmark::State& state)
{
    const QList<ColumnInfo> columns = randomColumns();
    for (auto _ : state) {
        // The registered arguments 1 and 0 become ascending and descending. The input list is
        // built before the loop, so generating it is not timed.
        QList<ColumnInfo> sorted = CatalogueSort::sortColumns(columns, QStringLiteral("name"), state.range(0) != 0);
        benchmark::DoNotOptimize(sorted.data());
    }
    state.SetItemsProcessed(state.iterations() * columnCount);
}
BENCHMARK(BM_SortColumnsByName)->Arg(1)->Arg(0)->ArgName("ascending")->Unit(benchmark::kMillisecond);

// Baseline: the same stable sort comparing code points without case, no
// locale collation. The ratio to BM_SortColumnsByName is the collation cost.
void BM_SortColumnsByNameCodePointBaseline(benchmark::State& state)
{
    const QList<ColumnInfo> columns = randomColumns();
    for (auto _ : state) {
        // QList shares its data on copy, and the non-const begin() below then detaches. The deep
        // copy is therefore part of the measured time, and the source list stays unsorted for the
        // next iteration.
        QList<ColumnInfo> sorted = columns;
        std::stable_sort(sorted.begin(), sorted.end(), [](const ColumnInfo& a, const ColumnInfo& b) {
            return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
        });
        benchmark::DoNotOptimize(sorted.data());
    }
    state.SetItemsProcessed(state.iterations() * columnCount);
}
BENCHMARK(BM_SortColumnsByNameCodePointBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
