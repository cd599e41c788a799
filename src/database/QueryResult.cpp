#include "QueryResult.h"

#include <QSharedData>
#include <QStringDecoder>

namespace vorn {

namespace {
// The top bit of a cell's end offset marks SQL NULL.
constexpr quint64 nullMarker = quint64(1) << 63;
}

class QueryResultCells : public QSharedData {
public:
    QString text;
    // End offset into `text` of every cell, row by row.
    std::vector<quint64> cellEnds;
    qint64 rowCount = 0;
    qsizetype cellsPerRow = -1;

    qsizetype cellStart(size_t index) const { return index == 0 ? 0 : qsizetype(cellEnds[index - 1] & ~nullMarker); }
};

QueryResult::QueryResult() : m_cells(new QueryResultCells) {}
QueryResult::QueryResult(const QueryResult&) = default;
QueryResult::QueryResult(QueryResult&&) noexcept = default;
QueryResult& QueryResult::operator=(const QueryResult&) = default;
QueryResult& QueryResult::operator=(QueryResult&&) noexcept = default;
QueryResult::~QueryResult() = default;

qint64 QueryResult::rowCount() const
{
    return m_cells->rowCount;
}

std::optional<QStringView> QueryResult::cell(qint64 row, int column) const
{
    const QueryResultCells& cells = *m_cells;
    if (row < 0 || row >= cells.rowCount || column < 0 || column >= cells.cellsPerRow)
        return std::nullopt;
    const size_t index = size_t(row * cells.cellsPerRow + column);
    const quint64 end = cells.cellEnds[index];
    if (end & nullMarker)
        return std::nullopt;
    const qsizetype start = cells.cellStart(index);
    return QStringView(cells.text).mid(start, qsizetype(end) - start);
}

std::optional<QString> QueryResult::cellText(qint64 row, int column) const
{
    const auto view = cell(row, column);
    if (!view)
        return std::nullopt;
    return view->toString();
}

std::vector<std::optional<QString>> QueryResult::rowTexts(qint64 row) const
{
    std::vector<std::optional<QString>> texts;
    const int count = m_cells->cellsPerRow < 0 ? 0 : int(m_cells->cellsPerRow);
    texts.reserve(size_t(count));
    for (int column = 0; column < count; ++column)
        texts.push_back(cellText(row, column));
    return texts;
}

void QueryResult::reserve(qint64 rows, qsizetype textLength)
{
    m_cells->cellEnds.reserve(size_t(rows) * size_t(qMax(1, columnCount())));
    m_cells->text.reserve(textLength);
}

void QueryResult::appendCell(QStringView text)
{
    QueryResultCells& cells = *m_cells;
    cells.text.append(text);
    cells.cellEnds.push_back(quint64(cells.text.size()));
}

void QueryResult::appendUtf8Cell(const char* data, qsizetype size)
{
    QueryResultCells& cells = *m_cells;
    const qsizetype start = cells.text.size();
    // UTF-16 never needs more units than UTF-8 has bytes.
    cells.text.resize(start + size);
    QChar* out = cells.text.data() + start;
    // A cell that starts with a byte-order mark keeps it: it is part of the value.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QChar* end = decoder.appendToBuffer(out, QByteArrayView(data, size));
    cells.text.truncate(start + (end - out));
    cells.cellEnds.push_back(quint64(cells.text.size()));
}

void QueryResult::appendNullCell()
{
    QueryResultCells& cells = *m_cells;
    cells.cellEnds.push_back(quint64(cells.text.size()) | nullMarker);
}

void QueryResult::endRow()
{
    QueryResultCells& cells = *m_cells;
    cells.rowCount += 1;
    if (cells.cellsPerRow < 0)
        cells.cellsPerRow = qsizetype(cells.cellEnds.size());
    Q_ASSERT(qsizetype(cells.cellEnds.size()) == cells.rowCount * cells.cellsPerRow);
}

void QueryResult::squeeze()
{
    m_cells->text.squeeze();
    m_cells->cellEnds.shrink_to_fit();
}

}  // namespace vorn
