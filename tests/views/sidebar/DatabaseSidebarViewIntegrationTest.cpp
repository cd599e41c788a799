// The sidebar of a database window against the test PostgreSQL and MariaDB
// servers: the breadcrumb menu, schema and database switches, and the
// schema the sidebar's edits carry.
#include "database/DatabaseDriverFactory.h"
#include "models/AppSettings.h"
#include "models/EditBuffer.h"
#include "services/ConnectionManager.h"
#include "services/DatabaseSession.h"
#include "services/KeychainService.h"
#include "views/sidebar/DatabaseBreadcrumb.h"
#include "views/sidebar/DatabaseSidebarView.h"
#include "views/window/MainDatabaseView.h"
#include "views/sidebar/SidebarTableList.h"
#include "views/sidebar/SidebarTableModel.h"
#include "views/tabs/TabModel.h"

#include "support/AwaitTask.h"
#include "support/TemporaryPreferences.h"
#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

namespace vorn {
namespace {

using test::await;

// One entry of the breadcrumb menu: a section header or a name, checked
// when it is the current one.
struct MenuEntry {
    QString text;
    bool isSection = false;
    bool isChecked = false;
};

// A derived SetUp() calls start() first and then fills its databases with createDatabase() and
// runIn(); the test body calls openWindow() and works through the breadcrumb and table helpers.
// The admin connection is separate from the window's session, so it can still drop the databases
// when the window is gone.
class SidebarServerTest : public ::testing::Test {
protected:
    enum class Server { postgres,
                        mariadb };

    // GoogleTest runs this even when SetUp() failed or skipped, so each step copes with a member
    // that was never set. Without start() m_admin is null, but then createDatabase() has not run
    // either and the cleanup list is empty.
    void TearDown() override
    {
        // The window goes before its session disconnects, so no view reacts to the closing
        // connection. The databases are dropped later still, when the session has let go of them.
        view.reset();
        if (session)
            await(session->disconnect(false));
        if (m_passwordId)
            await(KeychainService::deletePassword(*m_passwordId));
        for (const QString& statement : m_cleanup)
            await(m_admin->executeQuery(statement));
        if (m_admin)
            await(m_admin->disconnect());
    }

    // Returns false, with m_admin still null, when the server has no address or the Secret Service
    // is absent. The caller must then stop before createDatabase(), which uses m_admin unchecked.
    // The Secret Service is needed because openWindow() stores the password through
    // KeychainService.
    bool start(Server server)
    {
        m_server = server;
        const std::optional<test::ServerAddress> address =
            isPostgres() ? test::TestEnvironment::postgres(true) : test::TestEnvironment::mariadb(true);
        if (!address || !test::TestEnvironment::hasSecretService())
            return false;
        m_address = *address;
        m_admin = openDriver(m_address.database);
        return true;
    }

    bool isPostgres() const { return m_server == Server::postgres; }

    std::shared_ptr<DatabaseDriver> openDriver(const QString& database) const
    {
        std::shared_ptr<DatabaseDriver> driver =
            DatabaseDriverFactory::createDriver(isPostgres() ? DatabaseType::postgres : DatabaseType::mariadb);
        await(driver->connect(m_address.host, m_address.port, database, m_address.user, m_address.password,
                              std::nullopt, SSLMode::disable));
        return driver;
    }

    // Every test case runs in its own process beside the others: names are unique.
    static QString uniqueName(const QString& stem)
    {
        // Id128 prints the UUID as 32 hex digits without braces or dashes. Twelve of them keep
        // names short: "first" becomes 18 characters, and "sales" with "_rows" added comes to 23,
        // well under PostgreSQL's limit of 63 bytes for an identifier.
        return stem + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128).left(12);
    }

    // PostgreSQL quotes identifiers with double quotes, MariaDB with backticks. A quote character
    // inside the name is not doubled, so names must not contain one; those built from uniqueName()
    // and the stems used here have none.
    QString quoted(const QString& name) const
    {
        const QChar quote = isPostgres() ? QLatin1Char('"') : QLatin1Char('`');
        return quote + name + quote;
    }

    QString createDatabase(const QString& stem)
    {
        const QString name = uniqueName(stem);
        await(m_admin->executeQuery(QStringLiteral("CREATE DATABASE ") + quoted(name)));
        // FORCE makes PostgreSQL end connections still open to the database, which would otherwise
        // block the drop; MariaDB needs no such clause. IF EXISTS keeps the cleanup from failing
        // when the database is already gone.
        m_cleanup.append(isPostgres() ? QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoted(name))
                                      : QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(name)));
        return name;
    }

    // Runs the statements in that database.
    void runIn(const QString& database, const QStringList& statements) const
    {
        // A PostgreSQL connection is tied to one database, so the admin connection can't be
        // switched over and a second one is opened. The statements run one after another, which
        // lets a table follow the schema it belongs to.
        const std::shared_ptr<DatabaseDriver> driver = openDriver(database);
        for (const QString& statement : statements)
            await(driver->executeQuery(statement));
        await(driver->disconnect());
    }

    // A database window on that database, shown, with its catalogue loaded.
    void openWindow(const QString& database)
    {
        Connection connection;
        connection.id = QUuid::createUuid();
        connection.name = QStringLiteral("Test server");
        connection.type = isPostgres() ? DatabaseType::postgres : DatabaseType::mariadb;
        connection.host = m_address.host;
        connection.port = m_address.port;
        connection.database = database;
        connection.username = m_address.user;
        connection.sslMode = SSLMode::disable;
        connection.pageSize = 100;
        // No password is set on the Connection. It is stored under the connection's id before the
        // session is built, and TearDown() deletes it by the same id.
        await(KeychainService::savePassword(m_address.password, connection.id));
        m_passwordId = connection.id;
        session = std::make_shared<DatabaseSession>(connection);
        view = std::make_unique<MainDatabaseView>(session, manager, AppSettings::shared(), std::function<void()>());
        view->resize(1000, 600);
        view->show();
        // A fatal assertion in a helper leaves just the helper: after a timeout the test body
        // still runs on, with the failure recorded.
        ASSERT_TRUE(waitUntilLoaded());
    }

    bool waitUntilLoaded() const
    {
        return QTest::qWaitFor([&] { return session->isConnected() && !session->isLoading(); }, 15000);
    }

    DatabaseSidebarView& sidebar() const { return view->sidebar(); }
    DatabaseBreadcrumb& breadcrumb() const { return sidebar().breadcrumb(); }

    QList<MenuEntry> breadcrumbMenu() const
    {
        breadcrumb().openMenu();
        QList<MenuEntry> entries;
        // A QMenu section is a separator action with a text, which is how headers are told from
        // names. The current entry is recognised by its icon, not by QAction::isChecked().
        for (const QAction* action : breadcrumb().menu()->actions())
            entries.append({action->text(), action->isSeparator(), !action->icon().isNull()});
        breadcrumb().menu()->close();
        return entries;
    }

    // The names of one section, and the checked ones among them.
    static std::pair<QStringList, QStringList> section(const QList<MenuEntry>& entries, const QString& header)
    {
        // A header turns inSection on or off, so names are taken from the matching header up to
        // the next one. For Database, a, b (checked), Schema, public, asking for "Database" gives
        // {a, b} and {b}. An unknown header gives two empty lists.
        QStringList names;
        QStringList checked;
        bool inSection = false;
        for (const MenuEntry& entry : entries) {
            if (entry.isSection) {
                inSection = entry.text == header;
                continue;
            }
            if (!inSection)
                continue;
            names << entry.text;
            if (entry.isChecked)
                checked << entry.text;
        }
        return {names, checked};
    }

    static QStringList sectionHeaders(const QList<MenuEntry>& entries)
    {
        QStringList headers;
        for (const MenuEntry& entry : entries) {
            if (entry.isSection)
                headers << entry.text;
        }
        return headers;
    }

    // Goes by the text alone, and the first match wins: with Database listed before Schema, a
    // schema named like a database could not be reached. uniqueName() keeps the two apart.
    void pickFromBreadcrumb(const QString& name) const
    {
        breadcrumb().openMenu();
        for (QAction* action : breadcrumb().menu()->actions()) {
            if (!action->isSeparator() && action->text() == name) {
                action->trigger();
                breadcrumb().menu()->close();
                return;
            }
        }
        ADD_FAILURE() << "no menu entry " << name.toStdString();
    }

    // Searches the window's descendants at any depth. Visibility is checked because a dismissed
    // box can live on as a child and still carry the title.
    QMessageBox* visibleAlert(const QString& title) const
    {
        for (QMessageBox* box : view->findChildren<QMessageBox*>()) {
            if (box->isVisible() && box->windowTitle() == title)
                return box;
        }
        return nullptr;
    }

    QMessageBox* waitForAlert(const QString& title) const
    {
        QMessageBox* found = nullptr;
        return QTest::qWaitFor([&] { return (found = visibleAlert(title)) != nullptr; }, 5000) ? found : nullptr;
    }

    static void press(QMessageBox& alert, const QString& buttonText)
    {
        for (QAbstractButton* button : alert.buttons()) {
            if (button->text() == buttonText)
                return button->click();
        }
        ADD_FAILURE() << "no button " << buttonText.toStdString();
    }

    // Chooses the item of the table's context menu.
    void chooseForTable(const QString& table, const QString& item) const
    {
        // The event goes straight to the viewport, whose coordinates visualRect() uses.
        // sendEvent() returns after the event was handled, so the menu has to exist right away,
        // without waiting. A table that isn't listed stops the helper at the row check.
        SidebarTableList& list = sidebar().tableList();
        const int row = sidebar().tableModel().rowOf(table);
        ASSERT_GE(row, 0) << table.toStdString();
        const QPoint position = list.visualRect(sidebar().tableModel().index(row)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, position, list.viewport()->mapToGlobal(position));
        QApplication::sendEvent(list.viewport(), &event);
        QMenu* menu = list.contextMenu();
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            if (action->text() == item) {
                action->trigger();
                menu->close();
                return;
            }
        }
        ADD_FAILURE() << "no menu item " << item.toStdString();
    }

    // The order matters for destruction, which runs backwards: the view goes before the session
    // and the manager it was given, and the preferences outlast them.
    test::TemporaryPreferences preferences;
    ConnectionManager manager;
    std::shared_ptr<DatabaseSession> session;
    std::unique_ptr<MainDatabaseView> view;

private:
    Server m_server = Server::postgres;
    test::ServerAddress m_address;
    std::shared_ptr<DatabaseDriver> m_admin;
    std::optional<QUuid> m_passwordId;
    QStringList m_cleanup;
};

// Two databases, each with two schemas of its own and a table in each.
class PostgresSidebarTest : public SidebarServerTest {
protected:
    // The tables public.first_home and public.second_home differ by database, so a table list
    // shows at once which database it was read from. The table in each further schema is named
    // after that schema, which does the same for a schema switch.
    void SetUp() override
    {
        const bool available = start(Server::postgres);
        VORN_REQUIRE(available, "The test PostgreSQL server and the Secret Service");
        for (const QString& stem : {QStringLiteral("first"), QStringLiteral("second")}) {
            Catalogue catalogue;
            catalogue.database = createDatabase(stem);
            catalogue.schemas = {uniqueName(QStringLiteral("sales")), uniqueName(QStringLiteral("stock"))};
            QStringList statements{QStringLiteral("CREATE TABLE public.%1_home (id INTEGER)").arg(stem)};
            for (const QString& schema : catalogue.schemas) {
                statements << QStringLiteral("CREATE SCHEMA ") + quoted(schema)
                           << QStringLiteral("CREATE TABLE %1.%2 (id INTEGER)").arg(quoted(schema), quoted(schema + "_rows"));
            }
            runIn(catalogue.database, statements);
            catalogues << catalogue;
        }
    }

    struct Catalogue {
        QString database;
        QStringList schemas;
    };
    QList<Catalogue> catalogues;
};

// Schemas belong to one database in PostgreSQL, so the second database's schemas must be absent
// from the menu while the second database itself is listed.
TEST_F(PostgresSidebarTest, TheBreadcrumbNamesDatabaseAndSchemaAndChecksTheCurrentEntries)
{
    openWindow(catalogues.at(0).database);
    EXPECT_TRUE(breadcrumb().isVisible());
    EXPECT_TRUE(sidebar().divider().isVisible());
    EXPECT_EQ(breadcrumb().databaseText(), catalogues.at(0).database);
    EXPECT_EQ(breadcrumb().schemaText(), QStringLiteral("public"));
    EXPECT_TRUE(breadcrumb().showsDatabaseIcon());
    EXPECT_TRUE(breadcrumb().showsSeparator());
    EXPECT_FALSE(breadcrumb().showsSchemaIcon());

    const QList<MenuEntry> menu = breadcrumbMenu();
    EXPECT_EQ(sectionHeaders(menu), (QStringList{"Database", "Schema"}));
    const auto [databases, checkedDatabases] = section(menu, QStringLiteral("Database"));
    // Compared with the session's list instead of a fixed one, because other test processes create
    // databases on the same server at the same time.
    EXPECT_EQ(databases, session->databases());
    EXPECT_TRUE(databases.contains(catalogues.at(1).database));
    EXPECT_EQ(checkedDatabases, QStringList{catalogues.at(0).database});
    const auto [schemas, checkedSchemas] = section(menu, QStringLiteral("Schema"));
    EXPECT_EQ(schemas, session->schemas());
    for (const QString& schema : catalogues.at(0).schemas)
        EXPECT_TRUE(schemas.contains(schema)) << schema.toStdString();
    EXPECT_FALSE(schemas.contains(catalogues.at(1).schemas.at(0)));
    EXPECT_EQ(checkedSchemas, QStringList{"public"});
}

TEST_F(PostgresSidebarTest, ASchemaSwitchWithTabsOpenAsksAndConfirmingClosesThem)
{
    openWindow(catalogues.at(0).database);
    const QString sales = catalogues.at(0).schemas.at(0);
    view->tabModel().openTablePermanently(QStringLiteral("first_home"));
    view->tabModel().createNewQueryTab();

    pickFromBreadcrumb(sales);
    QMessageBox* alert = waitForAlert(QStringLiteral("Close All Tabs?"));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    EXPECT_EQ(alert->informativeText(),
              QStringLiteral("Switching to schema '%1' will close all open tabs. Do you want to continue?").arg(sales));
    EXPECT_EQ(session->currentSchema(), QStringLiteral("public"));

    press(*alert, QStringLiteral("Close All Tabs"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->tabModel().openTabs().isEmpty(); }, 5000));
    ASSERT_TRUE(waitUntilLoaded());
    EXPECT_FALSE(view->tabModel().selectedTab());
    // A state is looked up by table name alone, so one left over could be applied to a table of
    // the same name in the new schema.
    EXPECT_TRUE(view->tabModel().tableStates().isEmpty());
    EXPECT_EQ(session->currentSchema(), sales);
    EXPECT_EQ(sidebar().tableModel().tables(), QStringList{sales + "_rows"});
    EXPECT_EQ(breadcrumb().schemaText(), sales);
    EXPECT_EQ(section(breadcrumbMenu(), QStringLiteral("Schema")).second, QStringList{sales});

    // The sidebar's edits name the schema they were made in.
    chooseForTable(sales + "_rows", QStringLiteral("Truncate Table"));
    // The drop replaces the truncate queued before it for the same table, which is why one edit is
    // left below.
    chooseForTable(sales + "_rows", QStringLiteral("Drop Table"));
    const QList<DatabaseEditPtr>& edits = view->editBuffer().pendingEdits();
    ASSERT_EQ(edits.size(), 1);
    ASSERT_NE(edits.at(0)->as<DropTableEdit>(), nullptr);
    EXPECT_EQ(edits.at(0)->table, sales + "_rows");
    EXPECT_EQ(edits.at(0)->schema, sales);
}

TEST_F(PostgresSidebarTest, ADatabaseSwitchReconnectsAndKeepsTheLists)
{
    openWindow(catalogues.at(0).database);
    const QString second = catalogues.at(1).database;
    // Holding on to the old driver stops its memory from being reused, so the pointer comparison
    // below cannot match by chance.
    const std::shared_ptr<DatabaseDriver> firstDriver = session->databaseDriver();
    bool listsGone = false;
    // Sampled at each loading change, as the state in between is over when the wait below returns;
    // once true, the flag stays true. The view as context object cuts the connection when
    // TearDown() resets it, before the disconnect can emit into a lambda whose locals are gone.
    QObject::connect(session.get(), &DatabaseSession::isLoadingChanged, view.get(), [&] {
        listsGone = listsGone || !breadcrumb().isVisible() || session->databases().isEmpty();
    });

    // No tab is open and nothing is pending: the switch needs no answer.
    pickFromBreadcrumb(second);
    EXPECT_EQ(visibleAlert(QStringLiteral("Close All Tabs?")), nullptr);
    // The name has to be part of the condition: right after the pick the old connection may still
    // be connected and idle, which would end the wait too early.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return session->connection().database == second && session->isConnected() && !session->isLoading(); },
        15000));
    EXPECT_FALSE(listsGone) << "the database and schema lists stay while the switch reconnects";
    EXPECT_NE(session->databaseDriver(), firstDriver);
    EXPECT_EQ(sidebar().tableModel().tables(), QStringList{"second_home"});
    EXPECT_EQ(breadcrumb().databaseText(), second);
    const QList<MenuEntry> menu = breadcrumbMenu();
    EXPECT_EQ(section(menu, QStringLiteral("Database")).second, QStringList{second});
    const QStringList schemas = section(menu, QStringLiteral("Schema")).first;
    for (const QString& schema : catalogues.at(1).schemas)
        EXPECT_TRUE(schemas.contains(schema)) << schema.toStdString();
    EXPECT_FALSE(schemas.contains(catalogues.at(0).schemas.at(0)));
}

// MariaDB treats schema and database as the same thing, so each database here holds its table
// directly, with no schema in between.
class MariadbSidebarTest : public SidebarServerTest {
protected:
    void SetUp() override
    {
        const bool available = start(Server::mariadb);
        VORN_REQUIRE(available, "The test MariaDB server and the Secret Service");
        for (const QString& stem : {QStringLiteral("first"), QStringLiteral("second")}) {
            const QString database = createDatabase(stem);
            runIn(database, {QStringLiteral("CREATE TABLE %1_rows (id INTEGER)").arg(stem)});
            databases << database;
        }
    }

    QStringList databases;
};

TEST_F(MariadbSidebarTest, OnlyTheDatabaseSectionSwitchesAndEditsNameTheConnectedDatabase)
{
    openWindow(databases.at(0));
    EXPECT_TRUE(breadcrumb().isVisible());
    EXPECT_EQ(breadcrumb().databaseText(), databases.at(0));
    EXPECT_EQ(breadcrumb().schemaText(), QString());
    EXPECT_FALSE(breadcrumb().showsSeparator());
    const QList<MenuEntry> menu = breadcrumbMenu();
    EXPECT_EQ(sectionHeaders(menu), QStringList{"Database"});
    EXPECT_EQ(section(menu, QStringLiteral("Database")).second, QStringList{databases.at(0)});
    EXPECT_EQ(sidebar().tableModel().tables(), QStringList{"first_rows"});

    chooseForTable(QStringLiteral("first_rows"), QStringLiteral("Truncate Table"));
    // A switch with pending edits asks, also without a tab, and clears them.
    pickFromBreadcrumb(databases.at(1));
    QMessageBox* alert = waitForAlert(QStringLiteral("Close All Tabs?"));
    ASSERT_NE(alert, nullptr);
    // One truncate is pending, hence "1 uncommitted change" in the singular. The PostgreSQL schema
    // switch has no edits pending, and its text leaves that clause out.
    EXPECT_EQ(alert->informativeText(),
              QStringLiteral("Switching to database '%1' will close all open tabs and discard 1 uncommitted change. "
                             "Do you want to continue?")
                  .arg(databases.at(1)));
    press(*alert, QStringLiteral("Close All Tabs"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return session->connection().database == databases.at(1) && session->isConnected()
                && !session->isLoading();
        },
        15000));
    EXPECT_FALSE(view->editBuffer().hasChanges());
    EXPECT_EQ(sidebar().tableModel().tables(), QStringList{"second_rows"});
    EXPECT_EQ(breadcrumb().databaseText(), databases.at(1));

    chooseForTable(QStringLiteral("second_rows"), QStringLiteral("Drop Table"));
    const QList<DatabaseEditPtr>& edits = view->editBuffer().pendingEdits();
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits.at(0)->table, QStringLiteral("second_rows"));
    // The schema of an edit is the database connected now, not the one the window was opened on.
    EXPECT_EQ(edits.at(0)->schema, databases.at(1));
}

}  // namespace
}  // namespace vorn
