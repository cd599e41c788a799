// The change preview's statements from a session connected to the real
// PostgreSQL test server, whose dialect names the session's schema.
#include "views/browser/ChangePreviewSheet.h"

#include "views/browser/PreviewPageFixture.h"
#include "models/AppSettings.h"
#include "services/DatabaseSession.h"
#include "services/KeychainService.h"

#include "support/AwaitTask.h"
#include "support/TemporaryPreferences.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <memory>

namespace vorn {
namespace {

using test::PreviewEdits;

// Each test gets its own connected session and its own keychain entry, and TearDown gives both up
// again.
class ChangePreviewSheetIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto server = test::TestEnvironment::postgres(true);
        VORN_REQUIRE(server, "The PostgreSQL test server");
        VORN_REQUIRE(test::TestEnvironment::hasSecretService(), "The Secret Service");
        Connection connection;
        connection.id = QUuid::createUuid();
        connection.name = QStringLiteral("Preview");
        connection.type = DatabaseType::postgres;
        connection.host = server->host;
        connection.port = server->port;
        connection.database = server->database;
        connection.username = server->user;
        connection.sslMode = SSLMode::disable;
        connection.createdAt = QDateTime::currentDateTimeUtc();
        // The Connection carries no password. It is stored under the connection's id, and this has
        // to happen before connect(), which is handed no password either.
        test::await(KeychainService::savePassword(server->password, connection.id));
        // Set only once the password is saved, so TearDown does not try to delete an entry that
        // was never made.
        m_passwordId = connection.id;
        session = std::make_unique<DatabaseSession>(connection);
        test::await(session->connect());
        ASSERT_TRUE(session->isConnected()) << session->errorMessage().value_or(QString()).toStdString();
        // The expected statements spell out "public", so a different schema ends the test here
        // instead of showing up as a puzzling text difference later.
        ASSERT_EQ(session->currentSchema(), QStringLiteral("public"));
    }

    // GoogleTest runs this after a fatal failure in SetUp too, so the session or the id may still
    // be unset.
    void TearDown() override
    {
        if (session)
            test::await(session->disconnect(false));
        if (m_passwordId)
            test::await(KeychainService::deletePassword(*m_passwordId));
    }

    test::TemporaryPreferences preferences;
    std::unique_ptr<DatabaseSession> session;
    std::optional<QUuid> m_passwordId;
};

TEST_F(ChangePreviewSheetIntegrationTest, StatementsNameTheSessionSchema)
{
    struct Case {
        const char* name;
        bool keyed;
        PreviewEdits edits;
        QStringList statements;
    };
    // Rows and columns count from 0, so deleted row 1 is the item with id 2. In the second case
    // row 3 lies just past the page's three rows and is the new one: its edit becomes the INSERT.
    // The UPDATE for row 1 searches for the loaded values, name NULL and qty 6, and not for the
    // new text, whose single quote is doubled in the SET.
    const QList<Case> cases{
        {"by primary key",
         true,
         {{{{0, 1}, "uno"}}, {1}, {}},
         {"DELETE FROM \"public\".\"items\"\nWHERE \"id\" = '2';",
          "UPDATE \"public\".\"items\"\nSET \"name\" = 'uno'\nWHERE \"id\" = '1';"}},
        {"without a key, NULL cells as IS NULL",
         false,
         {{{{1, 1}, "it's"}, {{3, 1}, "new"}}, {2}, {{3, test::untouchedRow()}}},
         {"INSERT INTO \"public\".\"items\" (\"name\")\nVALUES ('new');",
          "DELETE FROM \"public\".\"items\"\nWHERE \"id\" = '3' AND \"name\" = 'three' AND \"qty\" IS NULL;",
          "UPDATE \"public\".\"items\"\nSET \"name\" = 'it''s'\n"
          "WHERE \"id\" = '2' AND \"name\" IS NULL AND \"qty\" = '6';"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChangePreviewSheet sheet(*session, QStringLiteral("items"), c.edits.editBuffer, c.edits.deletedRows,
                                       c.edits.newRows, test::previewPage(c.keyed), AppSettings::shared());
        EXPECT_EQ(sheet.sqlStatements(), c.statements);
    }
}

}  // namespace
}  // namespace vorn
