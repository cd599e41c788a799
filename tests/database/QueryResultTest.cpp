// Building QueryResult cell by cell and reading the cells back.
#include "database/QueryResult.h"

#include <gtest/gtest.h>

using namespace vorn;

namespace {

QueryResult resultWithColumns(int count)
{
    QueryResult result;
    result.columns.resize(count);
    return result;
}

TEST(QueryResult, Utf8CellsAreDecodedOneByOne)
{
    QueryResult result = resultWithColumns(4);
    const QByteArray cells[] = {"\xEF\xBB\xBFkept mark", "cut \xE2\x82", "next", "\xFF"};
    for (const QByteArray& cell : cells)
        result.appendUtf8Cell(cell.constData(), cell.size());
    result.endRow();
    result.squeeze();

    EXPECT_EQ(result.cellText(0, 0), QString(QChar(0xFEFF)) + QStringLiteral("kept mark"));
    // A cut-off sequence becomes replacement characters and stays in its own cell.
    EXPECT_TRUE(result.cellText(0, 1)->startsWith(QStringLiteral("cut \uFFFD")));
    EXPECT_EQ(result.cellText(0, 2), QStringLiteral("next"));
    EXPECT_EQ(result.cellText(0, 3), QStringLiteral("\uFFFD"));
}

TEST(QueryResult, CellsSurviveGrowthCopiesAndAppendingACellOfTheSameResult)
{
    QueryResult result = resultWithColumns(3);
    const QString longText(5000, QLatin1Char('y'));
    for (int row = 0; row < 2000; ++row) {
        result.appendCell(QString::number(row));
        result.appendNullCell();
        if (row == 0)
            result.appendCell(longText);
        else
            result.appendCell(*result.cell(0, 2));
        result.endRow();
    }
    const QueryResult copy = result;
    result.appendCell(u"extra");
    result.appendCell(u"");
    result.appendNullCell();
    result.endRow();
    result.squeeze();

    ASSERT_EQ(result.rowCount(), 2001);
    EXPECT_EQ(copy.rowCount(), 2000);
    for (qint64 row = 0; row < 2000; row += 333) {
        EXPECT_EQ(result.cellText(row, 0), QString::number(row));
        EXPECT_EQ(result.cellText(row, 1), std::nullopt);
        EXPECT_EQ(result.cellText(row, 2), longText);
        EXPECT_EQ(copy.cellText(row, 2), longText);
    }
    EXPECT_EQ(result.rowTexts(2000), (std::vector<std::optional<QString>>{QStringLiteral("extra"), QString(), std::nullopt}));
    EXPECT_EQ(result.cellText(2000, 1), QString());
    EXPECT_FALSE(result.cell(2001, 0).has_value());
    EXPECT_FALSE(result.cell(0, 3).has_value());
}

}  // namespace
