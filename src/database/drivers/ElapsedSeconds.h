#pragma once

#include <QElapsedTimer>

namespace vorn {

// The time a timer has run, in seconds, as results and the query log keep it.
inline double secondsSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

}  // namespace vorn
