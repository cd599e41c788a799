#pragma once

#include <QtGlobal>

namespace vorn {

// A double as the servers print it: the shortest digits that read back as
// `value`, whole numbers with ".0" (100.0, -0.0), "nan", "inf" and "-inf".
// Magnitudes below 0.0001 or above `largestPlainMagnitude` take an exponent
// of at least two digits (1e-05, 1.5e+16). Writes at most 32 characters and
// gives how many.
qsizetype writeShortestDouble(double value, char* out, double largestPlainMagnitude);

}  // namespace vorn
