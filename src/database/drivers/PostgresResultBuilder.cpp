/*
 * Copies the text of libpq's rows into a batch and hands each full batch to a converter thread,
 * which fills the result while more rows are read. The first row fixes the columns and their forms
 * before any batch is handed over, so the thread reads forms that no longer change. take() comes
 * last, because it ends the conversion and moves the result out.
 */
#include "PostgresResultBuilder.h"

#include <QString>
#include <charconv>
#include <cstring>

namespace vorn {

namespace {

constexpr qint64 reservedRows = 100;
// Rows go to the converter in batches of about this much text.
constexpr size_t batchBytes = 256 * 1024;
// Ends batches whose text stays small: a row of NULLs or empty strings adds no bytes, so
// batchBytes alone would never be reached.
constexpr int batchRows = 4096;

// A tag such as "SELECT 5" also carries a count, but of rows read, so only these verbs set the
// affected rows.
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
            if (PQgetisnull(rows, row, column)) {
                m_batch.lengths.push_back(-1);
                continue;
            }
            const int length = PQgetlength(rows, row, column);
            m_batch.lengths.push_back(length);
            m_batch.text.append(PQgetvalue(rows, row, column), size_t(length));
        }
        m_batch.rows += 1;
        if (m_batch.text.size() >= batchBytes || m_batch.rows >= batchRows)
            handOverBatch();
    }
}

void PostgresResultBuilder::handOverBatch()
{
    // Created with the first full batch, so a result that fits in one batch starts no thread.
    if (!m_converter)
        m_converter.emplace(m_result, m_forms);
    const size_t cells = m_batch.lengths.size();
    m_converter->convert(std::move(m_batch));
    m_batch = PostgresRowBatch();
    m_batch.text.reserve(batchBytes);
    m_batch.lengths.reserve(cells);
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
    // The first row's length stands for the others: if its cells hold 40 bytes, room for 100 rows
    // and 4000 bytes is reserved. It is a first guess, not a limit.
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
    if (m_converter) {
        if (m_batch.rows > 0)
            handOverBatch();
        // Waits until the queue is drained; reset() alone would drop the batches still in it. The
        // thread has ended before the result is squeezed and moved.
        m_converter->finish();
        m_converter.reset();
    } else {
        PostgresRowConverter::append(m_result, m_forms, m_batch);
    }
    m_result.squeeze();
    m_result.executionTime = executionTime;
    return std::move(m_result);
}

}  // namespace vorn
