#pragma once

namespace vorn {

// libpq fills every connection keyword it is not given from a PG* variable
// of the process environment (PGHOSTADDR, PGSERVICE, PGSSLCERT, PGTZ...).
// Vorn's connections are what the user saved and nothing else, so the
// program removes them all at start, before any thread runs.
class PostgresEnvironment {
public:
    static void clear();
};

}  // namespace vorn
