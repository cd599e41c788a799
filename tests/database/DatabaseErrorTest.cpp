/*
 * Checks the text and classification that database errors present to users. Tables of cases build
 * errors through their factory functions and compare description(), what() and
 * databaseErrorMessage() with exact strings, so a change of a single space fails.
 * databaseErrorMessage() is exercised both with error objects and with exception pointers, and
 * both routes must give the same text. The last test covers kind(), code() and errorCase(), which
 * let callers tell failures apart without parsing the message.
 */
#include "database/DatabaseError.h"
#include "database/DatabaseErrorMessage.h"
#include "database/EditValidationError.h"
#include "database/MySQLError.h"
#include "database/PostgresError.h"
#include "support/TestEnvironment.h"

#include <stdexcept>

using namespace vorn;

// The payload is neither trimmed nor escaped: the leading spaces and trailing newline of the
// syntax error survive, and an empty payload leaves the bare prefix with its trailing space.
// Several validation errors are joined with "; ", while an empty list still yields the prefix.
TEST(DatabaseErrorTest, DescriptionsPutTheirPrefixBeforeThePayloadUnchanged)
{
    struct Case {
        DatabaseError error;
        QString expected;
    };
    const QList<Case> cases = {
        {DatabaseError::connectionFailed(QStringLiteral("timeout")), QStringLiteral("Connection failed: timeout")},
        {DatabaseError::queryFailed(QStringLiteral("  syntax error\n")), QStringLiteral("Query failed:   syntax error\n")},
        {DatabaseError::queryFailed(QString()), QStringLiteral("Query failed: ")},
        {DatabaseError::unsupportedOperation(QStringLiteral("<drop>")), QStringLiteral("Unsupported operation: <drop>")},
        {DatabaseError::notConnected(), QStringLiteral("Not connected to database")},
        {DatabaseError::validationFailed({}), QStringLiteral("Validation failed: ")},
        {DatabaseError::validationFailed({EditValidationError::emptyEdit(),
                                          EditValidationError::missingPrimaryKey(QStringLiteral("t"))}),
         QStringLiteral("Validation failed: Edit contains no changes; "
                        "Table 't' has no primary key - cannot identify rows for update/delete")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.description(), c.expected);
        EXPECT_EQ(databaseErrorMessage(c.error), c.expected);
        // what() returns bytes, so it is decoded as UTF-8 before the comparison; generic handlers
        // that catch std::exception thus get the same text as description().
        EXPECT_EQ(QString::fromUtf8(c.error.what()), c.expected);
    }
}

// The feature flag passed to unsupportedOperation does not show in the text; only the operation's
// name does. An empty conflict list is accepted and leaves the prefix alone.
TEST(DatabaseErrorTest, ValidationErrorTexts)
{
    struct Case {
        EditValidationError error;
        QString expected;
    };
    const QList<Case> cases = {
        {EditValidationError::unsupportedOperation(QStringLiteral("Rename column"), DatabaseFeatures::alterTable),
         QStringLiteral("Unsupported operation: Rename column")},
        {EditValidationError::missingPrimaryKey(QStringLiteral("orders")),
         QStringLiteral("Table 'orders' has no primary key - cannot identify rows for update/delete")},
        {EditValidationError::conflictingEdits({QStringLiteral("a"), QStringLiteral("b")}),
         QStringLiteral("Conflicting edits: a, b")},
        {EditValidationError::conflictingEdits({}), QStringLiteral("Conflicting edits: ")},
        {EditValidationError::invalidValue(QStringLiteral("price"), QStringLiteral("abc"), QStringLiteral("not a number")),
         QStringLiteral("Invalid value 'abc' for column 'price': not a number")},
        {EditValidationError::emptyEdit(), QStringLiteral("Edit contains no changes")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.error.description(), c.expected);
}

// Optional fields are appended in the fixed order detail, hint, position, each after a blank line,
// and an absent one leaves no gap. The fifth field, the code, stays out of the text, as "42P01" in
// the first case shows.
TEST(DatabaseErrorTest, PostgresServerErrorShowsEachFieldTheServerSent)
{
    using Fields = PostgresError::ServerFields;
    struct Case {
        const char* name;
        Fields fields;
        QString expected;
    };
    // Wraps the text in an engaged optional, so text("") means a field sent empty, while {} means
    // one not sent. The first still prints its "Detail: " label; the second prints nothing.
    const auto text = [](const char* s) { return std::optional<QString>(QString::fromUtf8(s)); };
    const QList<Case> cases = {
        {"message only", Fields{text("relation \"x\" does not exist"), {}, {}, {}, QStringLiteral("42P01")},
         QStringLiteral("relation \"x\" does not exist")},
        {"every field",
         Fields{text("duplicate key"), text("Key (id)=(1) exists."), text("Use another id."), text("15"),
                QStringLiteral("23505")},
         QStringLiteral("duplicate key\n\nDetail: Key (id)=(1) exists.\n\nHint: Use another id.\n\nPosition: 15")},
        {"hint without detail", Fields{text("bad"), {}, text("try again"), {}, {}},
         QStringLiteral("bad\n\nHint: try again")},
        {"position only", Fields{text("syntax error at or near \"FORM\""), {}, {}, text("10"), {}},
         QStringLiteral("syntax error at or near \"FORM\"\n\nPosition: 10")},
        {"empty detail is still sent", Fields{text("m"), text(""), {}, {}, {}}, QStringLiteral("m\n\nDetail: ")},
        {"no message field", Fields{{}, text("d"), {}, {}, {}},
         QStringLiteral("Unknown PostgreSQL error\n\nDetail: d")},
    };
    for (const Case& c : cases) {
        const PostgresError error = PostgresError::serverError(c.fields);
        EXPECT_TRUE(error.isServerError()) << c.name;
        EXPECT_EQ(databaseErrorMessage(error), c.expected) << c.name;
        // Through the exception pointer the views hold, too.
        EXPECT_EQ(databaseErrorMessage(std::make_exception_ptr(error)), c.expected) << c.name;
    }
}

// Errors other than PostgreSQL server errors fall back to what they say of themselves. A client
// error gets no prefix, whereas a MySQL error is prefixed with "MySQL error: ".
TEST(DatabaseErrorTest, OtherErrorsShowTheirOwnDescription)
{
    const PostgresError client = PostgresError::clientError(QStringLiteral("connection closed"));
    EXPECT_FALSE(client.isServerError());
    EXPECT_EQ(databaseErrorMessage(client), QStringLiteral("connection closed"));

    const MySQLError mysql(QStringLiteral("Table 'vorn.x' doesn't exist"), ErrorKind::server, QStringLiteral("1146"));
    EXPECT_EQ(databaseErrorMessage(mysql), QStringLiteral("MySQL error: Table 'vorn.x' doesn't exist"));
    EXPECT_EQ(databaseErrorMessage(std::make_exception_ptr(mysql)),
              QStringLiteral("MySQL error: Table 'vorn.x' doesn't exist"));
    // The server code is kept apart from the message, so callers can read it although the
    // displayed text omits it.
    EXPECT_EQ(mysql.code(), QStringLiteral("1146"));

    EXPECT_EQ(databaseErrorMessage(DatabaseError::queryFailed(QStringLiteral("no such table: x"))),
              QStringLiteral("Query failed: no such table: x"));
    EXPECT_EQ(databaseErrorMessage(std::runtime_error("stl failure")), QStringLiteral("stl failure"));
    // An int can be thrown but does not derive from std::exception, so there is no what() to read
    // and the generic text is used.
    EXPECT_EQ(databaseErrorMessage(std::make_exception_ptr(42)), QStringLiteral("Unknown error"));
}

// Both connectionFailed and notConnected report a connection kind. queryFailed is unspecified
// unless the caller passes a kind, and passing one changes neither its case nor its code.
TEST(DatabaseErrorTest, KindsTellConnectionFailuresApart)
{
    EXPECT_EQ(DatabaseError::connectionFailed(QStringLiteral("x")).kind(), ErrorKind::connection);
    EXPECT_EQ(DatabaseError::notConnected().kind(), ErrorKind::connection);
    EXPECT_EQ(DatabaseError::queryFailed(QStringLiteral("x")).kind(), ErrorKind::unspecified);
    const DatabaseError server = DatabaseError::queryFailed(QStringLiteral("x"), ErrorKind::server, QStringLiteral("23505"));
    EXPECT_EQ(server.kind(), ErrorKind::server);
    EXPECT_EQ(server.code(), QStringLiteral("23505"));
    EXPECT_EQ(server.errorCase(), DatabaseError::Case::queryFailed);
    // The code remains readable even when the server sent no message field.
    EXPECT_EQ(PostgresError::serverError({{}, {}, {}, {}, QStringLiteral("57P01")}).code(), QStringLiteral("57P01"));
}
