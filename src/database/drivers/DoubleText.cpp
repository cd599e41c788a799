/*
 * Formats a double by letting std::to_chars find the shortest digits, then placing the decimal
 * point itself. The output gets no terminating zero, so callers must use the returned length.
 */
#include "DoubleText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace vorn {

namespace {
qsizetype copyText(const char* text, char* out)
{
    const size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    return qsizetype(length);
}
}  // namespace

qsizetype writeShortestDouble(double value, char* out, double largestPlainMagnitude)
{
    if (std::isnan(value))
        return copyText("nan", out);
    if (std::isinf(value))
        return copyText(value < 0 ? "-inf" : "inf", out);
    // Negative zero is not less than zero, so the later sign test would lose its minus.
    if (value == 0)
        return copyText(std::signbit(value) ? "-0.0" : "0.0", out);

    char scientific[32];
    const char* scientificEnd =
        std::to_chars(scientific, scientific + sizeof scientific, std::fabs(value), std::chars_format::scientific).ptr;
    // Shortest form needs at most 17 digits. For 1234.5 the text 1.2345e+03 leaves digits 12345
    // and exponent 3, so pointPosition is 4.
    char digits[20];
    int digitCount = 0;
    const char* cursor = scientific;
    for (; *cursor != 'e'; ++cursor) {
        if (*cursor != '.')
            digits[digitCount++] = *cursor;
    }
    ++cursor;
    // std::from_chars accepts a minus but no plus sign.
    if (*cursor == '+')
        ++cursor;
    int exponent = 0;
    std::from_chars(cursor, scientificEnd, exponent);
    // The value is 0.d1d2... times ten to the power of pointPosition.
    const int pointPosition = exponent + 1;

    char* o = out;
    if (value < 0)
        *o++ = '-';
    // 0.0001 has pointPosition -3 and stays plain; 0.00001 has -4 and becomes 1e-05.
    if (pointPosition < -3 || std::fabs(value) > largestPlainMagnitude) {
        *o++ = digits[0];
        if (digitCount > 1) {
            *o++ = '.';
            o = std::copy(digits + 1, digits + digitCount, o);
        }
        *o++ = 'e';
        *o++ = exponent < 0 ? '-' : '+';
        if (std::abs(exponent) < 10)
            *o++ = '0';
        o = std::to_chars(o, o + 4, std::abs(exponent)).ptr;
    } else if (pointPosition <= 0) {
        *o++ = '0';
        *o++ = '.';
        // For 0.0012 pointPosition is -2, so two zeros precede the digits 12.
        o = std::fill_n(o, -pointPosition, '0');
        o = std::copy(digits, digits + digitCount, o);
    } else if (digitCount <= pointPosition) {
        o = std::copy(digits, digits + digitCount, o);
        // For 100 the only digit is 1 and pointPosition is 3, so two zeros fill up to the point.
        o = std::fill_n(o, pointPosition - digitCount, '0');
        *o++ = '.';
        *o++ = '0';
    } else {
        o = std::copy(digits, digits + pointPosition, o);
        *o++ = '.';
        o = std::copy(digits + pointPosition, digits + digitCount, o);
    }
    return o - out;
}

}  // namespace vorn
