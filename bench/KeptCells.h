#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorn::bench {

// What a plain client program keeps of a result's text cells, at the least:
// their bytes in one buffer grown as it fills, and where each cell ends, NULL
// marked in the top bit. The raw loops that the drivers are compared with
// keep every cell here, as the drivers keep theirs.
struct KeptCells {
    static constexpr std::uint64_t nullMark = std::uint64_t(1) << 63;

    std::string bytes;
    std::vector<std::uint64_t> ends;

    void keep(const char* text, std::size_t length)
    {
        bytes.append(text, length);
        ends.push_back(bytes.size());
    }
    void keepNull() { ends.push_back(bytes.size() | nullMark); }
};

}  // namespace vorn::bench
