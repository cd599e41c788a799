/*
 * Builds and queries row sets held as ascending runs with at least one missing row between
 * neighbors. The factories establish that form, and the queries depend on it for searching and for
 * counting without duplicates. As a set has just one such form, comparing the lists compares the
 * sets.
 */
#include "views/grid/RowRanges.h"

#include <algorithm>

namespace vorn {

RowRanges RowRanges::single(int row)
{
    return span(row, row);
}

// An inverted span, such as 0 to -1 for a grid without rows, gives the empty set.
RowRanges RowRanges::span(int first, int last)
{
    RowRanges rows;
    if (first <= last)
        rows.m_ranges.append({first, last});
    return rows;
}

RowRanges RowRanges::fromRanges(QList<Range> ranges)
{
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.first < b.first; });
    RowRanges rows;
    for (const Range& range : ranges) {
        if (range.first > range.last)
            continue;
        // 0-2 and 3-5 touch (3 <= 2 + 1) and become 0-5. The maximum matters for a nested run: 2-4
        // after 0-9 must not shorten it. The 64-bit sum keeps a run ending at the largest int from
        // overflowing.
        if (!rows.m_ranges.isEmpty() && qint64(range.first) <= qint64(rows.m_ranges.last().last) + 1)
            rows.m_ranges.last().last = std::max(rows.m_ranges.last().last, range.last);
        else
            rows.m_ranges.append(range);
    }
    return rows;
}

RowRanges RowRanges::fromSet(const QSet<int>& rows)
{
    QList<int> sorted(rows.begin(), rows.end());
    std::sort(sorted.begin(), sorted.end());
    RowRanges result;
    for (int row : sorted) {
        if (!result.m_ranges.isEmpty() && result.m_ranges.last().last + 1 == row)
            result.m_ranges.last().last = row;
        else
            result.m_ranges.append({row, row});
    }
    return result;
}

qsizetype RowRanges::count() const
{
    qsizetype total = 0;
    for (const Range& range : m_ranges)
        total += qsizetype(range.last) - range.first + 1;
    return total;
}

bool RowRanges::contains(int row) const
{
    // Finds the first run starting beyond the row, so only the one before it can hold the row.
    // With 1-3 and 7-9, row 5 lands on 7-9, and 3 is too small.
    const auto after = std::upper_bound(m_ranges.begin(), m_ranges.end(), row,
                                        [](int value, const Range& range) { return value < range.first; });
    return after != m_ranges.begin() && row <= std::prev(after)->last;
}

std::optional<int> RowRanges::singleRow() const
{
    if (m_ranges.size() == 1 && m_ranges.first().first == m_ranges.first().last)
        return m_ranges.first().first;
    return std::nullopt;
}

QSet<int> RowRanges::toSet() const
{
    QSet<int> rows;
    rows.reserve(count());
    for (const Range& range : m_ranges)
        for (int row = range.first; row <= range.last; ++row)
            rows.insert(row);
    return rows;
}

}  // namespace vorn
