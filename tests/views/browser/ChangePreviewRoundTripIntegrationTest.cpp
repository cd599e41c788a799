// The change preview's statements, run on a copy of a table, leave the copy
// with the same rows as the table tab's own commit leaves the table: on the
// real PostgreSQL and MariaDB test servers and on a SQLite file.
#include "views/browser/TableBrowserFixture.h"

#include "models/EditSqlText.h"
#include "services/KeychainService.h"
#include "views/browser/ChangePreviewSheet.h"
#include "views/grid/DataGridView.h"

#include "support/DatabaseTarget.h"
#include "support/RowTexts.h"
#include "support/TestEnvironment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vorn {
namespace {

using test::DatabaseTarget;

// One database and one table shape; `keyed` decides whether the id column is a primary key.
struct Scenario {
    DatabaseTarget target;
    bool keyed;
};

// The suffix keeps apart the two scenarios that share a database.
std::string scenarioName(const ::testing::TestParamInfo<Scenario>& info)
{
    return test::targetName({info.param.target, info.index}) + (info.param.keyed ? "Keyed" : "Keyless");
}

// Works over two connections. The admin connection creates, reads and drops the tables and runs
// the previewed statements on the copy, while the browser's session commits the same edits to the
// table.
class ChangePreviewRoundTripTest : public ::testing::TestWithParam<Scenario> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        test::ServerAddress address;
        const QString sqlitePath = m_folder.filePath(QStringLiteral("round-trip.db"));
        // Without a target the macro leaves SetUp() early, by a skip or, under CI, a failure.
        // TearDown() still runs then, so it tests each member before using it.
        const std::optional<Connection> target =
            test::targetConnection(GetParam().target, QStringLiteral("Round trip"), sqlitePath, &address);
        VORN_REQUIRE(target, "The test server");
        const Connection& connection = *target;
        if (GetParam().target != DatabaseTarget::sqlite) {
            VORN_REQUIRE(test::TestEnvironment::hasSecretService(), "The Secret Service");
            test::await(KeychainService::savePassword(address.password, connection.id));
            // Set only once the password is stored, so TearDown() deletes just what this test
            // saved.
            m_passwordId = connection.id;
        }
        m_admin = test::connectedAdmin(connection, address);
        // Ten hex digits of a fresh UUID keep runs on the same server apart; both tables share
        // them.
        const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
        m_table = QStringLiteral("preview_items_") + suffix;
        m_copy = QStringLiteral("preview_copy_") + suffix;
        for (const QString& table : {m_table, m_copy})
            createTable(table);

        m_browser = std::make_unique<test::TableBrowserFixture>(connection);
        m_browser->connect();
        ASSERT_TRUE(m_browser->session->isConnected());
    }

    void TearDown() override
    {
        if (m_browser) {
            // The view goes before the session it works on, and the session is disconnected before
            // the tables are dropped.
            m_browser->view.reset();
            test::await(m_browser->session->disconnect(false));
        }
        if (m_admin) {
            // SetUp() may have stopped before both tables existed, hence IF EXISTS.
            for (const QString& table : {m_table, m_copy})
                admin(QStringLiteral("DROP TABLE IF EXISTS ") + quoted(table));
            test::await(m_admin->disconnect());
        }
        if (m_passwordId)
            test::await(KeychainService::deletePassword(*m_passwordId));
    }

    void createTable(const QString& table)
    {
        // Without a key the second placeholder becomes empty. The default of 7 for qty reveals
        // whether an insert left that column out.
        const QString key = GetParam().keyed ? QStringLiteral(" PRIMARY KEY") : QString();
        admin(QStringLiteral("CREATE TABLE %1 (id INTEGER%2, name VARCHAR(40), qty INTEGER DEFAULT 7)")
                  .arg(quoted(table), key));
        admin(QStringLiteral("INSERT INTO %1 (id, name, qty) VALUES (1, 'one', 5), (2, NULL, 6), (3, 'three', NULL), "
                             "(4, 'four', 4)")
                  .arg(quoted(table)));
    }

    // Identifier quoting depends on the database, so this needs m_admin, and SetUp() connects it
    // before creating the tables.
    QString quoted(const QString& name) const { return EditSqlText(m_admin->dialect()).identifier(name); }
    QueryResult admin(const QString& sql) { return test::await(m_admin->executeQuery(sql)); }

    QStringList rows(const QString& table)
    {
        // Sorted by id, because a table without an order clause may return its rows in any order.
        return test::rowTexts(admin(QStringLiteral("SELECT id, name, qty FROM %1 ORDER BY id").arg(quoted(table))));
    }

    QTemporaryDir m_folder;
    std::shared_ptr<DatabaseDriver> m_admin;
    std::optional<QUuid> m_passwordId;
    QString m_table;
    QString m_copy;
    std::unique_ptr<test::TableBrowserFixture> m_browser;
};

TEST_P(ChangePreviewRoundTripTest, ThePreviewDoesToACopyWhatTheCommitDoesToTheTable)
{
    TableBrowserView& view = m_browser->open(m_table);
    ASSERT_TRUE(view.binding().queryResult());
    // The tab's count still reads the file: SQLite would refuse the copy's writes.
    ASSERT_TRUE(m_browser->waitForCount());
    DataGridModel& model = *view.grid()->gridModel();
    // Cells are {row, column} from 0, so this is the name of id 2. The apostrophe makes the
    // statement depend on correct escaping.
    model.editCell({1, 1}, QStringLiteral("it's two"));
    // The text NULL in the qty cell of id 1 has to arrive as an SQL NULL, not as a string.
    model.editCell({0, 2}, QStringLiteral("NULL"));
    model.deleteRows({2});
    // Only id and name are filled in below; qty stays untouched so that the column default
    // applies.
    const int newRow = *model.createNewRow();
    model.editCell({newRow, 0}, QStringLiteral("9"));
    model.editCell({newRow, 1}, QStringLiteral("nine"));

    // Takes the pending edits before they are committed, but names the copy as the table to
    // change.
    const ChangePreviewSheet preview(*m_browser->session, m_copy, view.editState().editBuffer(),
                                     view.editState().deletedRows(), view.editState().newRows(),
                                     *view.binding().queryResult(), AppSettings::shared());
    const QStringList statements = preview.sqlStatements();
    // Two updated rows, one deleted row and one new row make four statements.
    ASSERT_EQ(statements.size(), 4);
    for (QString statement : statements)
        admin(statement.chopped(1));

    // The spy must exist before the commit starts. The signal may already have arrived when
    // commitChanges() returns, and wait() would then run into its 10 seconds, so the count is
    // checked first.
    QSignalSpy finished(&view, &TableBrowserView::commitFinished);
    view.commitChanges();
    ASSERT_TRUE(finished.size() == 1 || finished.wait(10000));
    ASSERT_FALSE(view.commitError()) << view.commitError()->toStdString();

    // Id 1 lost its qty, id 2 has the new name, id 3 is gone, id 4 is unchanged, and id 9 got the
    // default 7. Comparing both tables with fixed rows also catches a mistake that the preview and
    // the commit share.
    const QStringList expected{"1|one|<NULL>", "2|it's two|6", "4|four|4", "9|nine|7"};
    EXPECT_EQ(rows(m_table), expected);
    EXPECT_EQ(rows(m_copy), expected);
}

// Each database runs with and without a primary key, since a row without one cannot be addressed
// by a key value.
INSTANTIATE_TEST_SUITE_P(Databases, ChangePreviewRoundTripTest,
                         ::testing::Values(Scenario{DatabaseTarget::postgres, true},
                                           Scenario{DatabaseTarget::postgres, false},
                                           Scenario{DatabaseTarget::mariadb, true},
                                           Scenario{DatabaseTarget::mariadb, false},
                                           Scenario{DatabaseTarget::sqlite, true},
                                           Scenario{DatabaseTarget::sqlite, false}),
                         scenarioName);

}  // namespace
}  // namespace vorn
