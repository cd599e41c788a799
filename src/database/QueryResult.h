#pragma once

#include "ColumnInfo.h"

#include <QList>
#include <QSharedDataPointer>
#include <QString>
#include <QStringView>
#include <QUuid>
#include <optional>
#include <vector>

namespace vorn {

class QueryResultCells;

// The result of one statement or one table page. Cells are text or absent
// (SQL NULL). They are stored compactly (one text buffer and one offset per
// cell) and shared between copies, so a page with millions of cells is
// neither copied nor allocated per cell.
class QueryResult {
public:
    QueryResult();
    QueryResult(const QueryResult&);
    QueryResult(QueryResult&&) noexcept;
    QueryResult& operator=(const QueryResult&);
    QueryResult& operator=(QueryResult&&) noexcept;
    ~QueryResult();

    QUuid id = QUuid::createUuid();
    QList<ColumnInfo> columns;
    double executionTime = 0;
    // Rows a data-changing statement changed, where the database reports it.
    std::optional<qint64> affectedRows;

    qint64 rowCount() const;
    int columnCount() const { return int(columns.size()); }
    std::optional<QStringView> cell(qint64 row, int column) const;
    // A copy of a cell for callers that keep it.
    std::optional<QString> cellText(qint64 row, int column) const;
    std::vector<std::optional<QString>> rowTexts(qint64 row) const;

    // Building, row by row: append exactly columnCount() cells per row, then
    // endRow(). Call squeeze() once the last row is in.
    void reserve(qint64 rows, qsizetype textLength);
    void appendCell(QStringView text);
    void appendUtf8Cell(const char* data, qsizetype size);
    void appendNullCell();
    void endRow();
    void squeeze();

private:
    QSharedDataPointer<QueryResultCells> m_cells;
};

}  // namespace vorn
