// The new-table tab against the work it cannot avoid, offscreen.
//
//   build/bench/bench_NewTable
//
// Targets: a keystroke in a 1,000-row design with 1,000 other pending edits
// (the state written through the binding, the grid following it, the
// create-table edit withdrawn and queued again) within 2x building that
// edit alone; the 1,000-row grid shows (state to first paint) within 2x a
// bare QTableView of the same cells.
#include "OffscreenBenchmarks.h"
#include "models/AppSettings.h"
#include "models/CreateTableEdit.h"
#include "models/EditBuffer.h"
#include "models/UpdateRowEdit.h"
#include "services/DatabaseSession.h"
#include "views/structure/NewTableColumnsTableView.h"
#include "views/structure/NewTableDesign.h"
#include "views/structure/NewTableEditorView.h"
#include "views/tabs/NewTableTabBinding.h"
#include "views/tabs/TabModel.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <iostream>
#include <map>

using namespace vorn;

namespace {

// makeDesign and BareModel both take their row count from here, so the two grids compared show
// equally many rows. The keystroke benchmark edits columns[500], so the value must stay above 500.
constexpr int designRows = 1000;
constexpr QSize windowSize(1400, 900);

// The remainders of the index mix the cells: column_0 is an INTEGER primary key, not nullable,
// with default "0"; column_1 is TEXT, nullable, without a default; column_4 is TEXT, not nullable,
// with default "0".
NewTableTabState makeDesign()
{
    NewTableTabState state;
    state.tableName = QStringLiteral("wide");
    for (int index = 0; index < designRows; ++index) {
        NewTableColumn column;
        column.name = QStringLiteral("column_%1").arg(index);
        column.type = index % 3 ? QStringLiteral("TEXT") : QStringLiteral("INTEGER");
        column.isPrimaryKey = index == 0;
        column.nullable = index % 2;
        column.defaultValue = index % 4 ? QString() : QStringLiteral("0");
        state.columns.append(column);
    }
    return state;
}

// Built on the first call and shared from then on, so BareModel::data can ask for it at each cell
// without building the columns again.
const NewTableTabState& design()
{
    static const NewTableTabState state = makeDesign();
    return state;
}

// The DatabaseSession of the keystroke benchmark needs a connection to be made from; a name and a
// type are enough, as the benchmark itself never asks it to connect.
Connection unconnected()
{
    Connection connection;
    connection.name = QStringLiteral("Bench");
    connection.type = DatabaseType::sqlite;
    return connection;
}

// The bare view's model: the same texts, nothing else.
class BareModel : public QAbstractTableModel {
public:
    // A valid parent is a cell, and cells of a table have no children, hence 0.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : designRows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 6; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const NewTableColumn& column = design().columns[index.row()];
        // Columns 3 and 4 are check boxes without text: for row 0 the first is unchecked (not
        // nullable) and the second checked (primary key). Asked for their text, they fall through
        // to the empty default below.
        if (role == Qt::CheckStateRole && (index.column() == 3 || index.column() == 4))
            return (index.column() == 3 ? column.nullable : column.isPrimaryKey) ? Qt::Checked : Qt::Unchecked;
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0:
            return QString::number(index.row() + 1);
        case 1:
            return column.name;
        case 2:
            return column.type;
        case 5:
            return column.defaultValue;
        default:
            return {};
        }
    }
};

// Handling the events delivers the show and the layout it causes; grab() then renders the widget
// into a pixmap, so the time includes a full paint even where no screen asks for one.
void showAndPaint(QWidget& view)
{
    view.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(view.grab());
}

// The divisor of the keystroke ratio in main: the same thousand columns turned into an edit, with
// no tab, buffer or view involved.
void BM_BuildEdit_Alone(benchmark::State& state)
{
    const std::optional<QString> schema = QStringLiteral("public");
    for (auto _ : state)
        benchmark::DoNotOptimize(NewTableDesign::createTableEdit(design(), schema));
}

// Two bindings point at one tab: the view has its own, and writer plays the typing user. A write
// through writer reaches the grid and the buffer by way of the tab model, and that whole path is
// what the loop times.
void BM_Keystroke_Sync(benchmark::State& state)
{
    auto session = std::make_shared<DatabaseSession>(unconnected());
    EditBuffer buffer;
    // These edits belong to another table, so the design's own edit comes on top of them as number
    // 1,001, which the check after the loop counts on.
    for (int index = 0; index < 1000; ++index)
        buffer.addEdit(std::make_shared<UpdateRowEdit>(DatabaseEdit::Header::fresh(QStringLiteral("other"), std::nullopt),
                                                       RowIdentifier{}, ColumnValues{}, ColumnValues{}));
    TabModel tabs(&buffer);
    tabs.openNewTableEditor();
    const QUuid uuid = tabs.selectedTab()->uuid();
    NewTableTabState designed = design();
    // The copy takes over the id that the tab's state already has, so the write replaces the
    // contents of the design but not its id.
    designed.id = tabs.newTableState(uuid).id;
    tabs.setNewTableState(uuid, designed);
    NewTableTabBinding writer(tabs, uuid);
    NewTableEditorView view(new NewTableTabBinding(tabs, uuid), session, buffer, AppSettings::shared());
    view.resize(windowSize);
    showAndPaint(view);
    bool longer = false;
    for (auto _ : state) {
        // The type alternates between "VARCHAR(4" and "VARCHAR(", so every write differs from the
        // one before it and none can pass as no change.
        longer = !longer;
        NewTableTabState typed = writer.state();
        typed.columns[500].type = longer ? QStringLiteral("VARCHAR(4") : QStringLiteral("VARCHAR(");
        writer.setState(typed);
    }
    // Checked once, outside the timed loop: the last pending edit must create the table and carry
    // the type typed last. A stale or doubled edit would make the time meaningless, so it turns
    // the benchmark into an error.
    const auto* queued = buffer.pendingEdits().last()->as<CreateTableEdit>();
    if (buffer.changeCount() != 1001 || !queued || queued->columns[500].type != writer.state().columns[500].type)
        state.SkipWithError("the keystroke did not queue the design");
}

void BM_ShowGrid_Bare(benchmark::State& state)
{
    for (auto _ : state) {
        auto view = std::make_unique<QTableView>();
        view->resize(windowSize);
        view->setFont(AppSettings::shared().getDataRowNSFont());
        // The same font, row height and window size as in BM_ShowGrid_NewTable, so both views have
        // the same area to fill.
        view->verticalHeader()->setDefaultSectionSize(qRound(AppSettings::shared().dataRowLineHeight()));
        BareModel model;
        view->setModel(&model);
        showAndPaint(*view);
        // Teardown stays out of the time. The view goes first, while its model still exists: left
        // to the end of the scope, the model, declared later, would be destroyed before the view.
        state.PauseTiming();
        view.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_ShowGrid_NewTable(benchmark::State& state)
{
    EditBuffer buffer;
    TabModel tabs(&buffer);
    tabs.openNewTableEditor();
    const QUuid uuid = tabs.selectedTab()->uuid();
    // The tab and its state are made once; each pass of the loop only builds, shows and paints a
    // new grid over the same binding.
    tabs.setNewTableState(uuid, design());
    NewTableTabBinding binding(tabs, uuid);
    for (auto _ : state) {
        auto grid = std::make_unique<NewTableColumnsTableView>(binding);
        grid->resize(windowSize);
        grid->setRowHeight(qRound(AppSettings::shared().dataRowLineHeight()));
        grid->setGridFont(AppSettings::shared().getDataRowNSFont());
        showAndPaint(*grid);
        state.PauseTiming();
        grid.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

}  // namespace

// The unit may differ between benchmarks, as FastestReporter turns each time into milliseconds:
// 250 microseconds become 250 * 1000 / 1,000,000 = 0.25.
BENCHMARK(BM_BuildEdit_Alone)->Apply(bench::fastestOfFive<benchmark::kMicrosecond>);
BENCHMARK(BM_Keystroke_Sync)->Apply(bench::fastestOfFive<benchmark::kMicrosecond>);
BENCHMARK(BM_ShowGrid_Bare)->Apply(bench::fastestOfFive<benchmark::kMillisecond>);
BENCHMARK(BM_ShowGrid_NewTable)->Apply(bench::fastestOfFive<benchmark::kMillisecond>);

int main(int argc, char** argv)
{
    // The keys below are the benchmark functions' names and must change with them. The ratios are
    // only printed: the exit code is 0 whether or not a target is met.
    std::map<std::string, double> ms = bench::runOffscreenBenchmarks(argc, argv);
    std::cout << "keystroke sync / building the edit alone, 1,000 rows over 1,000 edits: "
              << ms["BM_Keystroke_Sync"] / ms["BM_BuildEdit_Alone"] << " (target 2)\n"
              << "grid / bare view, 1,000 rows shown: " << ms["BM_ShowGrid_NewTable"] / ms["BM_ShowGrid_Bare"]
              << " (target 2)\n";
    return 0;
}
