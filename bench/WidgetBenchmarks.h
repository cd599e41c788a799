#pragma once

#include "FastestRuns.h"
#include "utilities/PreferencesStore.h"

#include <QApplication>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <string>

namespace vorn::bench {

// Runs the registered benchmarks with real widgets on the offscreen platform
// (unless another is asked for), with default settings in a preferences file
// of their own, never the user's. The result: the fastest repetition of every
// benchmark in milliseconds, by its function name.
inline std::map<std::string, double> runWidgetBenchmarks(int argc, char** argv)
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
    PreferencesStore::setFilePath(QString());
    return reporter.milliseconds;
}

// A time or ratio as printed: two decimals.
inline std::string decimalText(double value)
{
    return QString::number(value, 'f', 2).toStdString();
}

}  // namespace vorn::bench
