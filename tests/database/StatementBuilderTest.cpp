#include "database/StatementBuilder.h"
#include "support/TestEnvironment.h"

using namespace vorn;

namespace {

const std::optional<QString> publicSchema = QStringLiteral("public");
const std::optional<QString> noSchema;

QString expectFor(SqlDialect dialect, const char* postgres, const char* mysql, const char* sqlite)
{
    switch (dialect) {
    case SqlDialect::postgres: return QString::fromUtf8(postgres);
    case SqlDialect::mysql: return QString::fromUtf8(mysql);
    case SqlDialect::sqlite: return QString::fromUtf8(sqlite);
    }
    return {};
}

const QList<SqlDialect> allDialects = {SqlDialect::postgres, SqlDialect::mysql, SqlDialect::sqlite};

}  // namespace

TEST(StatementBuilderTest, ValueTexts)
{
    struct Case {
        const char* value;
        const char* postgres;
        const char* mysql;
        const char* sqlite;
    };
    const QList<Case> cases = {
        {"plain", "'plain'", "'plain'", "'plain'"},
        {"", "''", "''", "''"},
        {"O'Brien", "'O''Brien'", "'O''Brien'", "'O''Brien'"},
        {"ends\\", "'ends\\'", "'ends\\\\'", "'ends\\'"},
        {"\\'", "'\\'''", "'\\\\'''", "'\\'''"},
        {"NULL", "NULL", "NULL", "NULL"},
        {"null", "NULL", "NULL", "NULL"},
        {"Null", "NULL", "NULL", "NULL"},
        {"default", "DEFAULT", "DEFAULT", "DEFAULT"},
        {"DeFaUlT", "DEFAULT", "DEFAULT", "DEFAULT"},
        // The keyword rule compares the whole, untrimmed value.
        {" NULL", "' NULL'", "' NULL'", "' NULL'"},
        {"NULL ", "'NULL '", "'NULL '", "'NULL '"},
        {"\tdefault", "'\tdefault'", "'\tdefault'", "'\tdefault'"},
        {"'NULL'", "'''NULL'''", "'''NULL'''", "'''NULL'''"},
        {"café", "'café'", "'café'", "'café'"},
    };
    for (SqlDialect dialect : allDialects) {
        const StatementBuilder builder(dialect);
        for (const Case& c : cases) {
            const QString value = QString::fromUtf8(c.value);
            EXPECT_EQ(builder.valueText(value), expectFor(dialect, c.postgres, c.mysql, c.sqlite))
                << int(dialect) << " " << c.value;
            EXPECT_EQ(builder.formatSQLValue(value, QStringLiteral("text")), builder.valueText(value));
        }
    }
}

TEST(StatementBuilderTest, BackslashesAreDoubledOnlyWhereTheServerReadsThemAsEscapes)
{
    const QString value = QStringLiteral("C:\\new \\x41 \\' end\\");
    for (SqlDialect dialect : allDialects) {
        EXPECT_EQ(StatementBuilder(dialect, LiteralBackslashes::plain).valueText(value),
                  QStringLiteral("'C:\\new \\x41 \\'' end\\'"));
        EXPECT_EQ(StatementBuilder(dialect, LiteralBackslashes::escape).valueText(value),
                  QStringLiteral("'C:\\\\new \\\\x41 \\\\'' end\\\\'"));
    }
}

TEST(StatementBuilderTest, IdentifiersAndTableReferences)
{
    struct Case {
        const char* table;
        std::optional<QString> schema;
        const char* postgres;
        const char* mysql;
        const char* sqlite;
    };
    const QList<Case> cases = {
        {"orders", publicSchema, "\"public\".\"orders\"", "`orders`", "\"orders\""},
        {"orders", noSchema, "\"orders\"", "`orders`", "\"orders\""},
        {"my\"table", noSchema, "\"my\"\"table\"", "`my\"table`", "\"my\"\"table\""},
        {"my`table", noSchema, "\"my`table\"", "`my``table`", "\"my`table\""},
        {"a.b", QStringLiteral("s\"x"), "\"s\"\"x\".\"a.b\"", "`a.b`", "\"a.b\""},
        {"it's\\", noSchema, "\"it's\\\"", "`it's\\`", "\"it's\\\""},
    };
    for (SqlDialect dialect : allDialects) {
        const StatementBuilder builder(dialect);
        for (const Case& c : cases)
            EXPECT_EQ(builder.tableReference(QString::fromUtf8(c.table), c.schema),
                      expectFor(dialect, c.postgres, c.mysql, c.sqlite))
                << int(dialect) << " " << c.table;
    }
}

TEST(StatementBuilderTest, InsertKeepsTheGivenColumnOrder)
{
    const QList<ColumnValue> columns = {
        {QStringLiteral("zeta"), QStringLiteral("O'Brien"), QStringLiteral("text")},
        {QStringLiteral("alpha"), QStringLiteral("null"), QStringLiteral("int")},
        {QStringLiteral("mid\"`"), QStringLiteral("DEFAULT"), QStringLiteral("text")},
        {QStringLiteral("path"), QStringLiteral("C:\\"), QStringLiteral("text")},
    };
    for (SqlDialect dialect : allDialects) {
        EXPECT_EQ(StatementBuilder(dialect).insertStatement(QStringLiteral("people"), publicSchema, columns),
                  expectFor(dialect,
                            "INSERT INTO \"public\".\"people\" (\"zeta\", \"alpha\", \"mid\"\"`\", \"path\")\n"
                            "VALUES ('O''Brien', NULL, DEFAULT, 'C:\\')",
                            "INSERT INTO `people` (`zeta`, `alpha`, `mid\"```, `path`)\n"
                            "VALUES ('O''Brien', NULL, DEFAULT, 'C:\\\\')",
                            "INSERT INTO \"people\" (\"zeta\", \"alpha\", \"mid\"\"`\", \"path\")\n"
                            "VALUES ('O''Brien', NULL, DEFAULT, 'C:\\')"))
            << int(dialect);
    }
    EXPECT_EQ(StatementBuilder(SqlDialect::sqlite).insertStatement(QStringLiteral("t"), noSchema, {}),
              QStringLiteral("INSERT INTO \"t\" ()\nVALUES ()"));
}

TEST(StatementBuilderTest, UpdateWritesNullConditionsAsIsNullAndNullTextAsEquals)
{
    const QList<ColumnValue> updates = {
        {QStringLiteral("name"), QStringLiteral("it's"), QStringLiteral("text")},
        {QStringLiteral("note"), QStringLiteral(" null"), QStringLiteral("text")},
    };
    const QList<WhereCondition> where = {
        {QStringLiteral("id"), QStringLiteral("7"), QStringLiteral("int")},
        {QStringLiteral("gone"), std::nullopt, QStringLiteral("text")},
        {QStringLiteral("label"), QStringLiteral("NULL"), QStringLiteral("text")},
        {QStringLiteral("dir"), QStringLiteral("a\\b"), QStringLiteral("text")},
    };
    for (SqlDialect dialect : allDialects) {
        EXPECT_EQ(StatementBuilder(dialect).updateStatement(QStringLiteral("t"), publicSchema, updates, where),
                  expectFor(dialect,
                            "UPDATE \"public\".\"t\"\nSET \"name\" = 'it''s', \"note\" = ' null'\n"
                            "WHERE \"id\" = '7' AND \"gone\" IS NULL AND \"label\" = NULL AND \"dir\" = 'a\\b'",
                            "UPDATE `t`\nSET `name` = 'it''s', `note` = ' null'\n"
                            "WHERE `id` = '7' AND `gone` IS NULL AND `label` = NULL AND `dir` = 'a\\\\b'",
                            "UPDATE \"t\"\nSET \"name\" = 'it''s', \"note\" = ' null'\n"
                            "WHERE \"id\" = '7' AND \"gone\" IS NULL AND \"label\" = NULL AND \"dir\" = 'a\\b'"))
            << int(dialect);
    }
    // Empty lists leave their places empty.
    EXPECT_EQ(StatementBuilder(SqlDialect::postgres).updateStatement(QStringLiteral("t"), noSchema, {}, {}),
              QStringLiteral("UPDATE \"t\"\nSET \nWHERE "));
}

TEST(StatementBuilderTest, Delete)
{
    const QList<WhereCondition> where = {
        {QStringLiteral("k\"`"), QStringLiteral("x'y"), QStringLiteral("text")},
        {QStringLiteral("n"), std::nullopt, QStringLiteral("int")},
    };
    for (SqlDialect dialect : allDialects) {
        EXPECT_EQ(StatementBuilder(dialect).deleteStatement(QStringLiteral("t"), publicSchema, where),
                  expectFor(dialect, "DELETE FROM \"public\".\"t\"\nWHERE \"k\"\"`\" = 'x''y' AND \"n\" IS NULL",
                            "DELETE FROM `t`\nWHERE `k\"``` = 'x''y' AND `n` IS NULL",
                            "DELETE FROM \"t\"\nWHERE \"k\"\"`\" = 'x''y' AND \"n\" IS NULL"))
            << int(dialect);
        EXPECT_EQ(StatementBuilder(dialect).deleteStatement(QStringLiteral("t"), noSchema, {}),
                  expectFor(dialect, "DELETE FROM \"t\"\nWHERE ", "DELETE FROM `t`\nWHERE ", "DELETE FROM \"t\"\nWHERE "));
    }
}

TEST(StatementBuilderTest, CountWritesTheClauseAsTypedOnlyWhenNotEmpty)
{
    struct Case {
        std::optional<QString> clause;
        const char* postgres;
        const char* mysql;
        const char* sqlite;
    };
    const QList<Case> cases = {
        {std::nullopt, "SELECT COUNT(*) FROM \"public\".\"orders\"", "SELECT COUNT(*) FROM `orders`",
         "SELECT COUNT(*) FROM \"orders\""},
        {QString(), "SELECT COUNT(*) FROM \"public\".\"orders\"", "SELECT COUNT(*) FROM `orders`",
         "SELECT COUNT(*) FROM \"orders\""},
        {QStringLiteral("status = 1"), "SELECT COUNT(*) FROM \"public\".\"orders\"\nWHERE status = 1",
         "SELECT COUNT(*) FROM `orders`\nWHERE status = 1", "SELECT COUNT(*) FROM \"orders\"\nWHERE status = 1"},
        {QStringLiteral("name = 'a\\b'"), "SELECT COUNT(*) FROM \"public\".\"orders\"\nWHERE name = 'a\\b'",
         "SELECT COUNT(*) FROM `orders`\nWHERE name = 'a\\b'", "SELECT COUNT(*) FROM \"orders\"\nWHERE name = 'a\\b'"},
        {QStringLiteral(" "), "SELECT COUNT(*) FROM \"public\".\"orders\"\nWHERE  ",
         "SELECT COUNT(*) FROM `orders`\nWHERE  ", "SELECT COUNT(*) FROM \"orders\"\nWHERE  "},
    };
    for (SqlDialect dialect : allDialects) {
        for (const Case& c : cases)
            EXPECT_EQ(StatementBuilder(dialect).countQuery(QStringLiteral("orders"), publicSchema, c.clause),
                      expectFor(dialect, c.postgres, c.mysql, c.sqlite))
                << int(dialect);
    }
}

TEST(StatementBuilderTest, TruncateAndDropFormsPerDialect)
{
    struct Case {
        SqlDialect dialect;
        QString truncate, dropTable, dropIndex;
    };
    const QList<Case> cases = {
        {SqlDialect::postgres, QStringLiteral("TRUNCATE TABLE \"public\".\"t\"\"x\""),
         QStringLiteral("DROP TABLE \"public\".\"t\"\"x\""), QStringLiteral("DROP INDEX \"public\".\"idx\"")},
        {SqlDialect::mysql, QStringLiteral("TRUNCATE TABLE `t\"x`"), QStringLiteral("DROP TABLE `t\"x`"),
         QStringLiteral("DROP INDEX `idx` ON `t\"x`")},
        {SqlDialect::sqlite, QStringLiteral("DELETE FROM \"t\"\"x\""), QStringLiteral("DROP TABLE \"t\"\"x\""),
         QStringLiteral("DROP INDEX \"idx\"")},
    };
    const QString table = QStringLiteral("t\"x");
    for (const Case& c : cases) {
        const StatementBuilder builder(c.dialect);
        EXPECT_EQ(builder.truncateStatement(table, publicSchema), c.truncate);
        EXPECT_EQ(builder.dropTableStatement(table, publicSchema), c.dropTable);
        EXPECT_EQ(builder.dropIndexStatement(QStringLiteral("idx"), table, publicSchema), c.dropIndex);
    }
    EXPECT_EQ(StatementBuilder(SqlDialect::postgres).dropIndexStatement(QStringLiteral("idx"), table, noSchema),
              QStringLiteral("DROP INDEX \"idx\""));
}
