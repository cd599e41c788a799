#include "support/TestEnvironment.h"
#include "database/DatabaseDriver.h"
#include "database/DatabaseDriverFactory.h"
#include "views/query/AutocompleteDataSource.h"

#include <optional>

using namespace vorn;

namespace {

const QStringList tables = {"sessions", "users", "orders", "order_items"};
const QStringList columns = {"id", "user_id", "count_total", "internal_note"};

// A data source as a query tab fills it: a driver's lists (or none) and the
// database's names.
std::unique_ptr<AutocompleteDataSource> dataSource(std::optional<DatabaseType> type)
{
    auto source = std::make_unique<AutocompleteDataSource>();
    const std::shared_ptr<DatabaseDriver> driver = type ? DatabaseDriverFactory::createDriver(*type) : nullptr;
    source->updateFromDriver(driver.get());
    source->updateTables(tables);
    source->updateColumns(columns);
    return source;
}

QStringList texts(const QList<AutocompleteSuggestion>& suggestions)
{
    QStringList result;
    for (const AutocompleteSuggestion& suggestion : suggestions)
        result.append(suggestion.shownText());
    return result;
}

// Items equal to the prefix rank first, then items that start with it, then
// scattered matches; among the items that start with it the lists keep their
// order: keywords, functions, types, tables, columns.
void expectPrefixMatchesFirstInListOrder(const QList<AutocompleteSuggestion>& suggestions, const QString& prefix)
{
    bool prefixSeen = false, scattered = false;
    SuggestionType lastPrefixType = SuggestionType::keyword;
    for (const AutocompleteSuggestion& suggestion : suggestions) {
        if (suggestion.text.compare(prefix, Qt::CaseInsensitive) == 0) {
            EXPECT_FALSE(prefixSeen || scattered) << qPrintable(suggestion.text) << " is exact but not first";
            continue;
        }
        if (!suggestion.text.startsWith(prefix, Qt::CaseInsensitive)) {
            scattered = true;
            continue;
        }
        prefixSeen = true;
        EXPECT_FALSE(scattered) << qPrintable(suggestion.text) << " follows a scattered match";
        EXPECT_GE(int(suggestion.type), int(lastPrefixType)) << qPrintable(suggestion.text) << " out of list order";
        lastPrefixType = suggestion.type;
    }
}

}  // namespace

TEST(AutocompleteDataSourceTest, RanksEveryDriversWordsWithTheDatabaseNames)
{
    for (const DatabaseType type : {DatabaseType::postgres, DatabaseType::mysql, DatabaseType::mariadb, DatabaseType::sqlite}) {
        SCOPED_TRACE(qPrintable(toString(type)));
        const auto source = dataSource(type);

        const QList<AutocompleteSuggestion> se = source->getSuggestions("se");
        expectPrefixMatchesFirstInListOrder(se, "se");
        EXPECT_LT(texts(se).indexOf("SELECT"), texts(se).indexOf("sessions"));
        EXPECT_TRUE(texts(se).contains("sessions"));

        // The keyword, then the function shown with parentheses but inserted
        // bare, then the column.
        const QList<AutocompleteSuggestion> coun = source->getSuggestions("coun");
        ASSERT_GE(coun.size(), 3);
        EXPECT_EQ(texts(coun.first(3)), QStringList({"COUNT", "COUNT()", "count_total"}));
        EXPECT_EQ(coun[1].type, SuggestionType::function);
        EXPECT_EQ(coun[1].text, "COUNT");
        EXPECT_EQ(coun[2].type, SuggestionType::column);

        // An exact match ranks first.
        const QList<AutocompleteSuggestion> on = source->getSuggestions("on");
        ASSERT_FALSE(on.isEmpty());
        EXPECT_EQ(on.first().text, "ON");
        expectPrefixMatchesFirstInListOrder(on, "on");

        const QList<AutocompleteSuggestion> in = source->getSuggestions("int");
        expectPrefixMatchesFirstInListOrder(in, "int");
        EXPECT_TRUE(texts(in).contains("internal_note"));

        // Far more than ten matches: the ten best.
        const QList<AutocompleteSuggestion> i = source->getSuggestions("i");
        EXPECT_EQ(i.size(), AutocompleteDataSource::maximumSuggestions);
        expectPrefixMatchesFirstInListOrder(i, "i");
    }
}

TEST(AutocompleteDataSourceTest, WithoutADriverOffersOnlyTheDatabaseNames)
{
    const auto source = dataSource(std::nullopt);
    EXPECT_TRUE(source->keywords().isEmpty());
    EXPECT_EQ(texts(source->getSuggestions("se")), QStringList({"sessions", "users", "user_id"}));
    EXPECT_EQ(texts(source->getSuggestions("coun")), QStringList({"count_total"}));
    EXPECT_TRUE(source->getSuggestions("").isEmpty());
    EXPECT_TRUE(source->getSuggestions("zzz").isEmpty());

    // Every suggestion is a row of its own, even for the same word.
    const QList<AutocompleteSuggestion> first = source->getSuggestions("se"), again = source->getSuggestions("se");
    EXPECT_NE(first.first(), again.first());
}

TEST(AutocompleteDataSourceTest, ListUpdatesReplaceTheOldNames)
{
    const auto source = dataSource(DatabaseType::sqlite);
    source->updateTables({"accounts"});
    source->updateColumns({});
    EXPECT_EQ(texts(source->getSuggestions("acc")), QStringList({"accounts"}));
    EXPECT_TRUE(source->getSuggestions("sessions").isEmpty());
    source->updateFromDriver(nullptr);
    EXPECT_TRUE(source->getSuggestions("sel").isEmpty());
}
