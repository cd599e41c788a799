#pragma once

namespace vorn {

// Passed with a sort column to the drivers, which write ASC or DESC.
enum class SortDirection { ascending,
                           descending };

}  // namespace vorn
