/*
 * Turns the state of a new-table tab into a create-table edit and lists its key columns for
 * display. createTableEdit drops rows with a blank name and gives null when nothing usable is
 * left, so callers must check the result.
 */
#include "views/structure/NewTableDesign.h"

namespace vorn {

namespace {

// A tab is a control character and not a space separator, so it is tested by itself. Line feeds
// match neither test.
bool isTrimmed(QChar character)
{
    return character == QLatin1Char('\t') || character.category() == QChar::Separator_Space;
}

}  // namespace

QString NewTableDesign::trimmed(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text[begin]))
        ++begin;
    while (end > begin && isTrimmed(text[end - 1]))
        --end;
    // Text of blanks only leaves begin equal to end, which makes mid return an empty string.
    return begin == 0 && end == text.size() ? text : text.mid(begin, end - begin);
}

std::shared_ptr<const CreateTableEdit> NewTableDesign::createTableEdit(const NewTableTabState& state,
                                                                       const std::optional<QString>& schema)
{
    const QString tableName = trimmed(state.tableName);
    if (tableName.isEmpty())
        return nullptr;
    QList<ColumnDefinition> definitions;
    // Filled after the blank-name check, so a key row without a name adds nothing here.
    QStringList primaryKey;
    for (const NewTableColumn& column : state.columns) {
        const QString name = trimmed(column.name);
        if (name.isEmpty())
            continue;
        ColumnDefinition definition;
        definition.name = name;
        definition.type = column.type;
        definition.nullable = column.nullable;
        if (!column.defaultValue.isEmpty())
            definition.defaultValue = EditValue::string(column.defaultValue);
        definition.isPrimaryKey = column.isPrimaryKey;
        definitions.append(std::move(definition));
        if (column.isPrimaryKey)
            primaryKey.append(name);
    }
    if (definitions.isEmpty())
        return nullptr;
    // The edit takes the id of the state, by which the editor view withdraws it again before
    // queuing its successor.
    DatabaseEdit::Header header{state.id, QDateTime::currentDateTimeUtc(), tableName, schema};
    return std::make_shared<CreateTableEdit>(std::move(header), std::move(definitions),
                                             primaryKey.isEmpty() ? std::nullopt : std::optional(primaryKey), false);
}

QStringList NewTableDesign::primaryKeyColumns(const QList<NewTableColumn>& columns)
{
    QStringList names;
    for (const NewTableColumn& column : columns) {
        if (column.isPrimaryKey)
            names.append(column.name);
    }
    return names;
}

}  // namespace vorn
