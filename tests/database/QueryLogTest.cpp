/*
 * Tests the shared query log: order of entries, change signals, running totals, size limits and
 * logging from another thread. The log is one object for the whole process, so the tests empty it
 * to avoid seeing each other's entries. Signal spies are attached after that setup, so they count
 * only the changes under test. The totals for failures, time and characters must follow entries
 * both in and out, whether they leave by clear() or by the limits.
 */
#include "database/QueryLog.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>
#include <QTest>
#include <thread>

using vorn::QueryLog;

TEST(QueryLogTest, NewestEntryComesFirst)
{
    QueryLog& log = QueryLog::shared();
    log.clear();
    QSignalSpy changes(&log, &QueryLog::entriesChanged);

    // Taken before the first entry so that the timestamps can be bounded from both sides without
    // relying on an exact time.
    const QDateTime before = QDateTime::currentDateTime();
    log.log(QStringLiteral("A"), 0.5, std::nullopt);
    log.log(QStringLiteral("B"), std::nullopt, QStringLiteral("Query failed: boom"));
    log.log(QStringLiteral("C"), 0.25, QStringLiteral("timeout"));
    EXPECT_EQ(changes.count(), 3);

    // New entries go to the front, so index 0 is C, the last one logged, and index 2 is A.
    const QList<vorn::QueryLogEntry>& entries = log.entries();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].query, QStringLiteral("C"));
    EXPECT_EQ(entries[1].query, QStringLiteral("B"));
    EXPECT_EQ(entries[2].query, QStringLiteral("A"));

    EXPECT_EQ(entries[2].executionTime, 0.5);
    EXPECT_EQ(entries[2].error, std::nullopt);
    EXPECT_EQ(entries[1].executionTime, std::nullopt);
    EXPECT_EQ(entries[1].error, QStringLiteral("Query failed: boom"));
    // A failure may carry both a duration and an error.
    EXPECT_EQ(entries[0].executionTime, 0.25);
    EXPECT_EQ(entries[0].error, QStringLiteral("timeout"));

    EXPECT_NE(entries[0].id, entries[1].id);
    EXPECT_NE(entries[1].id, entries[2].id);
    for (const vorn::QueryLogEntry& entry : entries) {
        EXPECT_FALSE(entry.id.isNull());
        EXPECT_GE(entry.timestamp, before);
        EXPECT_LE(entry.timestamp, QDateTime::currentDateTime());
    }
    log.clear();
}

TEST(QueryLogTest, ClearEmptiesTheListAndNotifies)
{
    QueryLog& log = QueryLog::shared();
    log.log(QStringLiteral("SELECT 1"), 0.001, std::nullopt);
    // Created after the entry is logged, so the single signal counted below comes from clear().
    QSignalSpy changes(&log, &QueryLog::entriesChanged);

    log.clear();
    EXPECT_TRUE(log.entries().isEmpty());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(&QueryLog::shared(), &log);
}

TEST(QueryLogTest, SignalsSayWhatChangedAndCountsFollowEveryChange)
{
    QueryLog& log = QueryLog::shared();
    log.clear();
    QSignalSpy added(&log, &QueryLog::entryAdded);
    QSignalSpy dropped(&log, &QueryLog::entriesDropped);
    QSignalSpy cleared(&log, &QueryLog::cleared);
    QSignalSpy changed(&log, &QueryLog::entriesChanged);

    log.log(QStringLiteral("SELECT 1"), 0.25, std::nullopt);
    log.log(QStringLiteral("SELECT nope"), std::nullopt, QStringLiteral("no such column"));
    log.log(QStringLiteral("UPDATE t"), 0.5, QStringLiteral("timeout"));
    log.log(QStringLiteral("SELECT 0"), 0.0, std::nullopt);
    EXPECT_EQ(added.count(), 4);
    EXPECT_EQ(dropped.count(), 0);
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(log.failedCount(), 2);
    // A failure that carries a duration counts into the total.
    EXPECT_DOUBLE_EQ(log.totalExecutionTime(), 0.75);
    // The lengths of the four statements in order, 35 characters in total; error texts are not
    // counted.
    EXPECT_EQ(log.queryCharacters(), 8 + 11 + 8 + 8);

    log.clear();
    EXPECT_EQ(cleared.count(), 1);
    // Four additions plus one clear; the second clear() below finds nothing to remove and must
    // leave this count alone.
    EXPECT_EQ(changed.count(), 5);
    EXPECT_EQ(log.failedCount(), 0);
    EXPECT_EQ(log.totalExecutionTime(), 0);
    EXPECT_EQ(log.queryCharacters(), 0);

    // Clearing an empty log changes nothing.
    log.clear();
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_EQ(changed.count(), 5);
}

TEST(QueryLogTest, KeepsTheNewestEntriesAndDropsTheOldestWithTheirCounts)
{
    QueryLog& log = QueryLog::shared();
    log.clear();
    // The oldest entry is a failure with a duration: dropping it must take
    // back both counts.
    log.log(QStringLiteral("oldest"), 2.0, QStringLiteral("failed"));
    // Starts at 1 because the "oldest" entry already takes one place, so the log ends exactly full
    // and nothing has been dropped yet.
    for (qsizetype i = 1; i < QueryLog::maximumEntries; ++i)
        log.log(QStringLiteral("q"), 0.001, std::nullopt);
    ASSERT_EQ(log.entries().size(), QueryLog::maximumEntries);
    EXPECT_EQ(log.entries().last().query, QStringLiteral("oldest"));
    EXPECT_EQ(log.failedCount(), 1);

    QSignalSpy dropped(&log, &QueryLog::entriesDropped);
    QSignalSpy added(&log, &QueryLog::entryAdded);
    log.log(QStringLiteral("newest"), 0.001, std::nullopt);
    EXPECT_EQ(log.entries().size(), QueryLog::maximumEntries);
    EXPECT_EQ(log.entries().first().query, QStringLiteral("newest"));
    EXPECT_EQ(log.entries().last().query, QStringLiteral("q"));
    ASSERT_EQ(dropped.count(), 1);
    // The signal's first argument is the number of entries dropped, here one to make room for
    // "newest".
    EXPECT_EQ(dropped.first().first().value<qsizetype>(), 1);
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(log.failedCount(), 0);
    // The 2.0 seconds of the dropped entry are gone, leaving 100,000 entries of 0.001 each. The
    // tolerance absorbs the rounding of that many additions.
    EXPECT_NEAR(log.totalExecutionTime(), 100.0, 1e-6);
    log.clear();
}

TEST(QueryLogTest, BoundsTheStatementTextAndShortensAHugeStatement)
{
    QueryLog& log = QueryLog::shared();
    log.clear();

    // The opening text has 8 characters and the closing quote 1, hence the 9 taken off to reach
    // two million.
    const QString huge = QStringLiteral("SELECT '") + QString(2'000'000 - 9, u'x') + QStringLiteral("'");
    ASSERT_EQ(huge.size(), 2'000'000);
    log.log(huge, 0.01, std::nullopt);
    // A reference into the log's own entry, so it must not be used after the clear() below.
    const QString& kept = log.entries().first().query;
    EXPECT_EQ(kept, huge.left(QueryLog::maximumStatementLength) + QStringLiteral(" … (1000000 more characters)"));
    // A surrogate pair is never cut in half.
    const QString emoji = QString(QueryLog::maximumStatementLength - 1, u'a') + QStringLiteral("\U0001F600") + u'b';
    EXPECT_EQ(QueryLog::keptStatement(emoji), QString(QueryLog::maximumStatementLength - 1, u'a') + QStringLiteral(" … (3 more characters)"));
    log.clear();

    // Fifty statements of a million characters fill the text budget; the next
    // one pushes out the oldest.
    const QString million(QueryLog::maximumStatementLength, u'y');
    for (int i = 0; i < 50; ++i)
        log.log(million, 0.001, std::nullopt);
    EXPECT_EQ(log.entries().size(), 50);
    EXPECT_EQ(log.queryCharacters(), QueryLog::maximumQueryCharacters);
    log.log(QStringLiteral("SELECT 1"), 0.001, std::nullopt);
    // One million-character entry left and the short one came in, so the count stays at 50 while
    // the total falls to 49,000,008 characters.
    EXPECT_EQ(log.entries().size(), 50);
    EXPECT_EQ(log.entries().first().query, QStringLiteral("SELECT 1"));
    EXPECT_LE(log.queryCharacters(), QueryLog::maximumQueryCharacters);
    log.clear();
}

TEST(QueryLogTest, AnEntryLoggedOnAnotherThreadArrivesOnTheLogsThread)
{
    QueryLog& log = QueryLog::shared();
    log.clear();
    std::thread worker([&log] { log.log(QStringLiteral("SELECT 2"), 0.002, std::nullopt); });
    // After join() the call to log() has returned, yet the entry is not in the list: it is
    // delivered through the event loop of the log's thread, which has not run since.
    worker.join();
    EXPECT_TRUE(log.entries().isEmpty());
    // qWaitFor() processes events while it waits, which lets the queued entry arrive; five seconds
    // is the upper bound, not a fixed delay.
    ASSERT_TRUE(QTest::qWaitFor([&log] { return !log.entries().isEmpty(); }, 5000));
    EXPECT_EQ(log.entries().first().query, QStringLiteral("SELECT 2"));
    log.clear();
}
