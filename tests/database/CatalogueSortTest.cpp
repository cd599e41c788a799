/*
 * Checks how CatalogueSort orders lists of columns and indexes by a named key and a direction.
 * Each test builds a list in reading order, sorts it, reduces the result to tags or names and
 * compares that with an order written as one spaced string. Ascending order keeps ties as read,
 * and descending order is the exact reverse of it, ties included. A key that does not apply to the
 * kind of list leaves it as read in both directions.
 */
#include "database/CatalogueSort.h"
#include "support/TestEnvironment.h"

#include <QLocale>

using namespace vorn;

namespace {

// Builds columns in reading order; `tag` tells them apart after sorting.
ColumnInfo column(const char* tag, const char* name, bool nullable = true, qint64 ordinal = 0,
                  std::optional<QString> comment = std::nullopt)
{
    // The tag is stored as the column's type, so tags() can read it back; sorting by "type"
    // therefore sorts by tag.
    ColumnInfo info;
    info.type = QString::fromLatin1(tag);
    info.name = QString::fromUtf8(name);
    info.nullable = nullable;
    info.ordinalPosition = ordinal;
    info.comment = std::move(comment);
    return info;
}

// An absent include list and an empty one are different inputs here, so the default is nullopt
// rather than {}.
IndexInfo makeIndex(const char* name, QStringList columns, bool isUnique = false,
                    std::optional<QStringList> include = std::nullopt)
{
    IndexInfo info;
    info.name = QString::fromLatin1(name);
    info.columns = std::move(columns);
    info.isUnique = isUnique;
    info.include = std::move(include);
    return info;
}

QStringList tags(const QList<ColumnInfo>& columns)
{
    QStringList result;
    for (const ColumnInfo& c : columns)
        result << c.type;
    return result;
}

QStringList names(const QList<IndexInfo>& indexes)
{
    QStringList result;
    for (const IndexInfo& i : indexes)
        result << i.name;
    return result;
}

QStringList reversed(QStringList list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

// Splits at single spaces, so tags and names used in expectations must not contain any.
QStringList split(const char* text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '));
}

class LocaleGuard {
public:
    // m_saved is initialised before this body runs, and a default-constructed QLocale takes the
    // current default, so it holds the locale from before the change.
    explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

}  // namespace

TEST(CatalogueSortTest, TextKeysIgnoreCaseAndKeepTiesInReadingOrder)
{
    const QList<ColumnInfo> columns = {column("1", "b"), column("2", "A"), column("3", "a"), column("4", "C"),
                                       column("5", "B")};
    // Ignoring case, 2 and 3 are both "a", 1 and 5 both "b", and 4 is "c". Within each pair the
    // earlier column stays first, giving 2 3 1 5 4.
    const QStringList ascending = tags(CatalogueSort::sortColumns(columns, QStringLiteral("name"), true));
    EXPECT_EQ(ascending, split("2 3 1 5 4"));
    // Descending is the exact reverse, ties included.
    EXPECT_EQ(tags(CatalogueSort::sortColumns(columns, QStringLiteral("name"), false)), reversed(ascending));
}

TEST(CatalogueSortTest, TextKeysFollowTheUserLocale)
{
    // The guard needs a name to live until the end of the test; a temporary would restore the old
    // locale at once.
    const LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    const QList<ColumnInfo> columns = {column("1", "zebra"), column("2", "Äpfel"), column("3", "birne"),
                                       column("4", "apfel")};
    // By code point "Äpfel" would come after "zebra". German collation puts it right after "apfel"
    // and before "birne".
    EXPECT_EQ(tags(CatalogueSort::sortColumns(columns, QStringLiteral("name"), true)), split("4 2 3 1"));
}

TEST(CatalogueSortTest, AbsentTextSortsAsEmptyText)
{
    // Column 2 has no comment and column 3 an empty one. They tie and stay in reading order, ahead
    // of "a" (4) and "b" (1).
    const QList<ColumnInfo> columns = {column("1", "x", true, 0, QStringLiteral("b")), column("2", "x"),
                                       column("3", "x", true, 0, QString()), column("4", "x", true, 0, QStringLiteral("a"))};
    const QStringList ascending = tags(CatalogueSort::sortColumns(columns, QStringLiteral("comment"), true));
    EXPECT_EQ(ascending, split("2 3 4 1"));
    EXPECT_EQ(tags(CatalogueSort::sortColumns(columns, QStringLiteral("comment"), false)), split("1 4 3 2"));
}

TEST(CatalogueSortTest, BooleanAndNumericKeys)
{
    // The ordinals 10, 9, 100 and -1 tell the two comparisons apart: as text, 100 would come
    // before 9.
    const QList<ColumnInfo> columns = {column("1", "a", true, 10), column("2", "b", false, 9),
                                       column("3", "c", true, 100), column("4", "d", false, -1)};
    // NOT NULL (false) first.
    EXPECT_EQ(tags(CatalogueSort::sortColumns(columns, QStringLiteral("nullable"), true)), split("2 4 1 3"));
    // Reversing 2 4 1 3 gives 3 1 4 2, so columns with equal nullability swap places too.
    EXPECT_EQ(tags(CatalogueSort::sortColumns(columns, QStringLiteral("nullable"), false)), split("3 1 4 2"));
    // Numbers compare as numbers, not as text.
    EXPECT_EQ(tags(CatalogueSort::sortColumns(columns, QStringLiteral("ordinal"), true)), split("4 2 1 3"));
}

TEST(CatalogueSortTest, EveryColumnKeyReadsItsField)
{
    auto make = [](const char* tag, const char* value) {
        ColumnInfo c = column(tag, value);
        c.checkConstraint = QString::fromLatin1(value);
        c.defaultValue = QString::fromLatin1(value);
        c.foreignKey = QString::fromLatin1(value);
        c.comment = QString::fromLatin1(value);
        return c;
    };
    // The reading order 2 3 1 differs from the expected 1 2 3, so a key that was not recognised
    // and left the list alone would be noticed.
    const QList<ColumnInfo> columns = {make("2", "b"), make("3", "c"), make("1", "a")};
    for (const char* key : {"name", "check", "default", "foreignKey", "comment"})
        EXPECT_EQ(tags(CatalogueSort::sortColumns(columns, QString::fromLatin1(key), true)), split("1 2 3")) << key;
    // "type" sorts by the type text, which these columns use as their tag.
    EXPECT_EQ(tags(CatalogueSort::sortColumns(columns, QStringLiteral("type"), false)), split("3 2 1"));
}

TEST(CatalogueSortTest, UnknownOrMissingKeyKeepsTheListAsRead)
{
    const QList<ColumnInfo> columns = {column("1", "b"), column("2", "a"), column("3", "c")};
    // Keys are case-sensitive, so "Name" is unknown, and "indexType" and "columns" apply only to
    // indexes.
    for (const char* key : {"Name", "indexType", "columns", ""}) {
        EXPECT_EQ(tags(CatalogueSort::sortColumns(columns, QString::fromLatin1(key), true)), split("1 2 3")) << key;
        // An unknown key must not reverse the list either, although descending order is asked for.
        EXPECT_EQ(tags(CatalogueSort::sortColumns(columns, QString::fromLatin1(key), false)), split("1 2 3")) << key;
    }
    EXPECT_EQ(tags(CatalogueSort::sortColumns(columns, std::nullopt, false)), split("1 2 3"));
    const QList<IndexInfo> indexes = {makeIndex("b", {}), makeIndex("a", {})};
    // The opposite case: these keys exist for columns only, so the index list stays b a.
    for (const char* key : {"type", "nullable", "check", "default", "foreignKey"})
        EXPECT_EQ(names(CatalogueSort::sortIndexes(indexes, QString::fromLatin1(key), true)), split("b a")) << key;
    EXPECT_TRUE(CatalogueSort::sortColumns({}, QStringLiteral("name"), true).isEmpty());
}

TEST(CatalogueSortTest, IndexColumnListsCompareJoined)
{
    // The empty list joins to empty text and comes first. "a" and "A" tie without regard to case
    // and keep their reading order, and the two-column list, which begins with "a" but is longer,
    // comes last.
    const QList<IndexInfo> indexes = {
        makeIndex("ab", {QStringLiteral("a"), QStringLiteral("b")}),
        makeIndex("a", {QStringLiteral("a")}),
        makeIndex("none", {}),
        makeIndex("A", {QStringLiteral("A")}),
    };
    const QStringList ascending = names(CatalogueSort::sortIndexes(indexes, QStringLiteral("columns"), true));
    EXPECT_EQ(ascending, split("none a A ab"));
    EXPECT_EQ(names(CatalogueSort::sortIndexes(indexes, QStringLiteral("columns"), false)), reversed(ascending));
}

TEST(CatalogueSortTest, IndexKeys)
{
    // The reading order u2 p1 u1 p2 matches none of the expected orders below, so every key has to
    // move something.
    QList<IndexInfo> indexes = {
        makeIndex("u2", {}, true, QStringList{QStringLiteral("y")}),
        makeIndex("p1", {}, false, QStringList{QStringLiteral("x"), QStringLiteral("z")}),
        makeIndex("u1", {}, true),
        makeIndex("p2", {}, false, QStringList{}),
    };
    // With u2 = 3, p1 = 1, u1 = 2 and p2 = 0, the expected order by ordinal is p2 p1 u1 u2.
    indexes[0].ordinalPosition = 3;
    indexes[1].ordinalPosition = 1;
    indexes[2].ordinalPosition = 2;
    indexes[3].ordinalPosition = 0;
    // "BTREE" and "btree" tie without regard to case, so p1 stays ahead of p2; "gin" and "hash"
    // follow.
    indexes[0].indexType = QStringLiteral("hash");
    indexes[1].indexType = QStringLiteral("BTREE");
    indexes[2].indexType = QStringLiteral("gin");
    indexes[3].indexType = QStringLiteral("btree");
    indexes[1].condition = QStringLiteral("b > 0");
    indexes[3].condition = QStringLiteral("a > 0");

    // False comes before true, and each group keeps its reading order, which is why u2 precedes
    // u1.
    EXPECT_EQ(names(CatalogueSort::sortIndexes(indexes, QStringLiteral("isUnique"), true)), split("p1 p2 u2 u1"));
    EXPECT_EQ(names(CatalogueSort::sortIndexes(indexes, QStringLiteral("isUnique"), false)), split("u1 u2 p2 p1"));
    EXPECT_EQ(names(CatalogueSort::sortIndexes(indexes, QStringLiteral("ordinal"), true)), split("p2 p1 u1 u2"));
    EXPECT_EQ(names(CatalogueSort::sortIndexes(indexes, QStringLiteral("name"), true)), split("p1 p2 u1 u2"));
    EXPECT_EQ(names(CatalogueSort::sortIndexes(indexes, QStringLiteral("indexType"), true)), split("p1 p2 u1 u2"));
    // Absent condition and include count as empty text; include lists compare joined.
    EXPECT_EQ(names(CatalogueSort::sortIndexes(indexes, QStringLiteral("condition"), true)), split("u2 u1 p2 p1"));
    // u1 has no include list and p2 an empty one, so they tie as empty text in reading order; p1
    // begins with "x" and u2 is "y".
    EXPECT_EQ(names(CatalogueSort::sortIndexes(indexes, QStringLiteral("include"), true)), split("u1 p2 p1 u2"));
}
