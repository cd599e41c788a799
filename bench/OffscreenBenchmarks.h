#pragma once

#include "FastestRuns.h"
#include "utilities/PreferencesStore.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <string>

namespace vorn::bench {

// Runs the program's widget benchmarks on the offscreen platform (unless
// another one is asked for) with default settings, never the user's own
// preferences, and gives the fastest repetition of each in milliseconds, by
// its function name.
inline std::map<std::string, double> runOffscreenBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir preferences;
    PreferencesStore::setFilePath(preferences.filePath(QStringLiteral("Vorn.conf")));
    benchmark::Initialize(&argc, argv);
    FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.milliseconds;
}

}  // namespace vorn::bench
