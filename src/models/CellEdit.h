#pragma once

#include <QHashFunctions>

namespace vorn {

// The address of a grid cell: the row's position in the grid and the
// result column's index.
struct CellEdit {
    int rowIndex = 0;
    int columnIndex = 0;

    bool operator==(const CellEdit& other) const = default;
};

inline size_t qHash(const CellEdit& cell, size_t seed = 0)
{
    return qHashMulti(seed, cell.rowIndex, cell.columnIndex);
}

}  // namespace vorn
