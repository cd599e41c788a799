#pragma once

#include <QList>
#include <QSet>
#include <optional>

namespace vorn {

// A set of row indexes kept as sorted, disjoint, non-adjacent runs, so that
// "every row of a 100,000-row page" is one entry rather than 100,000.
class RowRanges {
public:
    struct Range {
        int first = 0;
        int last = 0;  // inclusive
        bool operator==(const Range& other) const = default;
    };

    RowRanges() = default;
    static RowRanges single(int row);
    static RowRanges span(int first, int last);
    // Runs in any order, overlapping or touching; they are merged.
    static RowRanges fromRanges(QList<Range> ranges);
    static RowRanges fromSet(const QSet<int>& rows);

    bool isEmpty() const { return m_ranges.isEmpty(); }
    qsizetype count() const;
    bool contains(int row) const;
    // The only row when there is exactly one.
    std::optional<int> singleRow() const;
    const QList<Range>& ranges() const { return m_ranges; }
    QSet<int> toSet() const;

    bool operator==(const RowRanges& other) const = default;

private:
    QList<Range> m_ranges;
};

}  // namespace vorn
