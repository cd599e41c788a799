#pragma once

#include "PostgresRowConverter.h"
#include "PostgresValueNormaliser.h"
#include "database/QueryResult.h"

#include <libpq-fe.h>
#include <optional>
#include <vector>

namespace vorn {

// Collects the rows of one statement into a QueryResult as libpq hands them
// over, converting each cell by its column's type. The rows are copied out
// of libpq's results here, on the thread that reads them; a result larger
// than one batch is converted on a second thread meanwhile.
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
    void handOverBatch();

    QueryResult m_result;
    PostgresRowConverter::Forms m_forms;
    bool m_hasColumns = false;
    PostgresRowBatch m_batch;
    // Last: it writes into the members above until it is destroyed.
    std::optional<PostgresRowConverter> m_converter;
};

}  // namespace vorn
