#pragma once

#include <QString>

namespace vorn {

// Short duration texts for the status bar, the query tab and the query log.
class TimeFormatter {
public:
    static QString format(double seconds);
};

}  // namespace vorn
