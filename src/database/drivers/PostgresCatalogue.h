#pragma once

#include "database/ColumnInfo.h"
#include "database/IndexInfo.h"
#include "database/QueryResult.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vorn {

// The catalogue queries of the PostgreSQL driver and the reading of their
// rows. Names always travel as bound parameters ($1, $2), never in the text.
class PostgresCatalogue {
public:
    static QString schemasQuery();
    static QString databasesQuery();
    // $1 the schema; without one, the tables of every user schema.
    static QString tablesQuery(bool withSchema);
    // $1 the table, $2 the schema; without one, the first table of that name.
    static QString columnsQuery(bool withSchema);
    // $1 the table, $2 the schema; without one, tables of that name in every schema.
    static QString indexesQuery(bool withSchema);
    // $1 the schema, $2 the table.
    static QString rowEstimateQuery();

    static QStringList firstColumn(const QueryResult& result);
    static QList<ColumnInfo> columns(const QueryResult& result);
    static QList<IndexInfo> indexes(const QueryResult& result);
    static std::optional<qint64> rowEstimate(const QueryResult& result);

    // The elements of an array in the server's text form, such as {a,"b c"}.
    static QStringList arrayElements(QStringView text);
};

}  // namespace vorn
