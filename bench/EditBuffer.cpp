// The edit buffer under a table tab's heaviest use: n cell edits on n rows,
// then deletes of those rows (each drops that row's update), then undo of
// everything. The time must grow linearly with n: the ratio of the times for
// 100k and 10k rows must stay under 15.
#include "models/EditBuffer.h"

#include <benchmark/benchmark.h>
#include <iostream>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vorn;

constexpr double largestRatio = 15;

QList<ColumnInfo> tableColumns()
{
    ColumnInfo id;
    id.name = "id";
    id.type = "integer";
    id.isPrimaryKey = true;
    ColumnInfo name;
    name.name = "name";
    name.type = "text";
    return {id, name};
}

RowValues loadedRow(int index)
{
    return {QString::number(index), QStringLiteral("name %1").arg(index)};
}

// Like the table tab, each call gets the row's identity and its cells as the
// tab makes them from the loaded row.
void editDeleteUndo(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QList<ColumnInfo> columns = tableColumns();
    for (auto _ : state) {
        state.PauseTiming();
        auto buffer = std::make_unique<EditBuffer>();
        buffer->registerTableSchema("orders", columns);
        state.ResumeTiming();

        for (int i = 0; i < count; ++i) {
            const RowValues row = loadedRow(i);
            buffer->editCell(*makeRowIdentifier(row, columns), "name", QStringLiteral("renamed %1").arg(i),
                             rowToDictionary(row, columns));
        }
        for (int i = 0; i < count; ++i) {
            const RowValues row = loadedRow(i);
            buffer->deleteRow(*makeRowIdentifier(row, columns), rowToDictionary(row, columns));
        }
        for (int i = 0; i < count; ++i)
            buffer->undo();

        state.PauseTiming();
        if (!buffer->pendingEdits().isEmpty() || buffer->redoStack().size() != count)
            state.SkipWithError("the buffer did not end empty with every delete on the redo stack");
        buffer.reset();
        // Every run starts from the same heap, given back to the system:
        // otherwise a small size would reuse the memory of its previous run
        // while it is still in the processor's cache.
        malloc_trim(0);
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}

// Nine repetitions, of which the ratio takes the fastest: the machine may be
// busy with other work.
BENCHMARK(editDeleteUndo)->Arg(1000)->Arg(10000)->Arg(100000)->Repetitions(9)->Unit(benchmark::kMillisecond);

// Prints as usual and keeps each size's fastest processor time.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const int size = std::stoi(run.run_name.args);
            const double milliseconds = run.GetAdjustedCPUTime();
            if (!fastestBySize.count(size) || milliseconds < fastestBySize[size])
                fastestBySize[size] = milliseconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<int, double> fastestBySize;
};

}  // namespace

int main(int argc, char** argv)
{
    // Repetitions of the sizes run interleaved, so that a busy spell of the
    // machine does not slow down one size only.
    std::vector<char*> arguments(argv, argv + argc);
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleaving.data());
    int argumentCount = int(arguments.size());
    benchmark::Initialize(&argumentCount, arguments.data());
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto& times = reporter.fastestBySize;
    if (!times.count(1000) || !times.count(10000) || !times.count(100000)) {
        std::cout << "edit, delete and undo: not every size ran\n";
        return 1;
    }
    const double ratio = times.at(100000) / times.at(10000);
    std::cout << "edit, delete and undo of n rows (fastest of 9): 1k " << times.at(1000) << " ms, 10k "
              << times.at(10000) << " ms, 100k " << times.at(100000) << " ms; ratio 100k/10k " << ratio
              << " (must be under " << largestRatio << ")\n";
    return ratio < largestRatio ? 0 : 1;
}
