#include "TimeFormatter.h"

#include <charconv>

namespace vorn {

namespace {

// Fixed notation exactly as "%.Nf" in the C locale writes it: a point, never
// the user's comma, and exact ties rounded to even (QString::number rounds
// them up, giving "1.13 s" where "%.2f" gives "1.12 s").
QString fixed(double value, int decimals)
{
    char buffer[400];  // room for every finite double in fixed notation
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return QString::number(value, 'f', decimals);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

}  // namespace

QString TimeFormatter::format(double seconds)
{
    if (seconds >= 1)
        return fixed(seconds, 2) + QStringLiteral(" s");
    if (seconds >= 0.001) {
        const double milliseconds = seconds * 1000;
        return fixed(milliseconds, milliseconds >= 10 ? 1 : 2) + QStringLiteral(" ms");
    }
    return fixed(seconds * 1000000, 0) + QStringLiteral(" μs");
}

}  // namespace vorn
