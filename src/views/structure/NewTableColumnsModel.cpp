/*
 * Presents the columns of a new table as editable rows over the state held by a tab binding. Edits
 * never touch the rows directly: appendRow(), removeRows() and setData() change a copy of the list
 * and pass it to write(), which puts it into the binding's state. The binding's changed signal
 * leads to followState(), the one place after construction where m_columns changes and views are
 * told. Changes made to the state elsewhere therefore arrive by the same path as the user's own.
 */
#include "views/structure/NewTableColumnsModel.h"

#include "views/structure/SchemaTableModel.h"
#include "views/tabs/NewTableTabBinding.h"

#include <QSet>
#include <algorithm>

namespace vorn {

namespace {

QVariant checkState(bool on)
{
    return on ? Qt::Checked : Qt::Unchecked;
}

// Compares identity and order only. An edited name or type leaves the ids equal, so followState()
// can skip the row changes and just refresh the cells.
bool sameIds(const QList<NewTableColumn>& a, const QList<NewTableColumn>& b)
{
    return a.size() == b.size() && std::equal(a.cbegin(), a.cend(), b.cbegin(), [](const NewTableColumn& x, const NewTableColumn& y) { return x.id == y.id; });
}

}  // namespace

NewTableColumnsModel::NewTableColumnsModel(NewTableTabBinding& binding, QObject* parent)
    : StructureGridModel(parent), m_binding(binding), m_columns(binding.state().columns)
{
    connect(&m_binding, &NewTableTabBinding::changed, this, &NewTableColumnsModel::followState);
}

const QStringList& NewTableColumnsModel::fallbackTypes()
{
    return SchemaTableModel::commonTypes();
}

void NewTableColumnsModel::setAvailableTypes(const QStringList& types)
{
    m_availableTypes = types;
}

// Works in two stages: first the rows are brought to the same ids in the same order, then
// differing values are copied over. Changing rows one by one instead of resetting the model lets
// selections and open editors on surviving rows persist.
void NewTableColumnsModel::followState()
{
    const QList<NewTableColumn> next = m_binding.state().columns;
    if (!sameIds(m_columns, next)) {
        QSet<QUuid> kept;
        for (const NewTableColumn& column : next)
            kept.insert(column.id);
        // Runs from the bottom up, so that removing a row does not shift those still to be
        // checked.
        for (int row = itemCount() - 1; row >= 0; --row) {
            if (!kept.contains(m_columns[row].id)) {
                beginRemoveRows({}, row, row);
                m_columns.removeAt(row);
                endRemoveRows();
            }
        }
        // What is left keeps its order; rows that are new (or moved) come in
        // where they stand, and a moved row's old place goes at the end.
        for (int row = 0; row < int(next.size()); ++row) {
            if (row < itemCount() && m_columns[row].id == next[row].id)
                continue;
            // Going from A, B, C to C, A, B inserts C at row 0 and gives C, A, B, C; the next two
            // rows already match, and the last C is cut off below. Earlier rows are already in
            // place, so the row is never beyond the end of the list.
            beginInsertRows({}, row, row);
            m_columns.insert(row, next[row]);
            endInsertRows();
        }
        if (itemCount() > next.size()) {
            beginRemoveRows({}, int(next.size()), itemCount() - 1);
            m_columns.resize(next.size());
            endRemoveRows();
        }
    }
    // Both lists now have equal length and matching ids, which makes indexing next by row valid.
    // Rows just inserted already equal their source and send no signal.
    for (int row = 0; row < itemCount(); ++row) {
        if (m_columns[row] == next[row])
            continue;
        m_columns[row] = next[row];
        // The range starts at the name because a row's number depends on its position, not on the
        // column's values.
        Q_EMIT dataChanged(index(row, nameColumn), index(row, defaultColumn));
    }
}

// Starts from the binding's full state so that everything besides the columns is carried over
// unchanged. An equal list is not written, so an edit that changes nothing does not reach the
// binding.
void NewTableColumnsModel::write(QList<NewTableColumn> columns)
{
    NewTableTabState state = m_binding.state();
    if (state.columns == columns)
        return;
    state.columns = std::move(columns);
    m_binding.setState(state);
}

void NewTableColumnsModel::appendRow()
{
    QList<NewTableColumn> columns = m_columns;
    columns.append(NewTableColumn{});
    write(std::move(columns));
}

// Removes the highest row first so that the remaining numbers stay correct, and keeps at least one
// column. With three columns and rows 0, 1 and 2 given, rows 2 and 1 go and row 0 stays. Rows out
// of range are skipped.
void NewTableColumnsModel::removeRows(QList<int> rows)
{
    std::sort(rows.begin(), rows.end(), std::greater<>());
    QList<NewTableColumn> columns = m_columns;
    for (int row : rows) {
        if (row >= 0 && row < columns.size() && columns.size() > 1)
            columns.removeAt(row);
    }
    write(std::move(columns));
}

QString NewTableColumnsModel::itemName(int row) const
{
    return row >= 0 && row < itemCount() ? m_columns[row].name : QString();
}

int NewTableColumnsModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, so a valid parent has none; columnCount() follows the same rule.
    return parent.isValid() ? 0 : itemCount();
}

int NewTableColumnsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : defaultColumn + 1;
}

QVariant NewTableColumnsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Indexed by column number, so the order must match the model's column constants. The row
    // number column has an empty title.
    static const QStringList titles = {QString(),
                                       QStringLiteral("Name"),
                                       QStringLiteral("Type"),
                                       QStringLiteral("Nullable"),
                                       QStringLiteral("Primary Key"),
                                       QStringLiteral("Default")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= titles.size())
        return {};
    return titles[section];
}

QVariant NewTableColumnsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= itemCount())
        return {};
    const NewTableColumn& column = m_columns[index.row()];
    switch (index.column()) {
    case rowNumberColumn:
        // Rows count from 0 but are shown from 1.
        return role == Qt::DisplayRole ? QVariant(QString::number(index.row() + 1)) : QVariant();
    case nameColumn:
    case defaultColumn: {
        const bool name = index.column() == nameColumn;
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return name ? column.name : column.defaultValue;
        // The hint is separate from the value, so an empty name or default still reads as empty
        // text.
        if (role == placeholderRole)
            return name ? QStringLiteral("column_name") : QStringLiteral("default value");
        return role == editorRole ? QVariant(textEditor) : QVariant();
    }
    case typeColumn:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return column.type;
        if (role == editorRole)
            return choiceEditor;
        // An empty list of types falls back to the common ones, so the choice still has entries
        // before setAvailableTypes() is called.
        if (role == choicesRole)
            return m_availableTypes.isEmpty() ? fallbackTypes() : m_availableTypes;
        return role == liveEditRole ? QVariant(true) : QVariant();
    case nullableColumn:
    case primaryKeyColumn:
        // The two yes/no columns carry their value only as a check state and ask for no editor;
        // they return nothing for the display role.
        if (role == Qt::CheckStateRole)
            return checkState(index.column() == nullableColumn ? column.nullable : column.isPrimaryKey);
        return role == editorRole ? QVariant(noEditor) : QVariant();
    default:
        return {};
    }
}

// setData() relies on these flags to decide what it accepts, so a cell made editable or checkable
// here also needs a case there.
Qt::ItemFlags NewTableColumnsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= itemCount())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    switch (index.column()) {
    case nameColumn:
    case typeColumn:
    case defaultColumn:
        return flags | Qt::ItemIsEditable;
    case nullableColumn:
        // A key column is never nullable.
        return m_columns[index.row()].isPrimaryKey ? flags : flags | Qt::ItemIsUserCheckable;
    case primaryKeyColumn:
        return flags | Qt::ItemIsUserCheckable;
    default:
        return flags;
    }
}

bool NewTableColumnsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= itemCount())
        return false;
    // The role must fit the cell: text for editable cells, a check state for checkable ones. This
    // also refuses Nullable on a key column, whose cell is not checkable, and anything sent to the
    // row number column.
    const Qt::ItemFlags cell = flags(index);
    const bool text = role == Qt::EditRole && cell.testFlag(Qt::ItemIsEditable);
    const bool check = role == Qt::CheckStateRole && cell.testFlag(Qt::ItemIsUserCheckable);
    if (!text && !check)
        return false;
    QList<NewTableColumn> columns = m_columns;
    // Refers into the local copy, so m_columns still holds the old values and followState() can
    // find the difference.
    NewTableColumn& column = columns[index.row()];
    // Used by the check columns only; a partially checked value counts as off.
    const bool on = value.toInt() == Qt::Checked;
    switch (index.column()) {
    case nameColumn:
        column.name = value.toString();
        break;
    case typeColumn:
        column.type = value.toString();
        break;
    case defaultColumn:
        column.defaultValue = value.toString();
        break;
    case nullableColumn:
        column.nullable = on;
        break;
    case primaryKeyColumn:
        column.isPrimaryKey = on;
        // Keeps the rule that a key column is not nullable. Clearing the key later leaves nullable
        // off, and the user can then tick it again.
        if (on)
            column.nullable = false;
        break;
    default:
        return false;
    }
    // True is returned even when the new value equals the old one and write() passes nothing on.
    write(std::move(columns));
    return true;
}

}  // namespace vorn
