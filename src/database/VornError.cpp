/*
 * Caches the description as UTF-8 in the error, so the pointer what() returns outlives the call.
 */
#include "VornError.h"

namespace vorn {

VornError::VornError(ErrorKind kind, QString code)
    : m_kind(kind), m_code(std::move(code))
{
}

const char* VornError::what() const noexcept
{
    if (m_what.isEmpty())
        m_what = description().toUtf8();
    return m_what.constData();
}

}  // namespace vorn
