/*
 * Checks how durations in seconds become text with a unit. One table of inputs and expected texts
 * serves both tests, first under the default locale and then under a German one, where the output
 * must be identical.
 */
#include "support/TestEnvironment.h"
#include "utilities/TimeFormatter.h"

#include <QLocale>

using vorn::TimeFormatter;

namespace {

// The values sit on both sides of each switch: seconds from 1, milliseconds with one decimal from
// 0.01 and two from 0.001, whole microseconds below that. A negative value lies below every limit,
// so -0.5 is shown in microseconds.
const QList<std::pair<double, QString>> boundaryCases = {
    {1.5, QStringLiteral("1.50 s")},
    {1, QStringLiteral("1.00 s")},
    {61.234, QStringLiteral("61.23 s")},
    {12345.678, QStringLiteral("12345.68 s")},
    // Exact ties round to even, as "%.2f" does.
    {1.125, QStringLiteral("1.12 s")},
    {2.375, QStringLiteral("2.38 s")},
    {0.5, QStringLiteral("500.0 ms")},
    {0.999, QStringLiteral("999.0 ms")},
    {0.0256, QStringLiteral("25.6 ms")},
    {0.01, QStringLiteral("10.0 ms")},
    {0.00999, QStringLiteral("9.99 ms")},
    {0.0042, QStringLiteral("4.20 ms")},
    {0.001, QStringLiteral("1.00 ms")},
    {0.0009, QStringLiteral("900 μs")},
    {0.00004, QStringLiteral("40 μs")},
    {0.0000004, QStringLiteral("0 μs")},
    {0, QStringLiteral("0 μs")},
    {-0.5, QStringLiteral("-500000 μs")},
};

}  // namespace

TEST(TimeFormatterTest, UnitAndPrecisionAtTheBoundaries)
{
    for (const auto& [seconds, expected] : boundaryCases)
        EXPECT_EQ(TimeFormatter::format(seconds), expected) << seconds;
}

TEST(TimeFormatterTest, UsesAPointWhateverTheUserLocale)
{
    const QLocale saved;
    // German writes a decimal comma, so formatting that followed the default locale would give
    // "1,50 s".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QStringList results;
    for (const auto& [seconds, expected] : boundaryCases)
        results << TimeFormatter::format(seconds);
    // The results were collected first, so the locale is back in place before anything is
    // compared.
    QLocale::setDefault(saved);

    for (qsizetype i = 0; i < boundaryCases.size(); ++i)
        EXPECT_EQ(results[i], boundaryCases[i].second) << boundaryCases[i].first;
    EXPECT_EQ(results.first(), QStringLiteral("1.50 s"));
}
