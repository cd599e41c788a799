/*
 * Fixes the exact text of the database type, TLS mode and filter operator enums, plus the ports
 * and TLS modes tied to each database type. Each round trip walks the list of all values in order,
 * converts to text and back, and then feeds near misses to the parser, which must return nullopt.
 * The final test covers equality of filter conditions.
 */
#include "database/DatabaseType.h"
#include "database/FilterCondition.h"
#include "database/FilterOperator.h"
#include "database/SSLMode.h"
#include "support/TestEnvironment.h"

using namespace vorn;

TEST(EnumTextTest, DatabaseTypesRoundTripTheirExactRawText)
{
    const QList<std::pair<DatabaseType, QString>> expected = {
        {DatabaseType::postgres, QStringLiteral("PostgreSQL")},
        {DatabaseType::mysql, QStringLiteral("MySQL")},
        {DatabaseType::mariadb, QStringLiteral("MariaDB")},
        {DatabaseType::sqlite, QStringLiteral("SQLite")},
    };
    // A fatal check, because the loop indexes both lists with the same counter.
    ASSERT_EQ(allDatabaseTypes().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(allDatabaseTypes()[i], expected[i].first);
        EXPECT_EQ(toString(expected[i].first), expected[i].second);
        EXPECT_EQ(databaseTypeFromString(expected[i].second), expected[i].first);
    }
    // Parsing neither ignores case nor trims spaces: " MySQL" and "MySQL " are both rejected.
    for (const char* other : {"postgresql", "POSTGRESQL", "mariadb", "Postgres", " MySQL", "MySQL ", "sqlite3", ""})
        EXPECT_EQ(databaseTypeFromString(QString::fromLatin1(other)), std::nullopt) << other;
}

TEST(EnumTextTest, DatabaseTypePortsAndOfferedTlsModes)
{
    EXPECT_EQ(defaultPort(DatabaseType::postgres), 5432);
    EXPECT_EQ(defaultPort(DatabaseType::mysql), 3306);
    EXPECT_EQ(defaultPort(DatabaseType::mariadb), 3306);
    // SQLite has no network port, so 0 stands for none.
    EXPECT_EQ(defaultPort(DatabaseType::sqlite), 0);
    // The offered modes are a subset: Verify CA and Verify Full exist as enum values with texts
    // but are not offered for any type. The order of the lists is compared too.
    EXPECT_EQ(supportedSSLModes(DatabaseType::postgres),
              (QList<SSLMode>{SSLMode::disable, SSLMode::prefer, SSLMode::require}));
    EXPECT_EQ(supportedSSLModes(DatabaseType::mysql), (QList<SSLMode>{SSLMode::disable, SSLMode::require}));
    EXPECT_EQ(supportedSSLModes(DatabaseType::mariadb), (QList<SSLMode>{SSLMode::disable, SSLMode::require}));
    EXPECT_TRUE(supportedSSLModes(DatabaseType::sqlite).isEmpty());
}

TEST(EnumTextTest, SslModesRoundTripTheirExactRawText)
{
    // Must follow the order of allSSLModes(), as the texts are matched to modes by position.
    const QStringList texts = {QStringLiteral("Disable"), QStringLiteral("Prefer"), QStringLiteral("Require"),
                               QStringLiteral("Verify CA"), QStringLiteral("Verify Full")};
    ASSERT_EQ(allSSLModes().size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(toString(allSSLModes()[i]), texts[i]);
        EXPECT_EQ(sslModeFromString(texts[i]), allSSLModes()[i]);
    }
    for (const char* other : {"disable", "REQUIRE", "VerifyCA", "verify-full", "Verify ca", ""})
        EXPECT_EQ(sslModeFromString(QString::fromLatin1(other)), std::nullopt) << other;
}

TEST(EnumTextTest, FilterOperatorsRoundTripTheirExactRawText)
{
    const QStringList texts = {QStringLiteral("="), QStringLiteral("!="), QStringLiteral("<"),
                               QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="),
                               QStringLiteral("LIKE"), QStringLiteral("NOT LIKE"), QStringLiteral("IS NULL"),
                               QStringLiteral("IS NOT NULL"), QStringLiteral("IN"), QStringLiteral("NOT IN"),
                               QStringLiteral("BETWEEN")};
    ASSERT_EQ(allFilterOperators().size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(toString(allFilterOperators()[i]), texts[i]);
        EXPECT_EQ(filterOperatorFromString(texts[i]), allFilterOperators()[i]);
    }
    EXPECT_EQ(allFilterOperators().first(), FilterOperator::equals);
    EXPECT_EQ(allFilterOperators().last(), FilterOperator::between);
    // Alternative SQL spellings such as "<>" are not accepted as synonyms, and the doubled space
    // in "NOT  LIKE" is not collapsed.
    for (const char* other : {"like", "not like", "NOT  LIKE", "<>", "==", "between", ""})
        EXPECT_EQ(filterOperatorFromString(QString::fromLatin1(other)), std::nullopt) << other;
}

TEST(EnumTextTest, FilterConditionsAreEqualOnlyWithTheSameId)
{
    FilterCondition a;
    a.column = QStringLiteral("price");
    a.filterOperator = FilterOperator::between;
    a.value = QStringLiteral("1");
    a.secondValue = QStringLiteral("9");

    // The copy takes over a's id as well, so replacing the id leaves it as the only difference.
    FilterCondition sameFieldsOtherId = a;
    sameFieldsOtherId.id = QUuid::createUuid();
    EXPECT_NE(a, sameFieldsOtherId);

    FilterCondition copy = a;
    EXPECT_EQ(a, copy);
    // An absent second value and, below, an empty one both differ from "9"; the two are not
    // compared with each other here.
    copy.secondValue.reset();
    EXPECT_NE(a, copy);
    copy.secondValue = QString();
    EXPECT_NE(a, copy);
}
