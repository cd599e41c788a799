#include "QueryResult.h"

#include <QList>
#include <QSharedData>
#include <QStringDecoder>
#include <sys/mman.h>
#include <unistd.h>

namespace vorn {

namespace {

// The top bit of a cell's end offset marks SQL NULL.
constexpr quint64 nullMarker = quint64(1) << 63;

// A fresh page of memory is mapped when it is first written, one fault per
// page, and for a result of hundreds of megabytes the faults cost more than
// the writes. So the buffers ask the kernel to map this much ahead at once.
constexpr qsizetype prefaultBytes = qsizetype(1) << 21;

void prefault(const void* begin, const void* end)
{
#ifdef MADV_POPULATE_WRITE
    static const uintptr_t pageMask = uintptr_t(sysconf(_SC_PAGESIZE)) - 1;
    const uintptr_t from = uintptr_t(begin) & ~pageMask;
    const uintptr_t to = uintptr_t(end) & ~pageMask;
    // Content is left as it is; a kernel without this only leaves the faults.
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(begin);
    Q_UNUSED(end);
#endif
}

}  // namespace

class QueryResultCells : public QSharedData {
public:
    QueryResultCells() = default;
    QueryResultCells(const QueryResultCells& other)
        : QSharedData(other), text(other.text), textLength(other.textLength), cellEnds(other.cellEnds), rowCount(other.rowCount), cellsPerRow(other.cellsPerRow)
    {
    }

    // While rows are added `text` runs ahead of its content, so appending a
    // cell is a plain write: only its first textLength characters are cells.
    QString text;
    qsizetype textLength = 0;
    // End offset into `text` of every cell, row by row.
    QList<quint64> cellEnds;
    qint64 rowCount = 0;
    qsizetype cellsPerRow = -1;
    // Each cell is decoded on its own, and a leading U+FEFF is content, not a byte-order mark.
    QStringDecoder utf8{QStringDecoder::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom};
    // How far the buffers are known to be mapped.
    qsizetype textPrefaulted = 0;
    qsizetype cellEndsPrefaulted = 0;

    qsizetype cellStart(qsizetype index) const { return index == 0 ? 0 : qsizetype(cellEnds[index - 1] & ~nullMarker); }

    QChar* textSpace(qsizetype length)
    {
        const qsizetype needed = textLength + length;
        if (needed > text.size()) {
            text.resize(qMax(needed, 2 * text.size()));
            textPrefaulted = textLength;
        }
        if (needed > textPrefaulted) {
            textPrefaulted = qMin(text.size(), needed + prefaultBytes / qsizetype(sizeof(QChar)));
            prefault(text.constData() + textLength, text.constData() + textPrefaulted);
        }
        return text.data() + textLength;
    }

    void appendCellEnd(quint64 end)
    {
        if (cellEnds.size() == cellEnds.capacity()) {
            cellEnds.reserve(qMax<qsizetype>(64, 2 * cellEnds.capacity()));
            cellEndsPrefaulted = cellEnds.size();
        }
        if (cellEnds.size() >= cellEndsPrefaulted) {
            cellEndsPrefaulted = qMin(cellEnds.capacity(), cellEnds.size() + prefaultBytes / qsizetype(sizeof(quint64)));
            prefault(cellEnds.constData() + cellEnds.size(), cellEnds.constData() + cellEndsPrefaulted);
        }
        cellEnds.append(end);
    }

    void endCell(const QChar* end)
    {
        textLength = end - text.constData();
        appendCellEnd(quint64(textLength));
    }
};

QueryResult::QueryResult()
    : m_cells(new QueryResultCells)
{
}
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
    const qsizetype index = qsizetype(row * cells.cellsPerRow + column);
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
    m_cells->cellEnds.reserve(qsizetype(rows) * qMax(1, columnCount()));
    m_cells->textSpace(textLength);
}

void QueryResult::appendCell(QStringView text)
{
    QueryResultCells& cells = *m_cells;
    const QChar* buffer = cells.text.constData();
    if (text.data() >= buffer && text.data() < buffer + cells.text.size()) {
        // A cell of this result: growing the buffer would move it.
        appendCell(text.toString());
        return;
    }
    QChar* out = cells.textSpace(text.size());
    cells.endCell(std::copy(text.begin(), text.end(), out));
}

void QueryResult::appendUtf8Cell(const char* data, qsizetype size)
{
    QueryResultCells& cells = *m_cells;
    // UTF-16 never needs more units than UTF-8 has bytes.
    QChar* out = cells.textSpace(size);
    cells.endCell(cells.utf8.appendToBuffer(out, QByteArrayView(data, size)));
}

void QueryResult::appendNullCell()
{
    QueryResultCells& cells = *m_cells;
    cells.appendCellEnd(quint64(cells.textLength) | nullMarker);
}

void QueryResult::endRow()
{
    QueryResultCells& cells = *m_cells;
    cells.rowCount += 1;
    if (cells.cellsPerRow < 0)
        cells.cellsPerRow = cells.cellEnds.size();
    Q_ASSERT(cells.cellEnds.size() == cells.rowCount * cells.cellsPerRow);
}

void QueryResult::squeeze()
{
    QueryResultCells& cells = *m_cells;
    cells.text.truncate(cells.textLength);
    cells.text.squeeze();
    cells.cellEnds.squeeze();
}

}  // namespace vorn
