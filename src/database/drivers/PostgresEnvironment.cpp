#include "PostgresEnvironment.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace vorn {

void PostgresEnvironment::clear()
{
    // Every name with libpq's prefix, so a variable a newer libpq reads goes too.
    std::vector<std::string> names;
    for (char** entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, "PG", 2) != 0)
            continue;
        const char* end = std::strchr(*entry, '=');
        names.emplace_back(*entry, end ? size_t(end - *entry) : std::strlen(*entry));
    }
    for (const std::string& name : names)
        ::unsetenv(name.c_str());
}

}  // namespace vorn
