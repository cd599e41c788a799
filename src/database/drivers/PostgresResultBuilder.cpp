#include "PostgresResultBuilder.h"

#include <QString>
#include <charconv>
#include <cstring>

namespace vorn {

namespace {

constexpr qint64 reservedRows = 100;

bool changesRows(const char* commandTag)
{
    for (const char* verb : {"INSERT ", "UPDATE ", "DELETE ", "MERGE "}) {
        if (std::strncmp(commandTag, verb, std::strlen(verb)) == 0)
            return true;
    }
    return false;
}

}  // namespace

void PostgresResultBuilder::addRows(const PGresult* rows)
{
    const int rowCount = PQntuples(rows);
    if (rowCount == 0)
        return;
    if (!m_hasColumns)
        setUpColumns(rows);
    const int columnCount = int(m_forms.size());
    for (int row = 0; row < rowCount; ++row) {
        for (int column = 0; column < columnCount; ++column) {
            if (PQgetisnull(rows, row, column))
                m_result.appendNullCell();
            else
                PostgresValueNormaliser::appendCell(m_result, m_forms[size_t(column)], PQgetvalue(rows, row, column),
                                                    PQgetlength(rows, row, column));
        }
        m_result.endRow();
    }
}

void PostgresResultBuilder::setUpColumns(const PGresult* rows)
{
    m_hasColumns = true;
    const int columnCount = PQnfields(rows);
    m_forms.reserve(size_t(columnCount));
    qsizetype rowLength = 0;
    for (int column = 0; column < columnCount; ++column) {
        ColumnInfo info;
        info.name = QString::fromUtf8(PQfname(rows, column));
        info.type = QStringLiteral("unknown");
        info.fieldType = ColumnInfo::detectFieldType(info.type, std::nullopt);
        m_result.columns.append(std::move(info));
        m_forms.push_back(PostgresValueNormaliser::formFor(PQftype(rows, column)));
        rowLength += PQgetlength(rows, 0, column);
    }
    m_result.reserve(reservedRows, reservedRows * rowLength);
}

void PostgresResultBuilder::finish(const PGresult* last)
{
    if (!changesRows(PQcmdStatus(const_cast<PGresult*>(last))))
        return;
    const char* count = PQcmdTuples(const_cast<PGresult*>(last));
    qint64 rows = 0;
    if (std::from_chars(count, count + std::strlen(count), rows).ec == std::errc())
        m_result.affectedRows = rows;
}

QueryResult PostgresResultBuilder::take(double executionTime)
{
    m_result.squeeze();
    m_result.executionTime = executionTime;
    return std::move(m_result);
}

}  // namespace vorn
