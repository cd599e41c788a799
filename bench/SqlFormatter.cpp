// Formatting and colouring grow linearly with the text: a 1 MB INSERT
// formats in under a second, and a 1 MB script colours in an editor within
// twice the time of a highlighter that only splits lines. Each runs beside
// the same work at a tenth of the size; the ratios are printed at the end.
#include "sql/SQLFormatter.h"
#include "views/query/SQLEditorTheme.h"
#include "views/query/SQLSyntaxHighlighter.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <benchmark/benchmark.h>
#include <iostream>
#include <map>

using namespace vorn;

namespace {

// INSERT INTO items (id, name) VALUES (1,'x'),(2,'x'),... with `groups` groups
// of about ten characters each.
QString insertStatement(int groups)
{
    QString sql = QStringLiteral("INSERT INTO items (id, name) VALUES ");
    for (int i = 1; i <= groups; ++i) {
        sql += u'(' + QString::number(i % 1000) + QStringLiteral(",'x')");
        sql += i < groups ? u',' : u';';
    }
    return sql;
}

// A script of mixed statements, about `bytes` characters long.
QString script(qsizetype bytes)
{
    const QString statements = QStringLiteral(
        "-- orders of the day\n"
        "SELECT o.id, COUNT(*) AS n, SUM(o.total) FROM orders o\n"
        "WHERE o.created_at > '2024-01-01' AND o.status <> 'void'\n"
        "GROUP BY o.id ORDER BY n DESC LIMIT 100;\n"
        "/* a block comment\n   over two lines */\n"
        "UPDATE items SET price = price * 1.05 WHERE id IN (1, 2, 3);\n");
    QString text;
    text.reserve(bytes + statements.size());
    while (text.size() < bytes)
        text += statements;
    return text;
}

class LineSplittingHighlighter : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString&) override {}
};

void BM_FormatInsert(benchmark::State& state)
{
    const QString sql = insertStatement(int(state.range(0)));
    for (auto _ : state) {
        const QString formatted = SQLFormatter::format(sql);
        benchmark::DoNotOptimize(formatted.size());
    }
    state.counters["bytes"] = double(sql.size());
}
// Medians of several repetitions, so that a busy machine skews the ratios less.
BENCHMARK(BM_FormatInsert)->Arg(10000)->Arg(100000)->ArgName("groups")->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

template <typename Highlighter>
void colourInEditor(benchmark::State& state, Highlighter* (*attach)(QTextDocument*))
{
    const QString text = script(state.range(0));
    QPlainTextEdit editor;
    editor.resize(800, 600);
    editor.show();
    attach(editor.document());
    for (auto _ : state) {
        editor.setPlainText(text);
        QCoreApplication::processEvents();
        state.PauseTiming();
        editor.clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(text.size());
}

SQLSyntaxHighlighter* attachSqlHighlighter(QTextDocument* document)
{
    return new SQLSyntaxHighlighter(SQLEditorTheme::dark(), document);
}

LineSplittingHighlighter* attachLineSplitter(QTextDocument* document)
{
    return new LineSplittingHighlighter(document);
}

void BM_ColourScript(benchmark::State& state)
{
    colourInEditor(state, &attachSqlHighlighter);
}
BENCHMARK(BM_ColourScript)->Arg(100 * 1000)->Arg(1000 * 1000)->ArgName("bytes")->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SplitLinesOnly(benchmark::State& state)
{
    colourInEditor(state, &attachLineSplitter);
}
BENCHMARK(BM_SplitLinesOnly)->Arg(1000 * 1000)->ArgName("bytes")->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Remembers the median time per iteration of every benchmark, for the ratios.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.aggregate_name == "median")
                seconds[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime() / 1000.0;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

void printRatio(const RecordingReporter& reporter, const char* what, const std::string& large, const std::string& small, double limit)
{
    const auto a = reporter.seconds.find(large), b = reporter.seconds.find(small);
    if (a == reporter.seconds.end() || b == reporter.seconds.end() || b->second <= 0)
        return;
    const double ratio = a->second / b->second;
    std::cout << what << ": " << QString::number(ratio, 'f', 2).toStdString() << " (limit "
              << QString::number(limit, 'f', 0).toStdString() << ")" << (ratio < limit ? "" : "  ** OVER THE LIMIT **") << '\n';
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto format1MB = reporter.seconds.find("BM_FormatInsert/groups:100000");
    if (format1MB != reporter.seconds.end())
        std::cout << "1 MB INSERT formatted in " << QString::number(format1MB->second, 'f', 3).toStdString() << " s (limit 1 s)\n";
    printRatio(reporter, "format 100,000 groups / 10,000 groups", "BM_FormatInsert/groups:100000", "BM_FormatInsert/groups:10000", 15);
    printRatio(reporter, "colour 1 MB / 100 KB", "BM_ColourScript/bytes:1000000", "BM_ColourScript/bytes:100000", 15);
    printRatio(reporter, "colour 1 MB / line splitting only", "BM_ColourScript/bytes:1000000", "BM_SplitLinesOnly/bytes:1000000", 2);
    benchmark::Shutdown();
    return 0;
}
