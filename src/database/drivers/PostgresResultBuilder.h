#pragma once

#include "PostgresValueNormaliser.h"
#include "database/QueryResult.h"

#include <libpq-fe.h>
#include <vector>

namespace vorn {

// Collects the rows of one statement into a QueryResult as libpq hands them
// over, converting each cell by its column's type.
class PostgresResultBuilder {
public:
    // Rows of a result (one at a time in single-row mode); the first row also
    // gives the columns, so a statement without rows has none.
    void addRows(const PGresult* rows);
    // The statement's closing result, which carries its command tag.
    void finish(const PGresult* last);
    QueryResult take(double executionTime);

private:
    void setUpColumns(const PGresult* rows);

    QueryResult m_result;
    std::vector<PostgresValueNormaliser::Form> m_forms;
    bool m_hasColumns = false;
};

}  // namespace vorn
