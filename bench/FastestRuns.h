#pragma once

#include <benchmark/benchmark.h>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace vorn::bench {

// Five repetitions in the given unit, reported as their aggregates, the
// fastest ("min") among them: the time least disturbed by the rest of the
// machine.
template <benchmark::TimeUnit unit>
void fastestOfFive(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Unit(unit)->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark->ComputeStatistics("min", [](const std::vector<double>& times) {
        return *std::min_element(times.begin(), times.end());
    });
}

// Prints as usual and keeps the fastest repetition of every benchmark, in
// milliseconds, by its function name.
class FastestReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.aggregate_name == "min")
                milliseconds[run.run_name.function_name] =
                    run.GetAdjustedRealTime() * 1000 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> milliseconds;
};

// Prints as usual and keeps the fastest repetition of every benchmark that
// reports each repetition, in its own time unit, by its name and arguments
// ("rawStepLoopnomutex:1"), with the CPU time of that repetition (of every
// thread, where the benchmark measures the process). Repetitions that failed
// are left out.
class FastestRepetitionReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const std::string name = run.run_name.function_name + run.run_name.args;
            const auto known = fastest.find(name);
            if (known == fastest.end() || run.GetAdjustedRealTime() < known->second) {
                fastest[name] = run.GetAdjustedRealTime();
                cpuOfFastest[name] = run.GetAdjustedCPUTime();
            }
        }
    }

    std::map<std::string, double> fastest;
    std::map<std::string, double> cpuOfFastest;
};

// benchmark::Initialize with the repetitions of all benchmarks run in a
// random interleaved order, so a busy spell on the machine falls on both
// sides of a ratio alike.
inline void initializeInterleaved(int& argc, char** argv)
{
    static std::string interleave = "--benchmark_enable_random_interleaving=true";
    static std::vector<char*> arguments;
    arguments.assign(argv, argv + argc);
    arguments.insert(arguments.begin() + 1, interleave.data());
    arguments.push_back(nullptr);
    int count = argc + 1;
    benchmark::Initialize(&count, arguments.data());
}

}  // namespace vorn::bench
