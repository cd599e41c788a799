/*
 * Writes a text and its line break in one call, then flushes.
 */
#include "StandardOutput.h"

#include <cstdio>

namespace vorn {

void printLine(const QString& text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

}  // namespace vorn
