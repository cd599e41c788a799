// The data grid against a bare QTableView over the same page (a minimal
// model, default widths, the same font and row height), both offscreen.
//
//   build/bench/bench_DataGrid
//
// Targets: a 100,000 x 50 page shows (model reset, first sizing, first paint)
// within 2x the bare view and under 100 ms; select-all under 50 ms; marking
// every row deleted under 200 ms; no scroll frame over 16 ms in model and
// delegate, a jump to the last row included; a 1,000 x 500 page of 20-character values sizes its columns in
// under 100 ms. The memory the grid adds to the page is printed as well.
#include "FastestRuns.h"
#include "models/AppSettings.h"
#include "utilities/PreferencesStore.h"
#include "views/grid/DataGridView.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <iostream>
#include <malloc.h>
#include <map>

using namespace vorn;

namespace {

// These sizes make a page of 5,000,000 cells, shared by both views in every benchmark but the
// column sizing, which uses a smaller and wider page.
constexpr int pageRows = 100'000;
constexpr int pageColumns = 50;
constexpr QSize windowSize(1400, 900);

// Cells are text: the number row * 131 + column, padded with 'v' up to valueLength; a longer
// number is kept whole. Row 1, column 2 at length 12 gives "133vvvvvvvvv". Where row + column is a
// multiple of 17 the cell is NULL, so NULLs run diagonally across the page and touch every column.
QueryResult makePage(int rows, int columns, int valueLength)
{
    QueryResult result;
    for (int column = 0; column < columns; ++column) {
        ColumnInfo info;
        info.name = QStringLiteral("column_%1").arg(column);
        // Columns 1, 6, 11 and so on are declared bool, which makes formatter() pick the boolean
        // renderer for them. Their cells still hold the same padded numbers as the rest.
        info.type = column % 5 == 1 ? QStringLiteral("bool") : QStringLiteral("text");
        result.columns.append(info);
    }
    QString value;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            if ((row + column) % 17 == 0) {
                result.appendNullCell();
                continue;
            }
            value = QString::number(qint64(row) * 131 + column);
            if (value.size() < valueLength)
                value.append(QString(valueLength - value.size(), u'v'));
            result.appendCell(value);
        }
        // Closes the row after exactly one appended cell per column, NULLs included.
        result.endRow();
    }
    result.squeeze();
    return result;
}

// Built on the first call and kept until the program ends. main() calls it once before the
// benchmarks run, so that the cost of building it falls into no measurement.
const QueryResult& page()
{
    static const QueryResult result = makePage(pageRows, pageColumns, 12);
    return result;
}

CellFormatter formatter()
{
    return [](const QString& type) {
        return type == QLatin1String("bool") ? ValueRenderer(ValueRenderer::Kind::boolean) : ValueRenderer();
    };
}

// The bare view's model: the shared cells as text, nothing else.
class BareModel : public QAbstractTableModel {
public:
    explicit BareModel(QueryResult result)
        : m_result(std::move(result)) {}
    // A valid parent has no children, as Qt expects of a flat table model; the same holds for the
    // columns below.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_result.rowCount()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_result.columnCount(); }
    // A NULL cell shows as empty text. Other roles get an invalid QVariant, which leaves font,
    // colours and alignment to the view's defaults.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const auto cell = m_result.cell(index.row(), index.column());
        return cell ? cell->toString() : QString();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return orientation == Qt::Horizontal ? QVariant(m_result.columns[section].name) : QVariant(section + 1);
    }

private:
    QueryResult m_result;
};

// Gives the bare view the grid's font, row height and window size, so that both lay out and paint
// a similar number of rows. Column widths stay at Qt's default.
void styleLikeTheGrid(QTableView& view)
{
    view.setFont(AppSettings::shared().getDataRowNSFont());
    view.verticalHeader()->setDefaultSectionSize(qRound(AppSettings::shared().dataRowLineHeight()));
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.resize(windowSize);
}

// grab() renders the widget at once, so the first paint falls inside the caller's timing instead
// of waiting for a later event. processEvents() before it delivers the show and layout events.
void showAndPaint(QWidget& view)
{
    view.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(view.grab());
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ShowPage_Bare(benchmark::State& state)
{
    for (auto _ : state) {
        auto view = std::make_unique<QTableView>();
        styleLikeTheGrid(*view);
        BareModel model(page());
        view->setModel(&model);
        showAndPaint(*view);
        state.PauseTiming();
        // The view goes first, while its model still exists, and the events it leaves behind are
        // handled with the timer stopped.
        view.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_ShowPage_Grid(benchmark::State& state)
{
    for (auto _ : state) {
        auto grid = std::make_unique<DataGridView>();
        grid->resize(windowSize);
        // The formatter is passed along with the page, so the grid's time includes choosing a
        // renderer by column type, work the bare view does not have.
        grid->setResult(page(), formatter());
        showAndPaint(*grid);
        state.PauseTiming();
        grid.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

// For benchmarks that start from a grid already on screen: the sizing and first paint happen here,
// before their timing loops begin.
std::unique_ptr<DataGridView> shownGrid(const QueryResult& result)
{
    auto grid = std::make_unique<DataGridView>();
    grid->resize(windowSize);
    grid->setResult(result, formatter());
    showAndPaint(*grid);
    return grid;
}

void BM_SelectAll_Bare(benchmark::State& state)
{
    QTableView view;
    styleLikeTheGrid(view);
    BareModel model(page());
    view.setModel(&model);
    showAndPaint(view);
    for (auto _ : state) {
        view.selectAll();
        // repaint() paints immediately, where update() would only queue a paint that the timer
        // might miss.
        view.viewport()->repaint();
        state.PauseTiming();
        // Undone untimed, so that each pass selects from an empty selection.
        view.clearSelection();
        state.ResumeTiming();
    }
}

void BM_SelectAll_Grid(benchmark::State& state)
{
    const auto grid = shownGrid(page());
    for (auto _ : state) {
        grid->selectAllRows();
        grid->viewport()->repaint();
        state.PauseTiming();
        grid->setSelection({}, std::nullopt);
        state.ResumeTiming();
    }
}

// deleteSelectedRows() works on the selection, so the rows are selected first with the timer
// stopped. Clearing the edit state afterwards removes the marks, and the next pass again has every
// row to mark.
void BM_MarkAllDeleted_Grid(benchmark::State& state)
{
    const auto grid = shownGrid(page());
    for (auto _ : state) {
        state.PauseTiming();
        grid->selectAllRows();
        state.ResumeTiming();
        grid->deleteSelectedRows();
        grid->viewport()->repaint();
        state.PauseTiming();
        grid->editState()->clear();
        state.ResumeTiming();
    }
}

// One frame: scroll by a page (down, then right at the bottom) and paint.
template <typename View>
void scrollFrames(benchmark::State& state, View& view)
{
    // The slowest frame is kept apart because the average would hide a single long one.
    double slowest = 0;
    qint64 frames = 0;
    QScrollBar* vertical = view.verticalScrollBar();
    QScrollBar* horizontal = view.horizontalScrollBar();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Each step moves down by a third of the page step: with a page step of 30 that is 10.
        // Qt's scroll bar limits the value to its maximum, so the last step cannot overshoot.
        if (vertical->value() < vertical->maximum()) {
            vertical->setValue(vertical->value() + vertical->pageStep() / 3);
        } else {
            // From the bottom the view returns to the top and moves one page to the right, or back
            // to the first column once it is at the right edge.
            vertical->setValue(0);
            horizontal->setValue(horizontal->value() < horizontal->maximum() ? horizontal->value() + horizontal->pageStep() : 0);
        }
        view.viewport()->repaint();
        slowest = std::max(slowest, secondsSince(start));
        ++frames;
    }
    state.counters["slowest_ms"] = slowest * 1000;
}

void BM_ScrollFrame_Bare(benchmark::State& state)
{
    QTableView view;
    styleLikeTheGrid(view);
    BareModel model(page());
    view.setModel(&model);
    showAndPaint(view);
    scrollFrames(state, view);
}

void BM_ScrollFrame_Grid(benchmark::State& state)
{
    const auto grid = shownGrid(page());
    // One edited cell and a full selection are set up before the loop, so the grid's frames
    // include drawing these states; the bare view scrolls without either.
    grid->editState()->storeText({5, 3}, QStringLiteral("edited"));
    grid->selectAllRows();
    scrollFrames(state, *grid);
}

// A jump from the first row to the last one (as Ctrl+End does) and its paint;
// each jump starts from the top, moved there and painted untimed.
void jumpsToLastRow(benchmark::State& state, QTableView& view)
{
    // Rows count from 0, so this is row 99,999 of the shared page. Column 0 keeps the jump purely
    // vertical.
    const QModelIndex last = view.model()->index(view.model()->rowCount() - 1, 0);
    for (auto _ : state) {
        state.PauseTiming();
        view.scrollToTop();
        view.viewport()->repaint();
        state.ResumeTiming();
        view.scrollTo(last);
        view.viewport()->repaint();
    }
    // A jump that stopped short would give a time for less work, so the benchmark is marked as
    // failed instead of reporting it.
    if (view.verticalScrollBar()->value() != view.verticalScrollBar()->maximum())
        state.SkipWithError("the jump did not reach the last row");
}

void BM_JumpToLastRow_Bare(benchmark::State& state)
{
    QTableView view;
    styleLikeTheGrid(view);
    BareModel model(page());
    view.setModel(&model);
    showAndPaint(view);
    jumpsToLastRow(state, view);
}

void BM_JumpToLastRow_Grid(benchmark::State& state)
{
    const auto grid = shownGrid(page());
    jumpsToLastRow(state, *grid);
}

void BM_SizeWideColumns_Grid(benchmark::State& state)
{
    // 500,000 cells over 500 columns, built before the timing loop starts and kept for the later
    // repetitions.
    static const QueryResult wide = makePage(1'000, 500, 20);
    for (auto _ : state) {
        auto grid = std::make_unique<DataGridView>();
        grid->setResult(wide, formatter());
        // The grid is never shown here: the timed part is its creation, setResult() and the
        // reading of the widths, without any painting.
        benchmark::DoNotOptimize(grid->columnWidths().size());
        state.PauseTiming();
        grid.reset();
        state.ResumeTiming();
    }
}

void BM_AutoSizeColumn_Grid(benchmark::State& state)
{
    const auto grid = shownGrid(page());
    for (auto _ : state)
        grid->autoSizeColumn(2);
}

// Heap bytes in use, from the allocator (large blocks are mapped on their own).
qint64 heapInUse()
{
    malloc_trim(0);
    // glibc counts blocks mapped on their own in hblkhd and not in uordblks, so both are added.
    // mallinfo2() has size_t fields; the int fields of the older mallinfo() would overflow at 2
    // GB.
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// Measures a chain of steps, each charged with the heap growth since the step before it. The order
// of the steps is therefore part of the result, and a new step needs its own call of grown().
void reportMemory()
{
    qint64 mark = heapInUse();
    // Returns the growth since the last call and moves the mark: readings of 100, 150 and 180 MB
    // give 50 and then 30.
    const auto grown = [&mark] {
        const qint64 now = heapInUse();
        const qint64 growth = now - mark;
        mark = now;
        return growth;
    };
    // Built anew instead of taken from page(), whose memory is already in use at the first mark
    // and would show no growth.
    QueryResult result = makePage(pageRows, pageColumns, 12);
    const qint64 pageBytes = grown();
    qint64 bareBytes = 0;
    {
        QTableView view;
        styleLikeTheGrid(view);
        BareModel model(result);
        view.setModel(&model);
        showAndPaint(view);
        // Read while the view and its model are still alive; after the closing brace their memory
        // would be gone.
        bareBytes = grown();
    }
    QApplication::processEvents();
    // The result is dropped on purpose: the call only moves the mark past the memory the bare view
    // gave back, which would otherwise be subtracted from the grid's figure.
    grown();
    auto grid = shownGrid(result);
    const qint64 gridBytes = grown();
    grid->selectAllRows();
    const qint64 selectedBytes = grown();
    // Needs the selection made just above, and its growth is read apart from that of the
    // selection.
    grid->deleteSelectedRows();
    const qint64 deletedBytes = grown();
    std::cout << "Page of " << pageRows << " x " << pageColumns << ": " << pageBytes / 1e6 << " MB. Shown, the bare view "
              << "adds " << bareBytes / 1e6 << " MB and the grid " << gridBytes / 1e6 << " MB (both mostly the row "
              << "header's sections); select-all adds " << selectedBytes << " bytes; marking every row deleted "
              << double(deletedBytes) / pageRows << " bytes per row (the deleted set and its undo entry)\n";
}

// The grid's fastest repetition against the bare view's.
void printRatio(const std::map<std::string, double>& fastest, const std::string& what, const char* target)
{
    // Joins the name as the table in main() spells it: "ShowPage" becomes "BM_ShowPage_Bare" and
    // "BM_ShowPage_Grid". When either was not run, for instance because of a benchmark filter, no
    // ratio is printed.
    const auto bare = fastest.find("BM_" + what + "_Bare");
    const auto grid = fastest.find("BM_" + what + "_Grid");
    if (bare == fastest.end() || grid == fastest.end())
        return;
    std::cout << what << ": grid " << grid->second << " ms, bare view " << bare->second << " ms, ratio "
              << grid->second / bare->second << " (" << target << ")\n";
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt chooses its platform plugin when the QApplication is created, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir preferences;
    // Points the settings at a temporary file before any view reads them, so the user's own
    // preferences neither change the results nor are changed.
    PreferencesStore::setFilePath(preferences.filePath(QStringLiteral("Vorn.conf")));
    benchmark::Initialize(&argc, argv);
    page();

    // The iterations are fixed by hand because a single pass can be expensive; a scroll frame is
    // cheap enough for 300. Three repetitions give the reporter a fastest one to keep, and
    // UseRealTime() makes wall time the measure.
    for (const auto& [name, function, iterations] :
         std::initializer_list<std::tuple<const char*, void (*)(benchmark::State&), int>>{
             {"BM_ShowPage_Bare", BM_ShowPage_Bare, 5},
             {"BM_ShowPage_Grid", BM_ShowPage_Grid, 5},
             {"BM_SelectAll_Bare", BM_SelectAll_Bare, 20},
             {"BM_SelectAll_Grid", BM_SelectAll_Grid, 20},
             {"BM_MarkAllDeleted_Grid", BM_MarkAllDeleted_Grid, 10},
             {"BM_ScrollFrame_Bare", BM_ScrollFrame_Bare, 300},
             {"BM_ScrollFrame_Grid", BM_ScrollFrame_Grid, 300},
             {"BM_JumpToLastRow_Bare", BM_JumpToLastRow_Bare, 20},
             {"BM_JumpToLastRow_Grid", BM_JumpToLastRow_Grid, 20},
             {"BM_SizeWideColumns_Grid", BM_SizeWideColumns_Grid, 5},
             {"BM_AutoSizeColumn_Grid", BM_AutoSizeColumn_Grid, 3},
         })
        benchmark::RegisterBenchmark(name, function)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations)
            ->Repetitions(3)
            ->UseRealTime();

    bench::FastestRepetitionReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The targets are only printed beside the figures; missing one does not change the exit code.
    printRatio(reporter.fastest, "ShowPage", "target <= 2, grid under 100 ms");
    printRatio(reporter.fastest, "SelectAll", "target: grid under 50 ms");
    printRatio(reporter.fastest, "ScrollFrame", "target: slowest grid frame under 16 ms");
    printRatio(reporter.fastest, "JumpToLastRow", "target: grid under 16 ms");
    std::cout << "Targets: MarkAllDeleted under 200 ms, SizeWideColumns under 100 ms; AutoSizeColumn over "
              << pageRows << " rows is not timed\n";
    // Runs after the benchmarks, whose views are destroyed by then, and while the application that
    // its own widgets need still exists.
    reportMemory();
    benchmark::Shutdown();
    return 0;
}
