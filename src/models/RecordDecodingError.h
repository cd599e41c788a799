#pragma once

#include "database/VornError.h"

namespace vorn {

// A stored record (a saved connection or group) that cannot be read: a
// required key is missing or null, or a value has the wrong type or names
// nothing known.
class RecordDecodingError : public VornError {
public:
    RecordDecodingError(QString key, QString problem);

    const QString& key() const { return m_key; }
    QString description() const override;

private:
    QString m_key;
    QString m_problem;
};

}  // namespace vorn
