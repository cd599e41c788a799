#include "TimeFormatter.h"

namespace vorn {

QString TimeFormatter::format(double seconds)
{
    // QString::number is locale-independent: always "1.50", never "1,50".
    if (seconds >= 1)
        return QString::number(seconds, 'f', 2) + QStringLiteral(" s");
    if (seconds >= 0.001) {
        const double milliseconds = seconds * 1000;
        return QString::number(milliseconds, 'f', milliseconds >= 10 ? 1 : 2) + QStringLiteral(" ms");
    }
    return QString::number(seconds * 1000000, 'f', 0) + QStringLiteral(" μs");
}

}  // namespace vorn
