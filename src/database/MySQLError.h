#pragma once

#include "VornError.h"

namespace vorn {

// An error of the MySQL client; it reads "MySQL error: " and the cause.
class MySQLError : public VornError {
public:
    MySQLError(QString message, ErrorKind kind, QString code = {});

    const QString& message() const { return m_message; }
    QString description() const override;

private:
    QString m_message;
};

}  // namespace vorn
