#include "database/QueryResult.h"
#include "support/TestEnvironment.h"

#include <QByteArray>

using vorn::QueryResult;

namespace {

QueryResult twoColumnResult()
{
    QueryResult result;
    result.columns = {vorn::ColumnInfo{}, vorn::ColumnInfo{}};
    return result;
}

std::optional<QString> cellString(const QueryResult& result, qint64 row, int column)
{
    const auto view = result.cell(row, column);
    return view ? std::optional<QString>(view->toString()) : std::nullopt;
}

}  // namespace

TEST(QueryResultTest, KeepsNullApartFromEmptyText)
{
    QueryResult result = twoColumnResult();
    result.appendNullCell();
    result.appendCell(u"");
    result.endRow();
    result.appendCell(u"");
    result.appendNullCell();
    result.endRow();
    result.squeeze();

    ASSERT_EQ(result.rowCount(), 2);
    EXPECT_EQ(result.cell(0, 0), std::nullopt);
    ASSERT_TRUE(result.cell(0, 1).has_value());
    EXPECT_TRUE(result.cell(0, 1)->isEmpty());
    ASSERT_TRUE(result.cell(1, 0).has_value());
    EXPECT_TRUE(result.cell(1, 0)->isEmpty());
    EXPECT_EQ(result.cell(1, 1), std::nullopt);
    EXPECT_EQ(result.cellText(0, 1), QString());
    EXPECT_EQ(result.cellText(1, 1), std::nullopt);
}

TEST(QueryResultTest, CellsKeepTheirOwnTextInOrder)
{
    QueryResult result = twoColumnResult();
    result.appendCell(u"alpha");
    result.appendCell(u"b");
    result.endRow();
    result.appendCell(u"");
    result.appendCell(u"gamma delta");
    result.endRow();

    EXPECT_EQ(cellString(result, 0, 0), QStringLiteral("alpha"));
    EXPECT_EQ(cellString(result, 0, 1), QStringLiteral("b"));
    EXPECT_EQ(cellString(result, 1, 0), QString());
    EXPECT_EQ(cellString(result, 1, 1), QStringLiteral("gamma delta"));
    const std::vector<std::optional<QString>> row = result.rowTexts(1);
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(row[1], QStringLiteral("gamma delta"));
}

TEST(QueryResultTest, DecodesUtf8CellsExactly)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString expected;
    };
    const QList<Case> cases = {
        {"ascii", "plain", QStringLiteral("plain")},
        {"accents", "Gr\xc3\xbc\xc3\x9f"
                    "e caf\xc3\xa9",
         QStringLiteral("Grüße café")},
        {"cjk", "\xe6\x97\xa5\xe6\x9c\xac", QStringLiteral("日本")},
        {"outside the basic plane", "\xf0\x9f\x98\x80!", QString::fromUtf8("\xf0\x9f\x98\x80!")},
        // A cell may start with a byte-order mark; it is part of the value.
        {"leading byte-order mark", "\xef\xbb\xbf"
                                    "abc",
         QString(QChar(0xFEFF)) + QStringLiteral("abc")},
        {"embedded NUL", QByteArray("a\0b", 3), QString::fromUtf16(u"a\0b", 3)},
    };
    QueryResult result;
    result.columns = {vorn::ColumnInfo{}};
    for (const Case& c : cases) {
        result.appendUtf8Cell(c.bytes.constData(), c.bytes.size());
        result.endRow();
    }
    result.squeeze();
    for (qsizetype row = 0; row < cases.size(); ++row)
        EXPECT_EQ(cellString(result, row, 0), cases[row].expected) << cases[row].name;
}

TEST(QueryResultTest, OutOfRangeCellsAreAbsent)
{
    QueryResult result = twoColumnResult();
    result.appendCell(u"x");
    result.appendCell(u"y");
    result.endRow();
    EXPECT_EQ(result.cell(1, 0), std::nullopt);
    EXPECT_EQ(result.cell(-1, 0), std::nullopt);
    EXPECT_EQ(result.cell(0, 2), std::nullopt);
    EXPECT_EQ(result.cell(0, -1), std::nullopt);
    EXPECT_EQ(QueryResult().rowCount(), 0);
}

TEST(QueryResultTest, CopiesShareCellsUntilOneIsChanged)
{
    QueryResult original = twoColumnResult();
    original.appendCell(u"a");
    original.appendNullCell();
    original.endRow();

    const QueryResult copy = original;
    EXPECT_EQ(copy.id, original.id);
    EXPECT_EQ(copy.cell(0, 0)->constData(), original.cell(0, 0)->constData()) << "a copy must not duplicate the cells";

    original.appendCell(u"b");
    original.appendCell(u"c");
    original.endRow();
    EXPECT_EQ(original.rowCount(), 2);
    EXPECT_EQ(copy.rowCount(), 1);
    EXPECT_EQ(cellString(copy, 0, 0), QStringLiteral("a"));
    EXPECT_EQ(copy.cell(0, 1), std::nullopt);
    EXPECT_EQ(copy.cell(1, 0), std::nullopt);
}

TEST(QueryResultTest, EveryResultHasItsOwnId)
{
    EXPECT_NE(QueryResult().id, QueryResult().id);
}

TEST(QueryResultTest, BrokenUtf8StaysInItsOwnCell)
{
    QueryResult result;
    result.columns = {vorn::ColumnInfo{}, vorn::ColumnInfo{}, vorn::ColumnInfo{}};
    const QByteArray cells[] = {"cut \xE2\x82", "next", "\xFF"};
    for (const QByteArray& cell : cells)
        result.appendUtf8Cell(cell.constData(), cell.size());
    result.endRow();
    result.squeeze();

    // A cut-off sequence becomes replacement characters and never reaches the next cell.
    EXPECT_TRUE(result.cellText(0, 0)->startsWith(QStringLiteral("cut \uFFFD")));
    EXPECT_EQ(result.cellText(0, 1), QStringLiteral("next"));
    EXPECT_EQ(result.cellText(0, 2), QStringLiteral("\uFFFD"));
}

TEST(QueryResultTest, CellsSurviveGrowthAndAppendingACellOfTheSameResult)
{
    QueryResult result;
    result.columns = {vorn::ColumnInfo{}, vorn::ColumnInfo{}, vorn::ColumnInfo{}};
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
}
