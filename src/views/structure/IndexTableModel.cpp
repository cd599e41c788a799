/*
 * Presents indexes as grid rows, with a row number in column 0, the fields after it, and an
 * optional ghost row below the last index for a new entry. Content and callbacks arrive together
 * through setInputs(). An edit of an existing index leaves the model as it is: it goes out through
 * onAlterIndex and shows after the next setInputs(). An edit of the ghost row changes the model's
 * own entry at once and is then passed to setPendingNewIndex. Rules about the text itself are left
 * to IndexEditRules.
 */
#include "views/structure/IndexTableModel.h"

#include <algorithm>

namespace vorn {

namespace {

using Field = IndexEditRules::Field;

// A partly checked value counts as off.
bool checked(const QVariant& value)
{
    return value.toInt() == Qt::Checked;
}

QVariant checkState(bool on)
{
    return on ? Qt::Checked : Qt::Unchecked;
}

// Hints for an existing index. The algorithm and unique fields have none, as they are edited by a
// choice and a check box.
QString placeholderOf(Field field)
{
    switch (field) {
    case Field::name:
        return QStringLiteral("index_name");
    case Field::columns:
        return QStringLiteral("column1, column2");
    case Field::condition:
        return QStringLiteral("null");
    case Field::algorithm:
    case Field::unique:
        break;
    }
    return {};
}

QString ghostPlaceholderOf(Field field)
{
    switch (field) {
    case Field::name:
        return QStringLiteral("idx_table_column");
    case Field::columns:
        return QStringLiteral("col1, col2");
    case Field::condition:
        return QStringLiteral("WHERE clause");
    case Field::algorithm:
    case Field::unique:
        break;
    }
    return {};
}

// The one source of the column order; titles, sort keys, column count and both lookups between
// column and field go through it. With both flags off there are three fields, with both on five.
QList<Field> fieldsOf(const IndexTableFlags& flags)
{
    QList<Field> fields = {Field::name};
    if (flags.showAlgorithmColumn)
        fields << Field::algorithm;
    fields << Field::unique << Field::columns;
    if (flags.showConditionColumn)
        fields << Field::condition;
    return fields;
}

}  // namespace

IndexTableModel::IndexTableModel(const IndexTableFlags& flags, QObject* parent)
    : StructureGridModel(parent), m_flags(flags)
{
}

// The fallback for algorithmChoices() when the inputs name no methods.
const QStringList& IndexTableModel::indexTypes()
{
    static const QStringList types = {QStringLiteral("btree"), QStringLiteral("hash"), QStringLiteral("gin"),
                                      QStringLiteral("gist"), QStringLiteral("spgist"), QStringLiteral("brin")};
    return types;
}

QStringList IndexTableModel::titles() const
{
    QStringList titles;
    for (const Field field : fieldsOf(m_flags)) {
        switch (field) {
        case Field::name:
            titles << QStringLiteral("Name");
            break;
        case Field::algorithm:
            titles << QStringLiteral("Algorithm");
            break;
        case Field::unique:
            titles << QStringLiteral("Unique");
            break;
        case Field::columns:
            titles << QStringLiteral("Columns");
            break;
        case Field::condition:
            titles << QStringLiteral("Condition");
            break;
        }
    }
    return titles;
}

// Runs in the same order as titles(), so a position in one list stands for the same column in the
// other.
QStringList IndexTableModel::sortKeys() const
{
    QStringList keys;
    for (const Field field : fieldsOf(m_flags)) {
        switch (field) {
        case Field::name:
            keys << QStringLiteral("name");
            break;
        case Field::algorithm:
            keys << QStringLiteral("indexType");
            break;
        case Field::unique:
            keys << QStringLiteral("isUnique");
            break;
        case Field::columns:
            keys << QStringLiteral("columns");
            break;
        case Field::condition:
            keys << QStringLiteral("condition");
            break;
        }
    }
    return keys;
}

// Column 0 is the row number and has no field, hence the shift by one. Column 2 is the algorithm
// where that is shown, otherwise unique.
std::optional<IndexTableModel::Field> IndexTableModel::fieldAt(int column) const
{
    const QList<Field> fields = fieldsOf(m_flags);
    if (column < 1 || column > fields.size())
        return std::nullopt;
    return fields[column - 1];
}

// The reverse of fieldAt(), with -1 for a field the flags hide.
int IndexTableModel::columnOf(Field field) const
{
    const qsizetype at = fieldsOf(m_flags).indexOf(field);
    return at < 0 ? -1 : int(at) + 1;
}

// Moves the model to new inputs through row inserts and removals instead of a reset. Each
// structural change is made between its begin and end calls, so the row count matches what views
// were told at every step.
void IndexTableModel::setInputs(IndexTableInputs inputs)
{
    // The old counts have to be read before m_inputs is touched.
    const int oldItems = itemCount();
    const bool hadGhost = hasGhostRow();
    const int newItems = int(inputs.indexes.size());
    const bool hasGhost = inputs.pendingNewIndex.has_value();

    // The ghost row leaves first and comes back last, so the rows between
    // change only at the end of the indexes.
    if (hadGhost && !hasGhost) {
        beginRemoveRows({}, oldItems, oldItems);
        m_inputs.pendingNewIndex.reset();
        endRemoveRows();
    }
    // Asked again because the ghost row may just have been removed. One that stays is carried
    // along by the changes below.
    const bool ghostDuringChange = hasGhostRow();
    if (newItems > oldItems) {
        // Going from 3 to 5 indexes inserts rows 3 and 4, and a ghost row that stays moves from
        // row 3 to row 5.
        beginInsertRows({}, oldItems, newItems - 1);
        // Copied, not moved, because the whole of inputs is still needed further down.
        m_inputs.indexes = inputs.indexes;
        endInsertRows();
    } else if (newItems < oldItems) {
        // Going from 5 to 3 indexes removes rows 3 and 4, whichever indexes really went; the rows
        // that stay are repainted at the end.
        beginRemoveRows({}, newItems, oldItems - 1);
        m_inputs.indexes = inputs.indexes;
        endRemoveRows();
    }
    if (!ghostDuringChange && hasGhost) {
        beginInsertRows({}, newItems, newItems);
        m_inputs.pendingNewIndex = inputs.pendingNewIndex;
        endInsertRows();
    }
    // Brings in everything else, including the new list when the number of indexes is unchanged.
    m_inputs = std::move(inputs);
    // Any row may now hold another index, so the whole grid is announced as changed. An empty grid
    // has no last cell to name.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// The ghost row lies just past the last index and so gets an empty name, like any row out of
// range.
QString IndexTableModel::itemName(int row) const
{
    return row >= 0 && row < itemCount() ? m_inputs.indexes[row].name : QString();
}

StructureRowState IndexTableModel::rowState(int row) const
{
    StructureRowState state;
    if (isGhostRow(row)) {
        state.isGhostRow = true;
    } else if (row >= 0 && row < itemCount()) {
        // Both lookups use the loaded name, so a pending rename doesn't cut a row off from its
        // marks. A row can be deleted and altered at once.
        const QString& name = m_inputs.indexes[row].name;
        state.isDeleted = m_inputs.deletedIndexNames.contains(name);
        state.isAltered = m_inputs.alteredIndexes.contains(name);
    }
    return state;
}

// A flat table: a valid parent is a cell, and cells have no children.
int IndexTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : itemCount() + (hasGhostRow() ? 1 : 0);
}

int IndexTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1 + int(fieldsOf(m_flags).size());
}

QVariant IndexTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The number column has a blank heading, and the titles start at section 1.
    if (section == 0)
        return QString();
    const QStringList names = titles();
    return section - 1 < names.size() ? QVariant(names[section - 1]) : QVariant();
}

QList<IndexAlteration> IndexTableModel::alterationsOf(const IndexInfo& index) const
{
    return m_inputs.alteredIndexes.value(index.name);
}

// Nothing can be edited without an alter callback or on an index marked as deleted. For a primary
// key at most the name and the columns are open, depending on the flags.
bool IndexTableModel::isFieldEditable(Field field, const IndexInfo& index) const
{
    if (!m_inputs.onAlterIndex || m_inputs.deletedIndexNames.contains(index.name))
        return false;
    if (!index.isPrimary)
        return true;
    switch (m_flags.primaryKeyEdits) {
    case PrimaryKeyEdits::nameAndColumns:
        return field == Field::name || field == Field::columns;
    case PrimaryKeyEdits::columns:
        return field == Field::columns;
    case PrimaryKeyEdits::none:
        break;
    }
    return false;
}

// Existing rows ask for lower case because their shown method is lower-cased and has to match a
// choice. The ghost row gets the names as they were given.
QStringList IndexTableModel::algorithmChoices(bool lowerCased) const
{
    const QStringList& algorithms = m_inputs.availableAlgorithms.isEmpty() ? indexTypes() : m_inputs.availableAlgorithms;
    if (!lowerCased)
        return algorithms;
    QStringList lowered;
    lowered.reserve(algorithms.size());
    for (const QString& algorithm : algorithms)
        lowered.append(algorithm.toLower());
    return lowered;
}

QVariant IndexTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    if (index.column() == 0) {
        if (role != Qt::DisplayRole)
            return {};
        // The number comes from the index's own position, counted from 0, and not from the row, so
        // it stays with the index when the rows are in another order. With four indexes the ghost
        // row shows 5.
        return isGhostRow(row) ? QString::number(itemCount() + 1)
                               : QString::number(m_inputs.indexes[row].ordinalPosition + 1);
    }
    const std::optional<Field> field = fieldAt(index.column());
    if (!field)
        return {};
    // Must come before the list is read, since the ghost row is past its end.
    if (isGhostRow(row))
        return ghostData(*field, role);
    return indexData(m_inputs.indexes[row], *field, role);
}

QVariant IndexTableModel::indexData(const IndexInfo& index, Field field, int role) const
{
    const QList<IndexAlteration> alterations = alterationsOf(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Unique has no text, as its cell shows a check box alone.
        return field == Field::unique ? QVariant() : QVariant(IndexEditRules::shownText(field, index, alterations));
    case Qt::CheckStateRole:
        // The other fields return an invalid value here; a valid check state would make the view
        // draw a box in them.
        return field == Field::unique ? checkState(IndexEditRules::shownUnique(index, alterations)) : QVariant();
    case pendingRole:
        // A read-only method shows no pending colour.
        return IndexEditRules::isPending(field, alterations)
            && (field != Field::algorithm || isFieldEditable(field, index));
    case placeholderRole:
        return placeholderOf(field);
    case editorRole:
        return field == Field::algorithm ? choiceEditor : field == Field::unique ? noEditor
                                                                                 : textEditor;
    case choicesRole:
        return field == Field::algorithm ? algorithmChoices(true) : QVariant();
    default:
        return {};
    }
}

// Needs a pending entry, so callers test for the ghost row first. Texts are shown as entered, and
// there is no pending mark here.
QVariant IndexTableModel::ghostData(Field field, int role) const
{
    const PendingIndexEdit& entry = *m_inputs.pendingNewIndex;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (field) {
        case Field::name:
            return entry.name;
        case Field::algorithm:
            return entry.indexType;
        case Field::columns:
            return entry.columns;
        case Field::condition:
            return entry.condition;
        case Field::unique:
            return {};
        }
        return {};
    case Qt::CheckStateRole:
        return field == Field::unique ? checkState(entry.isUnique) : QVariant();
    case placeholderRole:
        return ghostPlaceholderOf(field);
    case editorRole:
        return field == Field::algorithm ? choiceEditor : field == Field::unique ? noEditor
                                                                                 : textEditor;
    case choicesRole:
        return field == Field::algorithm ? algorithmChoices(false) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags IndexTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const std::optional<Field> field = fieldAt(index.column());
    if (!field)
        return flags;
    // The ghost row is tested first, which also keeps its row number from being used on the index
    // list.
    const bool editable = isGhostRow(index.row()) || isFieldEditable(*field, m_inputs.indexes[index.row()]);
    // Unique is toggled by its check box, so it is made checkable and never opens an editor.
    if (editable)
        flags |= *field == Field::unique ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return flags;
}

// Checks the flags itself, as a caller can get here without going through a view. True means the
// edit was passed on, even where it turned out to ask for nothing or was refused.
bool IndexTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    const std::optional<Field> field = fieldAt(index.column());
    if (!field || !flags(index).testAnyFlags(Qt::ItemIsEditable | Qt::ItemIsUserCheckable))
        return false;
    if (isGhostRow(index.row()))
        editEntry(*field, value, role);
    else
        editIndex(index.row(), *field, value, role);
    // The owner's next rebuild shows the outcome.
    return true;
}

void IndexTableModel::editIndex(int row, Field field, const QVariant& value, int role)
{
    // A copy, because onAlterIndex may lead to setInputs(), which replaces the list while the
    // index is still in use.
    const IndexInfo index = m_inputs.indexes[row];
    std::optional<IndexAlteration> alteration;
    if (field == Field::unique && role == Qt::CheckStateRole) {
        // Every click is sent, whatever it gives.
        alteration = IndexAlteration::setUnique(checked(value));
    } else if (role == Qt::EditRole) {
        // Tested ahead of alterationForText(), which would return none for such a list without
        // giving a reason to show.
        if (field == Field::columns && !IndexEditRules::columnNames(value.toString())) {
            Q_EMIT refused(IndexEditRules::columnsRefusal());
            return;
        }
        alteration = IndexEditRules::alterationForText(field, value.toString(), index, alterationsOf(index));
    }
    if (alteration && m_inputs.onAlterIndex) {
        Q_EMIT refused(QString());
        m_inputs.onAlterIndex(index, *alteration);
    }
}

void IndexTableModel::editEntry(Field field, const QVariant& value, int role)
{
    // Refers to the model's own entry, so the assignments below change what the ghost row shows.
    // Texts are kept as typed, and the column list isn't checked until the entry is queued.
    PendingIndexEdit& entry = *m_inputs.pendingNewIndex;
    if (field == Field::unique && role == Qt::CheckStateRole) {
        entry.isUnique = checked(value);
    } else if (role == Qt::EditRole) {
        switch (field) {
        case Field::name:
            entry.name = value.toString();
            break;
        case Field::columns:
            entry.columns = value.toString();
            break;
        case Field::condition:
            entry.condition = value.toString();
            break;
        case Field::algorithm:
            // An empty or blank method is ignored and the entry keeps the one it had.
            if (const std::optional<QString> algorithm = IndexEditRules::enteredAlgorithm(value.toString()))
                entry.indexType = *algorithm;
            break;
        case Field::unique:
            break;
        }
    }
    const QModelIndex changed = index(itemCount(), columnOf(field));
    Q_EMIT dataChanged(changed, changed);
    // The callback takes an optional, so it receives a temporary copy of the entry and not the
    // model's own.
    if (m_inputs.setPendingNewIndex)
        m_inputs.setPendingNewIndex(entry);
}

// An entry that isn't valid yet is passed over silently, while a valid one with an unusable column
// list gets a reason. The entry stays in the model; taking it away is up to the owner's next
// setInputs().
void IndexTableModel::queueEntryOnReturn()
{
    if (!m_inputs.pendingNewIndex || !m_inputs.pendingNewIndex->isValid() || !m_inputs.onAddToBuffer)
        return;
    if (!IndexEditRules::columnNames(m_inputs.pendingNewIndex->columns)) {
        Q_EMIT refused(IndexEditRules::columnsRefusal());
        return;
    }
    Q_EMIT refused(QString());
    m_inputs.onAddToBuffer(*m_inputs.pendingNewIndex);
}

// Sorts its own copy of the rows and walks it backwards, so rows 1, 4 and 3 are dropped as 4, 3,
// 1. The ghost row and rows out of range are skipped.
void IndexTableModel::dropRows(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    // The indexes first: a drop may rebuild the inputs.
    QList<IndexInfo> indexes;
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        if (*row >= 0 && *row < itemCount())
            indexes.append(m_inputs.indexes[*row]);
    }
    if (!m_inputs.onDeleteIndex)
        return;
    // Copied for the same reason as the indexes: a rebuild during the loop replaces the callback
    // held in m_inputs.
    const auto drop = m_inputs.onDeleteIndex;
    for (const IndexInfo& index : indexes)
        drop(index);
}

}  // namespace vorn
