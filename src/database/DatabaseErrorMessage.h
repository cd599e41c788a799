#pragma once

#include <QString>
#include <exception>

namespace vorn {

// The text a view shows for any failure: a PostgreSQL server error with its
// detail, hint and position; any other error's description.
QString databaseErrorMessage(const std::exception& error);
QString databaseErrorMessage(const std::exception_ptr& error);

}  // namespace vorn
