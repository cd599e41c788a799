// MariaDB writes column defaults as SQL; the driver shows them as MySQL does.
#include "database/drivers/MySQLColumnDefault.h"
#include "support/TestEnvironment.h"

#include <string_view>

using vorn::MySQLColumnDefault;
using namespace std::string_view_literals;

namespace {

struct DefaultCase {
    // An absent value stands for SQL NULL in the catalogue and for no default in the result, which
    // keeps it apart from an empty text.
    std::optional<std::string_view> catalogue;
    std::optional<std::string_view> expected;
};

std::optional<QString> text(const std::optional<std::string_view>& latin1)
{
    if (!latin1)
        return std::nullopt;
    // The size goes along because one expected text holds a NUL character, at which a plain C
    // string would end.
    return QString::fromLatin1(latin1->data(), qsizetype(latin1->size()));
}

TEST(MySQLColumnDefault, MariaDBLiteralsLoseTheirQuotingAndTheWordNullMeansNone)
{
    // Bare NULL means no default, while 'NULL' in quotes is the four-letter text. The literal is
    // split before "e" because \x1A would otherwise take the e as a further hex digit.
    const DefaultCase cases[] = {
        {std::nullopt, std::nullopt},
        {"NULL", std::nullopt},
        {"'NULL'", "NULL"},
        {"''", ""},
        {"'it''s'", "it's"},
        {"'C:\\\\temp'", "C:\\temp"},
        {"'a\\nb\\tc\\0d\\Ze'", "a\nb\tc\0d\x1A"
                                "e"sv},
        {"'50\\%'", "50\\%"},
        {"current_timestamp()", "current_timestamp()"},
        {"(1 + 1)", "(1 + 1)"},
        {"1.50", "1.50"},
    };
    for (const DefaultCase& c : cases) {
        SCOPED_TRACE(std::string(c.catalogue.value_or("(SQL NULL)")));
        EXPECT_EQ(MySQLColumnDefault::fromCatalogue(text(c.catalogue), true), text(c.expected));
    }
}

TEST(MySQLColumnDefault, MySQLDefaultsStayAsTheCatalogueWritesThem)
{
    // The flag alone does not decide: true gives false with 100206 and true with 101106.
    EXPECT_FALSE(MySQLColumnDefault::writesDefaultsAsSql(false, 80036));
    EXPECT_FALSE(MySQLColumnDefault::writesDefaultsAsSql(true, 100206));
    EXPECT_TRUE(MySQLColumnDefault::writesDefaultsAsSql(true, 101106));
    // With false as the second argument the text passes unchanged, so the word NULL and the quotes
    // stay.
    EXPECT_EQ(MySQLColumnDefault::fromCatalogue(QStringLiteral("NULL"), false), "NULL");
    EXPECT_EQ(MySQLColumnDefault::fromCatalogue(QStringLiteral("'quoted'"), false), "'quoted'");
}

}  // namespace
