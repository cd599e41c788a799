/*
 * Pins the rules that turn a loaded column and its pending alterations into cell text, and text
 * typed into a cell back into an alteration or nothing. Both directions rest on the shown value,
 * where a pending change comes before the loaded one: an ended edit is compared with what the cell
 * displays. Typing the loaded value back over a pending change is therefore sent as an alteration.
 * The rules are static functions, so the tests share no state.
 */
#include "views/structure/ColumnEditRules.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using Field = ColumnEditRules::Field;

// Defaults, checks and foreign keys left out stay absent, which the rules tell apart from a
// present value when a cell is cleared.
ColumnInfo column(const QString& name, const QString& type, std::optional<QString> defaultValue = std::nullopt,
                  std::optional<QString> check = std::nullopt, std::optional<QString> foreignKey = std::nullopt)
{
    ColumnInfo info;
    info.name = name;
    info.type = type;
    info.defaultValue = std::move(defaultValue);
    info.checkConstraint = std::move(check);
    info.foreignKey = std::move(foreignKey);
    return info;
}

TEST(ColumnEditRulesTest, PostgresQuotedLiteralDefaultsShowAsValues)
{
    struct Case {
        std::optional<QString> loaded;
        // When false, the loaded text is shown untouched, cast and quotes included.
        bool quotedAsValues;
        QString shown;
    };
    const QList<Case> cases = {
        {"'active'::text", true, "active"},
        {"'-1'::integer", true, "-1"},
        {"'it''s;\\'::character varying", true, "it's;\\"},
        {"'x'", true, "x"},
        {"'2024-01-01'::date", true, "2024-01-01"},
        {"'{}'::integer[]", true, "{}"},
        {"'a'::\"Mood\"", true, "a"},
        {"nextval('items_id_seq'::regclass)", true, "nextval('items_id_seq'::regclass)"},
        {"now()", true, "now()"},
        {"'a'::text || 'b'::text", true, "'a'::text || 'b'::text"},
        {"('now'::text)::date", true, "('now'::text)::date"},
        {"42", true, "42"},
        {"'active'::text", false, "'active'::text"},
        {std::nullopt, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loaded.value_or("<absent>").toStdString());
        EXPECT_EQ(ColumnEditRules::shownDefault(c.loaded, c.quotedAsValues), c.shown);
    }
}

TEST(ColumnEditRulesTest, EndedEditsAskForAlterations)
{
    // This column has a default, a check and a foreign key, so clearing any of those cells asks
    // for a drop; the bare column below has none of them, so clearing its default asks for nothing
    // unless a change is pending.
    const ColumnInfo plain = column("status", "text", "'active'::text", "length(status) < 20", "users(id)");
    const ColumnInfo bare = column("note", "text");
    const QList<ColumnAlteration> renamed = {ColumnAlteration::rename("state")};
    const QList<ColumnAlteration> newDefault = {ColumnAlteration::setDefault(EditValue::string("idle"))};
    const QList<ColumnAlteration> checkSet = {ColumnAlteration::setCheck("true")};
    const QList<ColumnAlteration> noDefault = {ColumnAlteration::dropDefault()};
    struct Case {
        const char* what;
        Field field;
        QString text;
        ColumnInfo column;
        QList<ColumnAlteration> pending;
        // Absent means that the edit sends nothing.
        std::optional<ColumnAlteration> expected;
    };
    // With a rename to "state" pending, typing "state" matches the cell and sends nothing, while
    // "status" differs and sends a rename to the loaded name. A default goes further: the cell
    // shows active, but typing that over a pending change sends the loaded text 'active'::text,
    // not the bare word.
    const QList<Case> cases = {
        {"rename", Field::name, "state", plain, {}, ColumnAlteration::rename("state")},
        {"name left as shown", Field::name, "status", plain, {}, std::nullopt},
        {"empty name is never sent", Field::name, "", plain, {}, std::nullopt},
        {"names are not trimmed", Field::name, " status", plain, {}, ColumnAlteration::rename(" status")},
        {"pending rename left as shown", Field::name, "state", plain, renamed, std::nullopt},
        {"loaded name typed back takes the rename back", Field::name, "status", plain, renamed,
         ColumnAlteration::rename("status")},
        {"default as a text", Field::defaultValue, "0", plain, {}, ColumnAlteration::setDefault(EditValue::string("0"))},
        {"default shown as its value is unchanged", Field::defaultValue, "active", plain, {}, std::nullopt},
        {"cleared default", Field::defaultValue, "", plain, {}, ColumnAlteration::dropDefault()},
        {"cleared absent default", Field::defaultValue, "", bare, {}, std::nullopt},
        {"loaded default typed back over a change restores the loaded one", Field::defaultValue, "active", plain,
         newDefault, ColumnAlteration::setDefault(EditValue::string("'active'::text"))},
        {"loaded default typed back over a drop", Field::defaultValue, "active", plain, noDefault,
         ColumnAlteration::setDefault(EditValue::string("'active'::text"))},
        {"cleared over a change on a column without default", Field::defaultValue, "", bare, newDefault,
         ColumnAlteration::dropDefault()},
        {"check", Field::check, "status <> ''", plain, {}, ColumnAlteration::setCheck("status <> ''")},
        {"cleared check", Field::check, "", plain, {}, ColumnAlteration::dropCheck()},
        {"check typed back over a change", Field::check, "", bare, checkSet, ColumnAlteration::dropCheck()},
        {"foreign key", Field::foreignKey, "teams(id)", plain, {}, ColumnAlteration::setForeignKey("teams(id)")},
        {"cleared foreign key", Field::foreignKey, "", plain, {}, ColumnAlteration::dropForeignKey()},
        {"foreign key left as shown", Field::foreignKey, "users(id)", plain, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The final true shows quoted literals as values; without it "active" would differ from
        // the shown 'active'::text and count as a change.
        EXPECT_EQ(ColumnEditRules::alterationForText(c.field, c.text, c.column, c.pending, true), c.expected);
    }
}

TEST(ColumnEditRulesTest, TypesAreTrimmedLoweredAndComparedWithTheShownType)
{
    // Type names are trimmed and lower-cased before the comparison, so "TEXT" equals the loaded
    // text and "Integer" equals the pending integer. A blank entry sends nothing, since it names
    // no type.
    const ColumnInfo text = column("note", "text");
    const QList<ColumnAlteration> toInteger = {ColumnAlteration::setType("integer")};
    EXPECT_EQ(ColumnEditRules::alterationForType("  Int4 ", text, {}), ColumnAlteration::setType("int4"));
    EXPECT_EQ(ColumnEditRules::alterationForType("TEXT", text, {}), std::nullopt);
    EXPECT_EQ(ColumnEditRules::alterationForType("   ", text, {}), std::nullopt);
    EXPECT_EQ(ColumnEditRules::alterationForType("Integer", text, toInteger), std::nullopt);
    // The loaded type typed back is sent; the buffer takes the change back.
    EXPECT_EQ(ColumnEditRules::alterationForType("text", text, toInteger), ColumnAlteration::setType("text"));
    EXPECT_EQ(ColumnEditRules::enteredType(" VARCHAR(20) "), "varchar(20)");
    // An entry without a type name gives no value rather than an empty string.
    EXPECT_EQ(ColumnEditRules::enteredType(""), std::nullopt);
}

TEST(ColumnEditRulesTest, ShownValuesTakeThePendingOneFirst)
{
    const ColumnInfo info = column("status", "text", "'active'::text", "x > 0", "users(id)");
    // The list covers type, check, default and nullability but not name or foreign key, so those
    // two cells fall back to the loaded column.
    const QList<ColumnAlteration> pending = {ColumnAlteration::setType("varchar(10)"), ColumnAlteration::dropCheck(),
                                             ColumnAlteration::setDefault(EditValue::string("idle")),
                                             ColumnAlteration::setNullable(false)};
    EXPECT_EQ(ColumnEditRules::shownText(Field::type, info, pending, true), "varchar(10)");
    // A pending drop hides the loaded "x > 0" and leaves the cell empty; it still counts as
    // pending below.
    EXPECT_EQ(ColumnEditRules::shownText(Field::check, info, pending, true), "");
    EXPECT_EQ(ColumnEditRules::shownText(Field::defaultValue, info, pending, true), "idle");
    EXPECT_EQ(ColumnEditRules::shownText(Field::foreignKey, info, pending, true), "users(id)");
    EXPECT_EQ(ColumnEditRules::shownText(Field::name, info, pending, true), "status");
    EXPECT_FALSE(ColumnEditRules::shownNullable(info, pending));
    EXPECT_TRUE(ColumnEditRules::isPending(Field::check, pending));
    EXPECT_FALSE(ColumnEditRules::isPending(Field::foreignKey, pending));
}

}  // namespace
}  // namespace vorn
