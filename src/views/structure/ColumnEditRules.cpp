/*
 * Works out the text a column cell shows and the alteration an edit of it produces, without
 * keeping any state between calls. A field maps to an alteration family, and the first pending
 * alteration of that family takes the place of the loaded value. The edit functions compare the
 * entered text with that shown value first, and return nothing when there is nothing to change.
 * Defaults need extra care, as their shown text can differ from the loaded SQL.
 */
#include "views/structure/ColumnEditRules.h"

#include <QRegularExpression>

namespace vorn {

namespace {

using Field = ColumnEditRules::Field;
using Kind = ColumnAlteration::Kind;

std::optional<ColumnAlteration::Family> familyOf(Field field)
{
    switch (field) {
    case Field::name:
        return ColumnAlteration::Family::rename;
    case Field::type:
        return ColumnAlteration::Family::type;
    case Field::nullable:
        return ColumnAlteration::Family::nullability;
    case Field::check:
        return ColumnAlteration::Family::checkConstraint;
    case Field::defaultValue:
        return ColumnAlteration::Family::defaultValue;
    case Field::foreignKey:
        return ColumnAlteration::Family::foreignKey;
    }
    return std::nullopt;
}

// The earliest match wins when a family occurs more than once. The pointer leads into the caller's
// list and is good only while that list lives unchanged.
const ColumnAlteration* firstOf(Field field, const QList<ColumnAlteration>& alterations)
{
    for (const ColumnAlteration& alteration : alterations) {
        if (alteration.family() == familyOf(field))
            return &alteration;
    }
    return nullptr;
}

// An absent check, default or foreign key gives an empty text, the same text that
// alterationSetting reads as a drop. The flag affects the default alone.
QString loadedText(Field field, const ColumnInfo& column, bool quotedLiteralsAsValues)
{
    switch (field) {
    case Field::name:
        return column.name;
    case Field::type:
        return column.type;
    case Field::check:
        return column.checkConstraint.value_or(QString());
    case Field::defaultValue:
        return ColumnEditRules::shownDefault(column.defaultValue, quotedLiteralsAsValues);
    case Field::foreignKey:
        return column.foreignKey.value_or(QString());
    case Field::nullable:
        break;
    }
    return {};
}

// The alteration that sets the field to `text`; an empty text drops it.
std::optional<ColumnAlteration> alterationSetting(Field field, const QString& text)
{
    switch (field) {
    case Field::name:
        // A column cannot go without a name, so an empty one asks for nothing where the other
        // texts would be dropped.
        return text.isEmpty() ? std::nullopt : std::optional(ColumnAlteration::rename(text));
    case Field::check:
        return text.isEmpty() ? ColumnAlteration::dropCheck() : ColumnAlteration::setCheck(text);
    case Field::defaultValue:
        return text.isEmpty() ? ColumnAlteration::dropDefault() : ColumnAlteration::setDefault(EditValue::string(text));
    case Field::foreignKey:
        return text.isEmpty() ? ColumnAlteration::dropForeignKey() : ColumnAlteration::setForeignKey(text);
    case Field::type:
    case Field::nullable:
        break;
    }
    return std::nullopt;
}

// The alteration that brings the field back to the column as loaded.
std::optional<ColumnAlteration> alterationRestoring(Field field, const ColumnInfo& column)
{
    switch (field) {
    case Field::defaultValue:
        // Uses the default as loaded and not as shown. With 'active'::text loaded, typing active
        // back over a pending change yields 'active'::text; the shown text would lose the quotes
        // and the cast.
        return alterationSetting(field, column.defaultValue.value_or(QString()));
    case Field::name:
    case Field::check:
    case Field::foreignKey:
        // The flag has no bearing on these three fields, so false is as good as true.
        return alterationSetting(field, loadedText(field, column, false));
    case Field::type:
    case Field::nullable:
        break;
    }
    return std::nullopt;
}

}  // namespace

QString ColumnEditRules::shownDefault(const std::optional<QString>& defaultValue, bool quotedLiteralsAsValues)
{
    if (!defaultValue)
        return {};
    if (!quotedLiteralsAsValues)
        return *defaultValue;
    // 'text' with '' for a quote, then at most one cast to a type name.
    static const QRegularExpression literal(
        QStringLiteral(R"(^'((?:[^']|'')*)'(?:::[A-Za-z_"][A-Za-z0-9_ ."()\[\],]*)?$)"));
    const QRegularExpressionMatch match = literal.match(*defaultValue);
    if (!match.hasMatch())
        return *defaultValue;
    // The capture leaves out the outer quotes and the cast, and doubled quotes become single:
    // 'it''s'::text shows as it's.
    return match.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"));
}

QString ColumnEditRules::shownText(Field field, const ColumnInfo& column, const QList<ColumnAlteration>& alterations,
                                   bool quotedLiteralsAsValues)
{
    const ColumnAlteration* pending = firstOf(field, alterations);
    if (!pending)
        return loadedText(field, column, quotedLiteralsAsValues);
    switch (pending->kind()) {
    case Kind::setDefault:
        // A pending default is shown as it was entered. The unquoting applies to loaded defaults
        // only.
        return pending->defaultValue().displayValue();
    case Kind::dropDefault:
    case Kind::dropCheck:
    case Kind::dropForeignKey:
        return {};
    default:
        return pending->text();
    }
}

bool ColumnEditRules::shownNullable(const ColumnInfo& column, const QList<ColumnAlteration>& alterations)
{
    const ColumnAlteration* pending = firstOf(Field::nullable, alterations);
    return pending ? pending->nullable() : column.nullable;
}

bool ColumnEditRules::isPending(Field field, const QList<ColumnAlteration>& alterations)
{
    return firstOf(field, alterations) != nullptr;
}

// Tells three cases apart in order: text as shown gives nothing, the loaded text over a pending
// change gives the restoring alteration, and other text gives a new setting. With default 1 loaded
// and 2 pending, typing 2 gives nothing, 1 restores and 3 sets 3.
std::optional<ColumnAlteration> ColumnEditRules::alterationForText(Field field, const QString& text,
                                                                   const ColumnInfo& column,
                                                                   const QList<ColumnAlteration>& alterations,
                                                                   bool quotedLiteralsAsValues)
{
    // Types go through alterationForType, which normalises them, and nullability is not a text.
    if (field == Field::type || field == Field::nullable)
        return std::nullopt;
    if (text == shownText(field, column, alterations, quotedLiteralsAsValues))
        return std::nullopt;
    // Without a pending change the loaded text is also the shown one and was caught above.
    if (isPending(field, alterations) && text == loadedText(field, column, quotedLiteralsAsValues))
        return alterationRestoring(field, column);
    return alterationSetting(field, text);
}

std::optional<ColumnAlteration> ColumnEditRules::alterationForType(const QString& text, const ColumnInfo& column,
                                                                   const QList<ColumnAlteration>& alterations)
{
    const std::optional<QString> type = enteredType(text);
    // The shown type is lower-cased for the comparison too, so typing " varchar(20) " over
    // VARCHAR(20) asks for nothing.
    if (!type || *type == shownText(Field::type, column, alterations, false).toLower())
        return std::nullopt;
    return ColumnAlteration::setType(*type);
}

// Text of nothing but spaces counts as empty, because trimming comes first.
std::optional<QString> ColumnEditRules::enteredType(const QString& text)
{
    const QString type = text.trimmed().toLower();
    if (type.isEmpty())
        return std::nullopt;
    return type;
}

}  // namespace vorn
