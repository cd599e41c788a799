/*
 * Serves a query result to Qt's table views, with local edits laid over it. Reads go through
 * displayText, which asks the edit state before it formats the stored value. Edit steps write to
 * the edit state, and its signals come back to the handlers at the end, which notify the views.
 * m_rowCount is the number of rows the views have been told of, so it changes only inside a reset
 * or an insert or remove bracket.
 */
#include "views/grid/DataGridModel.h"

#include <algorithm>

namespace vorn {

const QString DataGridModel::nullText = QStringLiteral("<NULL>");
const QString DataGridModel::emptyText = QStringLiteral("<EMPTY>");
const QString DataGridModel::defaultText = QStringLiteral("Default");

DataGridModel::DataGridModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    // Installed at once, because the other methods use m_state without a null check.
    setEditState(new DataGridEditState(this));
}

// Swaps states inside a reset, since inserted rows and pending texts can both differ. state must
// not be null; passing the current one does nothing.
void DataGridModel::setEditState(DataGridEditState* state)
{
    Q_ASSERT(state);
    if (state == m_state)
        return;
    beginResetModel();
    if (m_state) {
        // Cut before the old state is let go; otherwise its destroyed signal would later replace
        // the new state.
        disconnect(m_state, nullptr, this, nullptr);
        // Only a state parented to the model is deleted. deleteLater keeps it valid while one of
        // its own signals may still be running.
        if (m_state->parent() == this)
            m_state->deleteLater();
    }
    m_state = state;
    connectState();
    m_rowCount = m_loadedRows + int(m_state->newRows().size());
    endResetModel();
}

void DataGridModel::connectState()
{
    connect(m_state, &DataGridEditState::pendingTextChanged, this, &DataGridModel::onPendingTextChanged);
    connect(m_state, &DataGridEditState::deletedRowsChanged, this, &DataGridModel::onDeletedRowsChanged);
    connect(m_state, &DataGridEditState::newRowsChanged, this, &DataGridModel::onNewRowsChanged);
    connect(m_state, &DataGridEditState::cleared, this, &DataGridModel::onStateCleared);
    // When a state owned elsewhere dies, a new one takes its place so that m_state is not left
    // null. The QPointer is already cleared when destroyed is emitted, so setEditState does not
    // touch the dying object.
    connect(m_state, &QObject::destroyed, this, [this] { setEditState(new DataGridEditState(this)); });
}

// The edit state is not cleared here: its inserted rows are counted again after the new loaded
// rows.
void DataGridModel::setResult(QueryResult result, CellFormatter formatter)
{
    beginResetModel();
    m_result = std::move(result);
    m_renderers.clear();
    m_renderers.reserve(m_result.columnCount());
    // m_renderers must stay parallel to the columns, so a column gets a default renderer even
    // without a formatter.
    for (const ColumnInfo& column : std::as_const(m_result.columns))
        m_renderers.append(formatter ? formatter(column.type) : ValueRenderer());
    // Qt row numbers are ints. Capping at half their range, 1073741823, leaves room to add
    // inserted rows without overflow.
    m_loadedRows = int(std::min<qint64>(m_result.rowCount(), std::numeric_limits<int>::max() / 2));
    m_rowCount = m_loadedRows + int(m_state->newRows().size());
    endResetModel();
}

void DataGridModel::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    // flags depends on m_readOnly, so views must read the rows again. Without rows the range is 0
    // to -1, which emitRowsChanged ignores.
    emitRowsChanged(0, m_rowCount - 1);
}

void DataGridModel::setRowOffset(int offset)
{
    if (m_rowOffset == offset)
        return;
    m_rowOffset = offset;
    if (m_rowCount > 0)
        Q_EMIT headerDataChanged(Qt::Vertical, 0, m_rowCount - 1);
}

QString DataGridModel::shownText(int row, int column) const
{
    if (row < 0 || row >= m_loadedRows || column < 0 || column >= m_renderers.size())
        return {};
    return m_renderers[column].format(m_result.cell(row, column));
}

QString DataGridModel::displayText(int row, int column) const
{
    const CellEdit cell{row, column};
    if (!isNewRow(row)) {
        if (auto pending = m_state->pendingText(cell))
            return *pending;
        return shownText(row, column);
    }
    // newRows is keyed by grid position: with 100 loaded rows, the second inserted row is found
    // under 101, not 1.
    const auto entry = m_state->newRows().constFind(row);
    if (entry == m_state->newRows().constEnd())
        return defaultText;
    if (auto pending = m_state->pendingText(cell))
        return *pending;
    // The entry may be shorter than the column count or hold no value for this column; both cases
    // end in the default text.
    if (column < entry->size() && entry->at(column))
        return *entry->at(column);
    return defaultText;
}

DataGridModel::CellAppearance DataGridModel::appearance(int row, int column) const
{
    CellAppearance cell;
    cell.text = displayText(row, column);
    cell.isNewRow = isNewRow(row);
    cell.isDeleted = !cell.isNewRow && m_state->isDeleted(row);
    cell.isEdited = m_state->editBuffer().contains({row, column});
    // "Default" is a placeholder only in inserted rows; in a loaded row it is an ordinary value.
    cell.isPlaceholder = cell.text == nullText || cell.text == emptyText || (cell.isNewRow && cell.text == defaultText);
    return cell;
}

bool DataGridModel::isEditable(int row) const
{
    return !m_readOnly && m_state->acceptsEdits() && row >= 0 && row < m_rowCount && !m_state->isDeleted(row);
}

QString DataGridModel::columnName(int column) const
{
    if (column < 0 || column >= m_result.columnCount())
        return {};
    return m_result.columns[column].name;
}

bool DataGridModel::isCellIndex(const QModelIndex& index) const
{
    // The model comparison keeps out indexes of a proxy or another model, whose rows need not
    // match these.
    return index.isValid() && index.model() == this && index.row() < m_rowCount && index.column() < columnCount();
}

int DataGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int DataGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_result.columnCount();
}

QVariant DataGridModel::data(const QModelIndex& index, int role) const
{
    if (!isCellIndex(index))
        return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return displayText(row, column);
    case Qt::EditRole: {
        const CellAppearance cell = appearance(row, column);
        // An editor on a placeholder starts empty instead of offering text such as <NULL>.
        return cell.isPlaceholder ? QString() : cell.text;
    }
    case PlaceholderRole: {
        const CellAppearance cell = appearance(row, column);
        return cell.isPlaceholder ? QVariant(cell.text) : QVariant();
    }
    case IsEditedRole:
        return m_state->editBuffer().contains({row, column});
    case IsDeletedRole:
        return !isNewRow(row) && m_state->isDeleted(row);
    case IsNewRowRole:
        return isNewRow(row);
    default:
        return {};
    }
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && section >= 0 && section < m_result.columnCount())
            return m_result.columns[section].name;
        return {};
    }
    if (section < 0 || section >= m_rowCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::number(qint64(section) + m_rowOffset + 1);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex& index) const
{
    if (!isCellIndex(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isEditable(index.row()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DataGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Editability is checked here because editCell does not check it.
    if (role != Qt::EditRole || !isCellIndex(index) || !isEditable(index.row()))
        return false;
    editCell({index.row(), index.column()}, value.toString());
    return true;
}

// Typing the shown value back undoes an edit: a loaded cell showing 5, changed to 7 and then to 5,
// ends without a pending text. Inserted rows have no loaded value to compare with.
void DataGridModel::editCell(CellEdit cell, const QString& text)
{
    if (!isNewRow(cell.rowIndex) && text == shownText(cell.rowIndex, cell.columnIndex))
        m_state->dropText(cell);
    else
        m_state->storeText(cell, text);
    Q_EMIT cellEdited(cell, text);
}

void DataGridModel::storeCellText(CellEdit cell, const QString& text)
{
    m_state->storeText(cell, text);
    Q_EMIT cellEdited(cell, text);
}

// Looks in the same order as displayText, but an unset cell of an inserted row gives the empty
// text, not its placeholder.
QString DataGridModel::copyText(CellEdit cell) const
{
    QString text;
    if (auto pending = m_state->pendingText(cell)) {
        text = *pending;
    } else if (!isNewRow(cell.rowIndex)) {
        text = shownText(cell.rowIndex, cell.columnIndex);
    } else {
        const auto entry = m_state->newRows().constFind(cell.rowIndex);
        if (entry != m_state->newRows().constEnd() && cell.columnIndex < entry->size() && entry->at(cell.columnIndex))
            text = *entry->at(cell.columnIndex);
    }
    if (text == nullText || text == emptyText)
        return {};
    return text;
}

void DataGridModel::deleteRow(int row)
{
    deleteRows({row});
}

std::optional<int> DataGridModel::createNewRow()
{
    // Taken before appending: 100 loaded and 2 inserted rows give position 102. m_rowCount follows
    // in syncRowCount, when the state signals newRowsChanged.
    const int row = m_loadedRows + int(m_state->newRows().size());
    if (!m_state->appendNewRow(row, m_result.columnCount()))
        return std::nullopt;
    Q_EMIT rowInserted(row);
    return row;
}

void DataGridModel::deleteRows(const QSet<int>& rows)
{
    if (rows.isEmpty())
        return;
    QSet<int> newRows;
    QSet<int> loadedRows;
    for (int row : rows)
        (m_state->isNewRow(row) ? newRows : loadedRows).insert(row);
    // Inserted rows come after the loaded ones, so removing them leaves the loaded positions valid
    // for the next call.
    m_state->removeNewRows(newRows);
    m_state->markDeleted(loadedRows);
    Q_EMIT rowsDeleted(rows);
}

// Turns a changed number of inserted rows into one insert or remove at the end of the table: going
// from 103 to 101 rows removes 101 and 102. If a row left from the middle, onNewRowsChanged
// refreshes the texts of those that moved.
void DataGridModel::syncRowCount()
{
    const int target = m_loadedRows + int(m_state->newRows().size());
    if (target > m_rowCount) {
        beginInsertRows({}, m_rowCount, target - 1);
        m_rowCount = target;
        endInsertRows();
    } else if (target < m_rowCount) {
        beginRemoveRows({}, target, m_rowCount - 1);
        m_rowCount = target;
        endRemoveRows();
    }
}

void DataGridModel::onPendingTextChanged(CellEdit cell)
{
    if (cell.rowIndex < 0 || cell.rowIndex >= m_rowCount || cell.columnIndex < 0 || cell.columnIndex >= columnCount())
        return;
    const QModelIndex changed = index(cell.rowIndex, cell.columnIndex);
    Q_EMIT dataChanged(changed, changed);
}

void DataGridModel::onDeletedRowsChanged(int firstRow, int lastRow)
{
    // A range wholly outside the present rows comes out reversed here and is then ignored.
    emitRowsChanged(std::max(firstRow, 0), std::min(lastRow, m_rowCount - 1));
}

void DataGridModel::onNewRowsChanged()
{
    syncRowCount();
    // Inserted rows may have moved up with their texts.
    emitRowsChanged(m_loadedRows, m_rowCount - 1);
}

void DataGridModel::onStateCleared()
{
    // The count is settled first, so that the refresh does not announce rows that are gone.
    syncRowCount();
    emitRowsChanged(0, m_rowCount - 1);
}

void DataGridModel::emitRowsChanged(int firstRow, int lastRow)
{
    if (firstRow > lastRow || columnCount() == 0)
        return;
    Q_EMIT dataChanged(index(firstRow, 0), index(lastRow, columnCount() - 1));
}

}  // namespace vorn
