/*
 * Presents the columns of a table, with an optional ghost row for a new one, and turns cell edits
 * into calls of the owner's callbacks. setInputs brings in all data and announces the row changes.
 * An edit of an existing column does not alter the held data: it goes out through onAlterColumn
 * and shows once the owner passes new inputs. An edit of the ghost row changes the held entry
 * first and is then handed to the owner. ColumnEditRules settles the shown texts and which
 * alteration an input means.
 */
#include "views/structure/SchemaTableModel.h"

namespace vorn {

namespace {

using Field = ColumnEditRules::Field;

// Only a full check counts as on; a partial one reads as off.
bool checked(const QVariant& value)
{
    return value.toInt() == Qt::Checked;
}

QVariant checkState(bool on)
{
    return on ? Qt::Checked : Qt::Unchecked;
}

QString placeholderOf(Field field)
{
    switch (field) {
    case Field::name:
        return QStringLiteral("column_name");
    case Field::check:
    case Field::defaultValue:
        return QStringLiteral("null");
    case Field::foreignKey:
        return QStringLiteral("none");
    case Field::type:
    case Field::nullable:
        break;
    }
    return {};
}

}  // namespace

SchemaTableModel::SchemaTableModel(const SchemaTableFlags& flags, QObject* parent)
    : StructureGridModel(parent), m_flags(flags)
{
}

const QStringList& SchemaTableModel::commonTypes()
{
    static const QStringList types = {
        QStringLiteral("TEXT"),
        QStringLiteral("INTEGER"),
        QStringLiteral("BIGINT"),
        QStringLiteral("BOOLEAN"),
        QStringLiteral("TIMESTAMP"),
        QStringLiteral("DATE"),
        QStringLiteral("NUMERIC"),
        QStringLiteral("DECIMAL"),
        QStringLiteral("VARCHAR(255)"),
        QStringLiteral("UUID"),
        QStringLiteral("JSON"),
        QStringLiteral("JSONB"),
        QStringLiteral("SERIAL"),
        QStringLiteral("BIGSERIAL"),
    };
    return types;
}

// The row number column is not in this list, so title i belongs to column i + 1. The order must
// match sortKeys and the field lists in fieldAt, or headers, sorting and cells would disagree.
QStringList SchemaTableModel::titles() const
{
    QStringList titles = {QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Nullable")};
    if (m_flags.showCheckColumn)
        titles << QStringLiteral("Check");
    titles << QStringLiteral("Default") << QStringLiteral("Foreign key");
    return titles;
}

QStringList SchemaTableModel::sortKeys() const
{
    QStringList keys = {QStringLiteral("name"), QStringLiteral("type"), QStringLiteral("nullable")};
    if (m_flags.showCheckColumn)
        keys << QStringLiteral("check");
    keys << QStringLiteral("default") << QStringLiteral("foreignKey");
    return keys;
}

// Column 0 is the row number and has no field. With Check shown, column 4 is Check and 5 is
// Default; without it, column 4 is Default and column 6 is out of range, which gives no value.
std::optional<Field> SchemaTableModel::fieldAt(int column) const
{
    static const QList<Field> withCheck = {Field::name, Field::type, Field::nullable,
                                           Field::check, Field::defaultValue, Field::foreignKey};
    static const QList<Field> withoutCheck = {Field::name, Field::type, Field::nullable, Field::defaultValue,
                                              Field::foreignKey};
    const QList<Field>& fields = m_flags.showCheckColumn ? withCheck : withoutCheck;
    if (column < 1 || column > fields.size())
        return std::nullopt;
    return fields[column - 1];
}

// Searches fieldAt for the field, so the two cannot drift apart. Gives -1 for Check when that
// column is not shown.
int SchemaTableModel::columnOf(Field field) const
{
    for (int column = 1; column < columnCount(); ++column) {
        if (fieldAt(column) == field)
            return column;
    }
    return -1;
}

// Compares row counts, not contents: rows are added or removed at the end of the columns, and the
// closing dataChanged covers everything else. Going from 3 columns with a ghost row to 5 without
// one removes row 3, then inserts rows 3 to 4.
void SchemaTableModel::setInputs(SchemaTableInputs inputs)
{
    const int oldItems = itemCount();
    const bool hadGhost = hasGhostRow();
    const int newItems = int(inputs.columns.size());
    const bool hasGhost = inputs.pendingNewColumn.has_value();

    // The ghost row leaves first and comes back last, so the rows between
    // change only at the end of the columns.
    if (hadGhost && !hasGhost) {
        beginRemoveRows({}, oldItems, oldItems);
        m_inputs.pendingNewColumn.reset();
        endRemoveRows();
    }
    // A ghost row that stays is pushed along by the change: going from 3 to 5 columns inserts rows
    // 3 and 4 before it, and it moves from row 3 to row 5.
    const bool ghostDuringChange = hasGhostRow();
    if (newItems > oldItems) {
        beginInsertRows({}, oldItems, newItems - 1);
        // The count may change only between the begin and end calls, so the columns are set here
        // ahead of the rest. They are copied because the whole of inputs is still needed below.
        m_inputs.columns = inputs.columns;
        endInsertRows();
    } else if (newItems < oldItems) {
        beginRemoveRows({}, newItems, oldItems - 1);
        m_inputs.columns = inputs.columns;
        endRemoveRows();
    }
    if (!ghostDuringChange && hasGhost) {
        beginInsertRows({}, newItems, newItems);
        m_inputs.pendingNewColumn = inputs.pendingNewColumn;
        endInsertRows();
    }
    // The row count already matches by now, so the remaining inputs can be swapped in without a
    // row signal.
    m_inputs = std::move(inputs);
    // An empty model has no last row to build the range from.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QString SchemaTableModel::itemName(int row) const
{
    return row >= 0 && row < itemCount() ? m_inputs.columns[row].name : QString();
}

// Both sets are looked up by the loaded name, so a column with a pending rename is still found.
// Deleted and altered can hold at the same time.
StructureRowState SchemaTableModel::rowState(int row) const
{
    StructureRowState state;
    if (isGhostRow(row)) {
        state.isGhostRow = true;
    } else if (row >= 0 && row < itemCount()) {
        const QString& name = m_inputs.columns[row].name;
        state.isDeleted = m_inputs.deletedColumnNames.contains(name);
        state.isAltered = m_inputs.alteredColumns.contains(name);
    }
    return state;
}

// The model is a flat table, so a valid parent has no children.
int SchemaTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : itemCount() + (hasGhostRow() ? 1 : 0);
}

int SchemaTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1 + int(titles().size());
}

QVariant SchemaTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == 0)
        return QString();
    const QStringList names = titles();
    return section - 1 < names.size() ? QVariant(names[section - 1]) : QVariant();
}

QList<ColumnAlteration> SchemaTableModel::alterationsOf(const ColumnInfo& column) const
{
    return m_inputs.alteredColumns.value(column.name);
}

// A column marked for deletion takes no edits, nor does any column while the owner gives no
// onAlterColumn.
bool SchemaTableModel::isRowEditable(const ColumnInfo& column) const
{
    return m_inputs.onAlterColumn && !m_inputs.deletedColumnNames.contains(column.name);
}

// Name and Check depend on the row alone; the other fields also need their flag.
bool SchemaTableModel::isFieldEditable(Field field, const ColumnInfo& column) const
{
    if (!isRowEditable(column))
        return false;
    switch (field) {
    case Field::name:
    case Field::check:
        return true;
    case Field::type:
        return m_flags.canAlterType;
    case Field::nullable:
        return m_flags.canAlterNullable;
    case Field::defaultValue:
        return m_flags.canAlterDefault;
    case Field::foreignKey:
        return m_flags.canAlterForeignKey;
    }
    return false;
}

// Choices are offered in lower case whichever list they come from, so TEXT appears as "text".
QStringList SchemaTableModel::typeChoices() const
{
    const QStringList& types = m_inputs.availableTypes.isEmpty() ? commonTypes() : m_inputs.availableTypes;
    QStringList lowered;
    lowered.reserve(types.size());
    for (const QString& type : types)
        lowered.append(type.toLower());
    return lowered;
}

QVariant SchemaTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    // ordinalPosition counts from 0, so the first column shows 1. The ghost row takes the next
    // number: 5 below four columns.
    if (index.column() == 0) {
        if (role != Qt::DisplayRole)
            return {};
        // The column's place in the table, whatever the sort.
        return isGhostRow(row) ? QString::number(itemCount() + 1)
                               : QString::number(m_inputs.columns[row].ordinalPosition + 1);
    }
    const std::optional<Field> field = fieldAt(index.column());
    if (!field)
        return {};
    // Has to come before the columns are indexed, because the ghost row's number is one past the
    // end of that list.
    if (isGhostRow(row))
        return ghostData(*field, role);
    return columnData(m_inputs.columns[row], *field, role);
}

QVariant SchemaTableModel::columnData(const ColumnInfo& column, Field field, int role) const
{
    const QList<ColumnAlteration> alterations = alterationsOf(column);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Nullable is shown by its check box alone, so it has no text.
        if (field == Field::nullable)
            return {};
        return ColumnEditRules::shownText(field, column, alterations, m_inputs.quotedDefaultsAsValues);
    case Qt::CheckStateRole:
        return field == Field::nullable ? checkState(ColumnEditRules::shownNullable(column, alterations)) : QVariant();
    case pendingRole:
        return ColumnEditRules::isPending(field, alterations);
    case placeholderRole:
        return placeholderOf(field);
    // Names the kind of editor only; whether a cell may be edited at all is decided in flags.
    case editorRole:
        return field == Field::type ? choiceEditor : field == Field::nullable ? noEditor
                                                                              : textEditor;
    case choicesRole:
        return field == Field::type ? typeChoices() : QVariant();
    default:
        return {};
    }
}

QVariant SchemaTableModel::ghostData(Field field, int role) const
{
    // Valid only while a ghost entry exists, which data ensures through isGhostRow.
    const PendingColumnEdit& entry = *m_inputs.pendingNewColumn;
    // Check and Foreign key cannot be entered for a new column, and Nullable is a check box, so
    // these three get no editor.
    const bool entered = field == Field::name || field == Field::type || field == Field::defaultValue;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (field == Field::name)
            return entry.name;
        if (field == Field::type)
            return entry.type;
        if (field == Field::defaultValue)
            return entry.defaultValue;
        return {};
    case Qt::CheckStateRole:
        return field == Field::nullable ? checkState(entry.nullable) : QVariant();
    case placeholderRole:
        return field == Field::name        ? QStringLiteral("column_name")
            : field == Field::defaultValue ? QStringLiteral("default value")
                                           : QString();
    case editorRole:
        return !entered ? noEditor : field == Field::type ? choiceEditor
                                                          : textEditor;
    case choicesRole:
        return field == Field::type ? typeChoices() : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags SchemaTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const std::optional<Field> field = fieldAt(index.column());
    if (!field)
        return flags;
    // The ghost row ignores the alter flags, since those concern changes to existing columns.
    const bool editable = isGhostRow(index.row())
        ? *field != Field::check && *field != Field::foreignKey
        : isFieldEditable(*field, m_inputs.columns[index.row()]);
    // Nullable is made checkable and not editable, so it toggles in place and opens no editor.
    if (editable)
        flags |= *field == Field::nullable ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return flags;
}

bool SchemaTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    const std::optional<Field> field = fieldAt(index.column());
    // Asks flags, so the rules for what may be edited live in one place and also hold for callers
    // other than the view.
    if (!field || !flags(index).testAnyFlags(Qt::ItemIsEditable | Qt::ItemIsUserCheckable))
        return false;
    if (isGhostRow(index.row()))
        editEntry(*field, value, role);
    else
        editColumn(index.row(), *field, value, role);
    // The owner's next rebuild shows the outcome.
    return true;
}

void SchemaTableModel::editColumn(int row, Field field, const QVariant& value, int role)
{
    // A copy, because the callback below may lead to new inputs, which would replace the list
    // while the column is still in use.
    const ColumnInfo column = m_inputs.columns[row];
    const QList<ColumnAlteration> alterations = alterationsOf(column);
    std::optional<ColumnAlteration> alteration;
    if (field == Field::nullable && role == Qt::CheckStateRole)
        alteration = ColumnAlteration::setNullable(checked(value));
    else if (field == Field::type && role == Qt::EditRole)
        alteration = ColumnEditRules::alterationForType(value.toString(), column, alterations);
    else if (role == Qt::EditRole)
        alteration = ColumnEditRules::alterationForText(field, value.toString(), column, alterations,
                                                        m_inputs.quotedDefaultsAsValues);
    // Stays empty when the rules find nothing to alter or the role does not fit the field; the
    // owner is then not called.
    if (alteration && m_inputs.onAlterColumn)
        m_inputs.onAlterColumn(column.name, *alteration, column);
}

void SchemaTableModel::editEntry(Field field, const QVariant& value, int role)
{
    PendingColumnEdit& entry = *m_inputs.pendingNewColumn;
    if (field == Field::nullable && role == Qt::CheckStateRole) {
        entry.nullable = checked(value);
    } else if (role == Qt::EditRole && field == Field::name) {
        entry.name = value.toString();
    } else if (role == Qt::EditRole && field == Field::defaultValue) {
        entry.defaultValue = value.toString();
    } else if (role == Qt::EditRole && field == Field::type) {
        // When enteredType gives no type for the input, the entry keeps the one it had.
        if (const std::optional<QString> type = ColumnEditRules::enteredType(value.toString()))
            entry.type = *type;
    }
    // The ghost row sits right after the columns, so its row number equals itemCount(). The signal
    // goes out before the owner is told, because the callback may bring new inputs and shift the
    // rows.
    const QModelIndex changed = index(itemCount(), columnOf(field));
    Q_EMIT dataChanged(changed, changed);
    if (m_inputs.setPendingNewColumn)
        m_inputs.setPendingNewColumn(entry);
}

// Does nothing without a ghost entry, a name or a callback. The type and default are not checked
// here.
void SchemaTableModel::queueEntryOnReturn()
{
    if (m_inputs.pendingNewColumn && !m_inputs.pendingNewColumn->name.isEmpty() && m_inputs.onAddToBuffer)
        m_inputs.onAddToBuffer(*m_inputs.pendingNewColumn);
}

void SchemaTableModel::dropRows(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    // Names first: a drop may rebuild the inputs.
    QStringList names;
    // Goes from the highest row down, so rows 1, 4 and 2 are dropped as 4, 2, 1. The range check
    // leaves out the ghost row, which has no column to drop.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        if (*row >= 0 && *row < itemCount())
            names.append(m_inputs.columns[*row].name);
    }
    if (!m_inputs.onDeleteColumn)
        return;
    // A copy keeps the function alive while it runs, even if a drop replaces the inputs that hold
    // it.
    const auto drop = m_inputs.onDeleteColumn;
    for (const QString& name : names)
        drop(name);
}

}  // namespace vorn
