/*
 * Puts a structure table and its column model into one widget. Data comes in through update(),
 * which first reads what it needs from the old state, hands the new inputs to the model, then
 * corrects widths, selection, editor and sort arrow. User actions travel the other way: table
 * signals are connected once, at construction, and look up their callback in whatever inputs the
 * model holds at that moment.
 */
#include "views/structure/SchemaTableView.h"

#include "views/structure/SchemaTableModel.h"
#include "views/structure/StructureTableView.h"

#include <QHeaderView>
#include <QVBoxLayout>

namespace vorn {

namespace {
constexpr int rowNumberWidth = 50;
constexpr int nameWidth = 200;
constexpr int otherWidth = 150;
constexpr int typeMinimumFit = 170;
constexpr int otherMinimumFit = 60;
}  // namespace

// Both children take this widget as parent, so Qt deletes them with it. The widths set here last
// until the first columns arrive and update() fits them.
SchemaTableView::SchemaTableView(const SchemaTableFlags& flags, QWidget* parent)
    : QWidget(parent)
    , m_model(new SchemaTableModel(flags, this))
    , m_table(new StructureTableView(StructureGridPolicy::columns(), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    m_table->setGridModel(m_model);
    m_table->setSortKeys(m_model->sortKeys());
    QHeaderView* header = m_table->horizontalHeader();
    header->setMinimumSectionSize(40);
    m_table->setColumnWidth(0, rowNumberWidth);
    // Column 0 holds the row numbers and has its width already. Column 1 is the name and gets 200,
    // the others 150.
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_table->setColumnWidth(column, column == 1 ? nameWidth : otherWidth);
    // Focus given to this widget goes on to the table, so the owner need not know about the inner
    // view.
    setFocusProxy(m_table);
    connectTable();
}

void SchemaTableView::connectTable()
{
    SchemaTableModel* model = m_model;
    // The lambda holds the model and not the callback, since every update() replaces the inputs. A
    // callback may be unset, and calling an empty std::function throws, hence the test first.
    connect(m_table, &StructureTableView::sortRequested, this, [model](const QString& key, bool ascending) {
        if (model->inputs().onSortChange)
            model->inputs().onSortChange(key, ascending);
    });
    connect(m_table, &StructureTableView::dropRequested, this, [model](const QStringList& names) {
        // Each call toggles a drop, which rebuilds the inputs: take the
        // callback once.
        if (const auto drop = model->inputs().onDeleteColumn) {
            for (const QString& name : names)
                drop(name);
        }
    });
    connect(m_table, &StructureTableView::deleteKeyPressed, model, &SchemaTableModel::dropRows);
    connect(m_table, &StructureTableView::undoRequested, this, [model] {
        if (model->inputs().onUndo)
            model->inputs().onUndo();
    });
    connect(m_table, &StructureTableView::emptyAreaDoubleClicked, this, [model] {
        if (model->inputs().onDoubleClickEmpty)
            model->inputs().onDoubleClickEmpty();
    });
    connect(m_table, &StructureTableView::editorReturnPressed, model, &SchemaTableModel::queueEntryOnReturn);
    connect(m_table, &StructureTableView::editorEscapePressed, this, [model] {
        if (model->inputs().onCancelPending)
            model->inputs().onCancelPending();
    });
}

// The list must follow the grid's column order after the row numbers, because widths are matched
// by position.
QList<StructureGridRules::ColumnToFit> SchemaTableView::columnsToFit(const QList<ColumnInfo>& columns, bool withCheck)
{
    QList<StructureGridRules::ColumnToFit> fits = {
        {QStringLiteral("Name"), otherMinimumFit, {}},
        {QStringLiteral("Type"), typeMinimumFit, {}},
        {QStringLiteral("Nullable"), otherMinimumFit, {}},
    };
    if (withCheck)
        fits.append({QStringLiteral("Check"), otherMinimumFit, {}});
    fits.append({QStringLiteral("Default"), otherMinimumFit, {}});
    fits.append({QStringLiteral("Foreign key"), otherMinimumFit, {}});
    // Only the first rows are measured, which bounds the work for a table with very many columns.
    const qsizetype measured = std::min<qsizetype>(columns.size(), StructureGridRules::cellsMeasured);
    for (qsizetype row = 0; row < measured; ++row) {
        const ColumnInfo& column = columns[row];
        // Walks the list in the order it was built. Default lands at index 3 without the Check
        // column and at 4 with it. Missing values add an empty cell.
        qsizetype at = 0;
        fits[at++].cells.append(column.name);
        fits[at++].cells.append(column.type);
        fits[at++].cells.append(column.nullable ? QStringLiteral("YES") : QStringLiteral("NO"));
        if (withCheck)
            fits[at++].cells.append(column.checkConstraint.value_or(QString()));
        fits[at++].cells.append(column.defaultValue.value_or(QString()));
        fits[at++].cells.append(column.foreignKey.value_or(QString()));
    }
    return fits;
}

void SchemaTableView::update(SchemaTableInputs inputs)
{
    // Must be read before setInputs() replaces the old entry.
    const std::optional<QUuid> previousEntry =
        m_model->inputs().pendingNewColumn ? std::optional(m_model->inputs().pendingNewColumn->id) : std::nullopt;
    const std::optional<QUuid> entry = inputs.pendingNewColumn ? std::optional(inputs.pendingNewColumn->id) : std::nullopt;
    // Copied because inputs is moved from below, while the sort arrow is set last.
    const std::optional<QString> sortColumn = inputs.sortColumn;
    const bool sortAscending = inputs.sortAscending;

    m_table->setRowHeight(inputs.rowHeight);
    m_table->setGridFont(inputs.font);
    m_table->setAlternatingRows(inputs.alternatingRows);
    m_table->setDropsAllowed(bool(inputs.onDeleteColumn));
    const QList<int> selection = m_table->selectedRowList();
    // An update with no columns leaves the fitting for a later one. Once done it is not repeated,
    // so later updates keep the current widths.
    const bool firstColumns = !m_hasAutoSized && !inputs.columns.isEmpty();
    m_model->setInputs(std::move(inputs));
    if (firstColumns) {
        m_table->fitColumnWidths(columnsToFit(m_model->inputs().columns, m_model->flags().showCheckColumn));
        m_hasAutoSized = true;
    }
    const QList<int> kept = StructureGridRules::restoredSelection(selection, m_model->rowCount());
    if (kept != selection)
        m_table->selectRowList(kept);

    // Ids are compared, so an update that carries the same entry, such as after a change to its
    // fields, does not start the editor again. The ghost row follows the columns: with 5 columns
    // at rows 0 to 4 it is row 5.
    if (entry && entry != previousEntry) {
        const int ghostRow = m_model->itemCount();
        m_table->scrollTo(m_model->index(ghostRow, 1));
        m_table->editLater(ghostRow, 1);
    }
    m_table->setSortState(sortColumn, sortAscending);
}

}  // namespace vorn
