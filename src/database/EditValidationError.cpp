/*
 * Builds validation errors through one factory per case and turns them into readable text. The
 * factories store their strings in one list, and description() reads them back by position, so the
 * order must agree on both sides.
 */
#include "EditValidationError.h"

namespace vorn {

EditValidationError EditValidationError::unsupportedOperation(QString editDescription, DatabaseFeatures feature)
{
    EditValidationError error(Case::unsupportedOperation);
    error.m_texts = {std::move(editDescription)};
    // The feature is kept next to the text; description() does not mention it.
    error.m_feature = feature;
    return error;
}

EditValidationError EditValidationError::missingPrimaryKey(QString table)
{
    EditValidationError error(Case::missingPrimaryKey);
    error.m_texts = {std::move(table)};
    return error;
}

EditValidationError EditValidationError::conflictingEdits(QStringList descriptions)
{
    EditValidationError error(Case::conflictingEdits);
    // Here the list holds one entry per edit, of any length, rather than fixed positions.
    error.m_texts = std::move(descriptions);
    return error;
}

EditValidationError EditValidationError::invalidValue(QString column, QString value, QString reason)
{
    EditValidationError error(Case::invalidValue);
    // Positions are column 0, value 1, reason 2, though the message names the value first: ("age",
    // "abc", "not a number") reads "Invalid value 'abc' for column 'age': not a number".
    error.m_texts = {std::move(column), std::move(value), std::move(reason)};
    return error;
}

EditValidationError EditValidationError::emptyEdit()
{
    return EditValidationError(Case::emptyEdit);
}

QString EditValidationError::description() const
{
    switch (m_case) {
    case Case::unsupportedOperation:
        // value() gives an empty string when the position does not exist, where at() would assert.
        return QStringLiteral("Unsupported operation: ") + m_texts.value(0);
    case Case::missingPrimaryKey:
        return QStringLiteral("Table '") + m_texts.value(0)
            + QStringLiteral("' has no primary key - cannot identify rows for update/delete");
    case Case::conflictingEdits:
        return QStringLiteral("Conflicting edits: ") + m_texts.join(QStringLiteral(", "));
    case Case::invalidValue:
        return QStringLiteral("Invalid value '") + m_texts.value(1) + QStringLiteral("' for column '")
            + m_texts.value(0) + QStringLiteral("': ") + m_texts.value(2);
    case Case::emptyEdit:
        return QStringLiteral("Edit contains no changes");
    }
    return {};
}

}  // namespace vorn
