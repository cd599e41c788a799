#include "database/QueryLog.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>

using vorn::QueryLog;

TEST(QueryLogTest, NewestEntryComesFirst)
{
    QueryLog& log = QueryLog::shared();
    log.clear();
    QSignalSpy changes(&log, &QueryLog::entriesChanged);

    const QDateTime before = QDateTime::currentDateTime();
    log.log(QStringLiteral("A"), 0.5, std::nullopt);
    log.log(QStringLiteral("B"), std::nullopt, QStringLiteral("Query failed: boom"));
    log.log(QStringLiteral("C"), 0.25, QStringLiteral("timeout"));
    EXPECT_EQ(changes.count(), 3);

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
    QSignalSpy changes(&log, &QueryLog::entriesChanged);

    log.clear();
    EXPECT_TRUE(log.entries().isEmpty());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(&QueryLog::shared(), &log);
}
