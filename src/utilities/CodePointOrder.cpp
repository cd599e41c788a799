/*
 * Compares two UTF-16 strings by the code-point rank of the first units that differ; if none
 * differ, the shorter string comes first.
 */
#include "CodePointOrder.h"

#include <algorithm>

namespace vorn {

int compareByCodePoints(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (a[i] != b[i])
            return codePointRank(a[i].unicode()) < codePointRank(b[i].unicode()) ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1
                                                          : 0;
}

}  // namespace vorn
