/*
 * Shows the indexes of one table in a grid and routes what the user does there back to the owner.
 * State comes in through update(), which sets up the table's look, hands the inputs to the model
 * and then settles widths, selection, open entry and sort arrow in that order. User actions leave
 * as signals of the table, which connectTable() leads either to model methods or to the callbacks
 * in the model's current inputs. The model's refusals travel the other way, into the label below
 * the table.
 */
#include "views/structure/IndexTableView.h"

#include "views/structure/IndexTableModel.h"
#include "views/structure/StructureGridDelegate.h"
#include "views/structure/StructureTableView.h"

#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace vorn {

namespace {
constexpr int rowNumberWidth = 50;
constexpr int nameWidth = 200;
constexpr int otherWidth = 150;
constexpr int algorithmMinimumFit = 130;
constexpr int otherMinimumFit = 60;
}  // namespace

IndexTableView::IndexTableView(const IndexTableFlags& flags, QWidget* parent)
    : QWidget(parent)
    , m_model(new IndexTableModel(flags, this))
    , m_table(new StructureTableView(StructureGridPolicy::indexes(), this))
    , m_notice(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_table, 1);
    m_notice->setContentsMargins(12, 4, 12, 4);
    m_notice->setForegroundRole(QPalette::PlaceholderText);
    m_notice->hide();
    layout->addWidget(m_notice);
    m_table->setGridModel(m_model);
    m_table->gridDelegate()->setEscapeKeepsEditor(true);
    m_table->setSortKeys(m_model->sortKeys());
    m_table->horizontalHeader()->setMinimumSectionSize(40);
    m_table->setColumnWidth(0, rowNumberWidth);
    // Column 0 holds the row numbers and has its width already, so the loop starts at 1. Name is
    // always column 1, whichever optional columns the flags add after it.
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_table->setColumnWidth(column, column == 1 ? nameWidth : otherWidth);
    setFocusProxy(m_table);
    connectTable();
}

void IndexTableView::connectTable()
{
    IndexTableModel* model = m_model;
    // The handlers look the callback up in the model when the signal arrives instead of capturing
    // it here, because each update() replaces the inputs. An owner may leave a callback unset, so
    // each one is tested before the call.
    connect(m_table, &StructureTableView::sortRequested, this, [model](const QString& key, bool ascending) {
        if (model->inputs().onSortChange)
            model->inputs().onSortChange(key, ascending);
    });
    connect(m_table, &StructureTableView::dropRequested, this, &IndexTableView::dropNamed);
    connect(m_table, &StructureTableView::deleteKeyPressed, model, &IndexTableModel::dropRows);
    connect(m_table, &StructureTableView::undoRequested, this, [model] {
        if (model->inputs().onUndo)
            model->inputs().onUndo();
    });
    connect(m_table, &StructureTableView::emptyAreaDoubleClicked, this, [model] {
        if (model->inputs().onDoubleClickEmpty)
            model->inputs().onDoubleClickEmpty();
    });
    connect(m_table, &StructureTableView::editorReturnPressed, model, &IndexTableModel::queueEntryOnReturn);
    connect(m_table, &StructureTableView::editorEscapePressed, this, [model] {
        if (model->inputs().onCancelPending)
            model->inputs().onCancelPending();
    });
    // A refusal shows its reason; the empty text sent once an edit is taken hides the label again.
    connect(model, &IndexTableModel::refused, this, [this](const QString& reason) {
        m_notice->setText(reason);
        m_notice->setVisible(!reason.isEmpty());
    });
}

// Drops follow the order of the names, and a name that matches no loaded index is passed over.
void IndexTableView::dropNamed(const QStringList& names)
{
    // The menu's names were fixed when it opened; each drop toggle rebuilds
    // the inputs, so the indexes and the callback are taken first.
    const auto drop = m_model->inputs().onDeleteIndex;
    if (!drop)
        return;
    QList<IndexInfo> indexes;
    for (const QString& name : names) {
        for (const IndexInfo& index : m_model->inputs().indexes) {
            if (index.name == name)
                indexes.append(index);
        }
    }
    for (const IndexInfo& index : indexes)
        drop(index);
}

QList<StructureGridRules::ColumnToFit> IndexTableView::columnsToFit(const QList<IndexInfo>& indexes,
                                                                    const IndexTableFlags& flags)
{
    // The order of these entries must match the order in which the loop below fills them, since
    // cells are assigned by position.
    QList<StructureGridRules::ColumnToFit> fits = {{QStringLiteral("Name"), otherMinimumFit, {}}};
    if (flags.showAlgorithmColumn)
        fits.append({QStringLiteral("Algorithm"), algorithmMinimumFit, {}});
    fits.append({QStringLiteral("Unique"), otherMinimumFit, {}});
    fits.append({QStringLiteral("Columns"), otherMinimumFit, {}});
    if (flags.showConditionColumn)
        fits.append({QStringLiteral("Condition"), otherMinimumFit, {}});
    // Only the leading rows are measured, which bounds the cost for a table with many indexes.
    const qsizetype measured = std::min<qsizetype>(indexes.size(), StructureGridRules::cellsMeasured);
    for (qsizetype row = 0; row < measured; ++row) {
        const IndexInfo& index = indexes[row];
        // Steps through the fits in step with the flags. With both optional columns the positions
        // run from 0 to 4 and Unique is at 2; with neither they run from 0 to 2 and Unique is at
        // 1. A flag tested above but not here would put later cells under the wrong column.
        qsizetype at = 0;
        fits[at++].cells.append(index.name);
        if (flags.showAlgorithmColumn)
            fits[at++].cells.append(index.indexType);
        fits[at++].cells.append(index.isUnique ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        fits[at++].cells.append(index.columns.join(QStringLiteral(", ")));
        if (flags.showConditionColumn)
            fits[at++].cells.append(index.condition.value_or(QString()));
    }
    return fits;
}

void IndexTableView::update(IndexTableInputs inputs)
{
    // The old entry's id has to be read before setInputs() replaces the model's inputs.
    const std::optional<QUuid> previousEntry =
        m_model->inputs().pendingNewIndex ? std::optional(m_model->inputs().pendingNewIndex->id) : std::nullopt;
    const std::optional<QUuid> entry = inputs.pendingNewIndex ? std::optional(inputs.pendingNewIndex->id) : std::nullopt;
    // Copied now because the inputs are moved into the model before the sort arrow is set.
    const std::optional<QString> sortColumn = inputs.sortColumn;
    const bool sortAscending = inputs.sortAscending;

    m_table->setRowHeight(inputs.rowHeight);
    m_table->setGridFont(inputs.font);
    m_table->setAlternatingRows(inputs.alternatingRows);
    m_table->setDropsAllowed(bool(inputs.onDeleteIndex));
    // Taken before the model changes its rows, as removing rows can alter the table's own
    // selection.
    const QList<int> selection = m_table->selectedRowList();
    // An empty list does not use up the single automatic fit, so a table whose first index appears
    // later still gets fitted widths. After that, widths are left as they are.
    const bool firstIndexes = !m_hasAutoSized && !inputs.indexes.isEmpty();
    m_model->setInputs(std::move(inputs));
    if (firstIndexes) {
        m_table->fitColumnWidths(columnsToFit(m_model->inputs().indexes, m_model->flags()));
        m_hasAutoSized = true;
    }
    const QList<int> kept = StructureGridRules::restoredSelection(selection, m_model->rowCount());
    if (kept != selection)
        m_table->selectRowList(kept);

    // Comparing ids tells a newly opened entry from one that is merely being typed in. Without it,
    // every update during an open entry would scroll and start the name editor again.
    if (entry && entry != previousEntry) {
        // The ghost row follows the indexes, so with three indexes (rows 0 to 2) it is row 3.
        const int ghostRow = m_model->itemCount();
        m_table->scrollTo(m_model->index(ghostRow, 1));
        m_table->editLater(ghostRow, 1);
    }
    m_table->setSortState(sortColumn, sortAscending);
}

}  // namespace vorn
