// The column grid against a bare QTableView over the same cells, offscreen.
//
//   build/bench/bench_StructureGrid
//
// Targets: a 1,000-column table's grid shows (inputs to first paint) within
// 2x the bare view; with 1,000 pending alterations one more shows within
// 16 ms; queueing a drop on a 1,000,000-row table costs at most 1.2x a 10-row
// one (the pane never reads rows).
#include "FastestRuns.h"
#include "models/AppSettings.h"
#include "models/EditBuffer.h"
#include "views/structure/SchemaTableView.h"
#include "views/structure/SchemaTableModel.h"
#include "views/structure/StructureTableView.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <iostream>

using namespace vorn;

namespace {

constexpr int tableColumns = 1000;
constexpr QSize windowSize(1400, 900);

QList<ColumnInfo> makeColumns()
{
    QList<ColumnInfo> columns;
    for (int index = 0; index < tableColumns; ++index) {
        ColumnInfo column;
        column.name = QStringLiteral("column_%1").arg(index);
        column.type = index % 3 ? QStringLiteral("text") : QStringLiteral("integer");
        column.nullable = index % 2;
        column.defaultValue = index % 4 ? std::nullopt : std::optional(QStringLiteral("'x'::text"));
        column.ordinalPosition = index;
        columns.append(column);
    }
    return columns;
}

const QList<ColumnInfo>& columns()
{
    static const QList<ColumnInfo> list = makeColumns();
    return list;
}

const SchemaTableFlags flags = SchemaTableFlags::fromFeatures(DatabaseFeatures(0x1FFFFFFFF));

// The bare view's model: the same texts, nothing else.
class BareModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : tableColumns; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 7; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const ColumnInfo& column = columns()[index.row()];
        switch (index.column()) {
        case 0:
            return QString::number(column.ordinalPosition + 1);
        case 1:
            return column.name;
        case 2:
            return column.type;
        case 3:
            return column.nullable ? QStringLiteral("YES") : QStringLiteral("NO");
        case 5:
            return column.defaultValue.value_or(QString());
        default:
            return QString();
        }
    }
};

SchemaTableInputs inputsFor(EditBuffer& buffer)
{
    SchemaTableInputs inputs;
    inputs.columns = columns();
    inputs.rowHeight = qRound(AppSettings::shared().dataRowLineHeight());
    inputs.font = AppSettings::shared().getDataRowNSFont();
    inputs.quotedDefaultsAsValues = true;
    inputs.deletedColumnNames = buffer.getPendingColumnDrops(QStringLiteral("wide"));
    inputs.alteredColumns = buffer.getPendingColumnAlterations(QStringLiteral("wide"));
    inputs.onAlterColumn = [](const QString&, const ColumnAlteration&, const ColumnInfo&) {};
    inputs.onDeleteColumn = [](const QString&) {};
    return inputs;
}

void showAndPaint(QWidget& view)
{
    view.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(view.grab());
}

void BM_ShowColumns_Bare(benchmark::State& state)
{
    for (auto _ : state) {
        auto view = std::make_unique<QTableView>();
        view->resize(windowSize);
        view->setFont(AppSettings::shared().getDataRowNSFont());
        view->verticalHeader()->setDefaultSectionSize(qRound(AppSettings::shared().dataRowLineHeight()));
        BareModel model;
        view->setModel(&model);
        showAndPaint(*view);
        state.PauseTiming();
        view.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_ShowColumns_Grid(benchmark::State& state)
{
    EditBuffer buffer;
    for (auto _ : state) {
        auto grid = std::make_unique<SchemaTableView>(flags);
        grid->resize(windowSize);
        grid->update(inputsFor(buffer));
        showAndPaint(*grid);
        state.PauseTiming();
        grid.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

// One more alteration over 1,000 pending ones: the buffer folds it in, the
// pane reads the table's pending state, the grid takes it and repaints.
void BM_OneMoreAlteration_Grid(benchmark::State& state)
{
    EditBuffer buffer;
    for (const ColumnInfo& column : columns())
        buffer.alterColumn(QStringLiteral("wide"), std::nullopt, column.name, ColumnAlteration::rename(column.name + "_x"),
                           column);
    SchemaTableView grid(flags);
    grid.resize(windowSize);
    grid.update(inputsFor(buffer));
    showAndPaint(grid);
    bool nullable = false;
    for (auto _ : state) {
        nullable = !nullable;
        buffer.alterColumn(QStringLiteral("wide"), std::nullopt, columns()[1].name, ColumnAlteration::setNullable(nullable),
                           columns()[1]);
        grid.update(inputsFor(buffer));
        grid.table()->viewport()->repaint();
    }
}

// A drop toggled and shown: the same work whatever the table's row count,
// since neither the buffer nor the grid reads rows.
void dropToggle(benchmark::State& state)
{
    EditBuffer buffer;
    SchemaTableView grid(flags);
    grid.resize(windowSize);
    grid.update(inputsFor(buffer));
    showAndPaint(grid);
    for (auto _ : state) {
        const QString name = columns()[2].name;
        if (buffer.isColumnPendingDrop(name, QStringLiteral("wide")))
            buffer.removeColumnDrop(name, QStringLiteral("wide"));
        else
            buffer.dropColumn(std::make_shared<DropColumnEdit>(
                DatabaseEdit::Header::fresh(QStringLiteral("wide"), std::nullopt), name, false));
        grid.update(inputsFor(buffer));
        grid.table()->viewport()->repaint();
    }
}

void BM_QueueDrop_TenRows(benchmark::State& state) { dropToggle(state); }
void BM_QueueDrop_MillionRows(benchmark::State& state) { dropToggle(state); }

}  // namespace

BENCHMARK(BM_ShowColumns_Bare)->Apply(bench::fastestOfFive<benchmark::kMillisecond>);
BENCHMARK(BM_ShowColumns_Grid)->Apply(bench::fastestOfFive<benchmark::kMillisecond>);
BENCHMARK(BM_OneMoreAlteration_Grid)->Apply(bench::fastestOfFive<benchmark::kMillisecond>);
BENCHMARK(BM_QueueDrop_TenRows)->Apply(bench::fastestOfFive<benchmark::kMillisecond>);
BENCHMARK(BM_QueueDrop_MillionRows)->Apply(bench::fastestOfFive<benchmark::kMillisecond>);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& ms = reporter.milliseconds;
    std::cout << "grid / bare view, 1,000 columns shown: " << ms["BM_ShowColumns_Grid"] / ms["BM_ShowColumns_Bare"]
              << " (target 2)\n"
              << "one more alteration over 1,000: " << ms["BM_OneMoreAlteration_Grid"] << " ms (target 16)\n"
              << "drop on 1,000,000 rows / 10 rows: " << ms["BM_QueueDrop_MillionRows"] / ms["BM_QueueDrop_TenRows"]
              << " (target 1.2)\n";
    return 0;
}
