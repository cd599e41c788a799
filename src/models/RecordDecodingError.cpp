/*
 * Words a failed read of a stored record as one sentence, quoting the key at fault when there is
 * one.
 */
#include "RecordDecodingError.h"

namespace vorn {

RecordDecodingError::RecordDecodingError(QString key, QString problem)
    : m_key(std::move(key)), m_problem(std::move(problem))
{
}

QString RecordDecodingError::description() const
{
    // Without a key the problem text has to make sense by itself after the colon.
    if (m_key.isEmpty())
        return QStringLiteral("The stored record cannot be read: ") + m_problem;
    // The problem continues the sentence after the quoted key, as in "port" is missing. The
    // two-argument arg() fills both places in one pass, so a "%2" inside the key stays as it is.
    return QStringLiteral("The stored record cannot be read: \"%1\" %2").arg(m_key, m_problem);
}

}  // namespace vorn
