/*
 * Declares an error with a case, its texts and a feature, created only through the static
 * factories.
 */
#pragma once

#include "DatabaseFeatures.h"
#include "VornError.h"

#include <QStringList>

namespace vorn {

// The validation errors of pending edits. Nothing raises them; the texts
// exist for the error vocabulary.
class EditValidationError : public VornError {
public:
    enum class Case { unsupportedOperation,
                      missingPrimaryKey,
                      conflictingEdits,
                      invalidValue,
                      emptyEdit };

    static EditValidationError unsupportedOperation(QString editDescription, DatabaseFeatures feature);
    static EditValidationError missingPrimaryKey(QString table);
    static EditValidationError conflictingEdits(QStringList descriptions);
    static EditValidationError invalidValue(QString column, QString value, QString reason);
    static EditValidationError emptyEdit();

    Case errorCase() const { return m_case; }
    QString description() const override;

private:
    // Private, so that no error can be made with a case whose texts were not filled in.
    explicit EditValidationError(Case errorCase)
        : m_case(errorCase) {}

    Case m_case;
    // The meaning of each position depends on m_case; empty for emptyEdit.
    QStringList m_texts;
    // Set only by unsupportedOperation().
    DatabaseFeatures m_feature;
};

}  // namespace vorn
