/*
 * Defines one exception type for five kinds of failure, told apart by a case value instead of by
 * subclasses. The constructor is private, so an error starts in one of the static functions, which
 * keep case and payload matched.
 */
#pragma once

#include "EditValidationError.h"
#include "VornError.h"

#include <QList>

namespace vorn {

// The error of the drivers and the session.
class DatabaseError : public VornError {
public:
    enum class Case { connectionFailed,
                      queryFailed,
                      unsupportedOperation,
                      validationFailed,
                      notConnected };

    static DatabaseError connectionFailed(QString message, ErrorKind kind = ErrorKind::connection, QString code = {});
    // The kind is unspecified unless the caller knows better, as a failed query says nothing by
    // itself about the connection.
    static DatabaseError queryFailed(QString message, ErrorKind kind = ErrorKind::unspecified, QString code = {});
    static DatabaseError unsupportedOperation(QString message);
    static DatabaseError validationFailed(QList<EditValidationError> errors);
    static DatabaseError notConnected();

    Case errorCase() const { return m_case; }
    // The case's text payload (empty for validationFailed and notConnected).
    const QString& message() const { return m_message; }
    QString description() const override;

private:
    DatabaseError(Case errorCase, QString message, ErrorKind kind, QString code);

    Case m_case;
    QString m_message;
    // Empty except for validationFailed.
    QList<EditValidationError> m_validationErrors;
};

}  // namespace vorn
