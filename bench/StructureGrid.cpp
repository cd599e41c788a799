// The column grid against a bare QTableView over the same cells, offscreen.
//
//   build/bench/bench_StructureGrid
//
// Targets: a 1,000-column table's grid shows (inputs to first paint) within
// 2x the bare view; with 1,000 pending alterations one more shows within
// 16 ms; queueing a drop on a 1,000,000-row table costs at most 1.2x a 10-row
// one, through the Columns pane over real SQLite files.
#include "OffscreenBenchmarks.h"
#include "models/AppSettings.h"
#include "models/EditBuffer.h"
#include "services/DatabaseSession.h"
#include "views/structure/SchemaView.h"
#include "views/structure/SchemaTableView.h"
#include "views/structure/SchemaTableModel.h"
#include "views/structure/StructureTableView.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <map>
#include <QHeaderView>
#include <QTableView>
#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QDeadlineTimer>
#include <benchmark/benchmark.h>
#include <iostream>
#include <sqlite3.h>

using namespace vorn;

namespace {

constexpr int tableColumns = 1000;
constexpr QSize windowSize(1400, 900);

// Types, nullability and defaults repeat with periods 3, 2 and 4, which mixes their combinations
// over the rows. Index 4, for example, gives "column_4" of type text, not nullable, with the
// default 'x'::text. Positions start at 0 here, which is why BareModel adds 1 when it shows them.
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

// The list is built on the first call and kept until the program ends, so the reference stays
// valid and both views read the same cells.
const QList<ColumnInfo>& columns()
{
    static const QList<ColumnInfo> list = makeColumns();
    return list;
}

const SchemaTableFlags flags = SchemaTableFlags::fromFeatures(DatabaseFeatures(0x1FFFFFFFF));

// The bare view's model: the same texts, nothing else.
class BareModel : public QAbstractTableModel {
public:
    // A valid parent has no rows or columns of its own, as Qt expects of a flat table model.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : tableColumns; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 7; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Roles other than the display text get an empty QVariant, so fonts, colours and alignment
        // are left to the view's defaults.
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
        // Columns 4 and 6 have no case of their own and show empty text, which keeps the count at
        // the seven columns promised by columnCount().
        default:
            return QString();
        }
    }
};

// Each call reads the pending drops and alterations from the buffer afresh, so an edit reaches the
// grid only through a new set of inputs. The name "wide" must match the one that edits are queued
// under, or the lookups would miss them. The callbacks do nothing because no benchmark here edits
// through the grid.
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

// The pending show and layout events are handled first, then grab() renders the widget into a
// pixmap at once. Without grab() the paint could be left to a later event and fall outside the
// measurement.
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
        // Teardown is kept out of the timing. The view goes before the model, which it does not
        // own and which lives on the stack until the iteration ends. Running the event loop here
        // keeps leftover events from being charged to the next iteration.
        state.PauseTiming();
        view.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_ShowColumns_Grid(benchmark::State& state)
{
    // Nothing is queued in this buffer, so the grid shows unaltered columns, comparable with those
    // of the bare view.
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
    // All 1,000 columns get a pending rename, such as "column_7" to "column_7_x", before timing
    // starts. The grid is also shown once, so the loop measures an update and not a first display.
    for (const ColumnInfo& column : columns())
        buffer.alterColumn(QStringLiteral("wide"), std::nullopt, column.name, ColumnAlteration::rename(column.name + "_x"),
                           column);
    SchemaTableView grid(flags);
    grid.resize(windowSize);
    grid.update(inputsFor(buffer));
    showAndPaint(grid);
    bool nullable = false;
    for (auto _ : state) {
        // Flipping the value makes each alteration differ from the one before. It goes to the same
        // column every time, so the number of altered columns stays at 1,000 however many
        // iterations run.
        nullable = !nullable;
        buffer.alterColumn(QStringLiteral("wide"), std::nullopt, columns()[1].name, ColumnAlteration::setNullable(nullable),
                           columns()[1]);
        grid.update(inputsFor(buffer));
        // repaint() paints immediately, where update() would only queue a paint event, so the
        // painting counts towards this iteration.
        grid.table()->viewport()->repaint();
    }
}

// A SQLite file holding the table "big" with that many rows.
Connection sqliteTable(int rows)
{
    // The folder is static because the returned connection refers to a file inside it, which has
    // to outlive this call. Both row counts share the folder under different file names.
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("rows_%1.sqlite").arg(rows));
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // The recursive query counts from 1 to the requested number of rows, so row 10 becomes (10,
    // 'item 10', 3). If the file was already filled by an earlier call with the same count, CREATE
    // TABLE fails, sqlite3_exec stops at that first error and the INSERT does not run again.
    const QString fill = QStringLiteral("CREATE TABLE big (id INTEGER PRIMARY KEY, name TEXT, qty INTEGER);"
                                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                        "INSERT INTO big SELECT i, 'item ' || i, i % 7 FROM n;")
                             .arg(rows);
    sqlite3_exec(db, fill.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    Connection connection;
    connection.name = QStringLiteral("Bench");
    connection.type = DatabaseType::sqlite;
    connection.filePath = path;
    return connection;
}

// The pane's drop toggle, from the buffer to the repainted grid: the same
// work whatever the table's row count, since nothing in it reads rows.
void queueDrop(benchmark::State& state, int rows)
{
    auto session = std::make_shared<DatabaseSession>(sqliteTable(rows));
    QCoro::waitFor(session->connect());
    EditBuffer buffer;
    SchemaView pane(session, buffer, QStringLiteral("big"), AppSettings::shared());
    pane.resize(windowSize);
    pane.show();
    const QDeadlineTimer deadline(10000);
    // The pane loads asynchronously, so events are handled until the grid exists and the three
    // columns id, name and qty have arrived, for ten seconds at most. All of this happens before
    // the timed loop.
    while (!(pane.grid() && pane.schema().size() == 3) && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    for (auto _ : state) {
        pane.toggleDrop(QStringLiteral("qty"));
        // Events posted by the toggle, repaints among them, are handled before the iteration ends
        // and so belong to its time.
        QApplication::processEvents();
    }
    QCoro::waitFor(session->disconnect(false));
}

void BM_QueueDrop_TenRows(benchmark::State& state)
{
    queueDrop(state, 10);
}
void BM_QueueDrop_MillionRows(benchmark::State& state)
{
    queueDrop(state, 1'000'000);
}

}  // namespace

// The function names double as the keys that main() looks up in the result map, so renaming a
// benchmark means changing its key there too.
BENCHMARK(BM_ShowColumns_Bare)->Apply(bench::fastestOfFive<benchmark::kMillisecond>);
BENCHMARK(BM_ShowColumns_Grid)->Apply(bench::fastestOfFive<benchmark::kMillisecond>);
BENCHMARK(BM_OneMoreAlteration_Grid)->Apply(bench::fastestOfFive<benchmark::kMillisecond>);
BENCHMARK(BM_QueueDrop_TenRows)->Apply(bench::fastestOfFive<benchmark::kMillisecond>);
BENCHMARK(BM_QueueDrop_MillionRows)->Apply(bench::fastestOfFive<benchmark::kMillisecond>);

// Prints the two ratios and the one absolute time beside their targets, but does not compare them:
// the exit code is 0 even when a target is missed. Looking up a name that has no result yields 0,
// so a ratio means something only when both of its benchmarks have run.
int main(int argc, char** argv)
{
    std::map<std::string, double> ms = bench::runOffscreenBenchmarks(argc, argv);
    std::cout << "grid / bare view, 1,000 columns shown: " << ms["BM_ShowColumns_Grid"] / ms["BM_ShowColumns_Bare"]
              << " (target 2)\n"
              << "one more alteration over 1,000: " << ms["BM_OneMoreAlteration_Grid"] << " ms (target 16)\n"
              << "drop on 1,000,000 rows / 10 rows: " << ms["BM_QueueDrop_MillionRows"] / ms["BM_QueueDrop_TenRows"]
              << " (target 1.2)\n";
    return 0;
}
