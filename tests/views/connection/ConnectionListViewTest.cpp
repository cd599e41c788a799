/*
 * Checks the connection list from outside: each test fills a store, shows the list, acts on it
 * with the fixture's events and compares the row texts or what a fresh ConnectionManager reads
 * back. The first test class covers display, opening, drag and drop, menus and groups. The second
 * builds on it with a real password and icon, for duplicating, copying as a URL and deleting.
 * Those last operations finish some time after the click, so their tests poll for the result with
 * a time limit.
 */
#include "ConnectionListFixture.h"

#include "services/IconStorageService.h"
#include "services/KeychainError.h"
#include "services/KeychainService.h"
#include "utilities/PreferencesStore.h"
#include "utilities/UuidText.h"
#include "views/connection/ConnectionLabelColors.h"
#include "views/connection/GroupNameDialog.h"

#include "support/AwaitTask.h"
#include "support/TestEnvironment.h"

#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace vorn {
namespace {

using test::savedConnection;
using test::savedGroup;

class ConnectionListViewTest : public test::ConnectionListFixture {
protected:
    // Two groups and two ungrouped connections.
    void SetUp() override
    {
        // The order of saving is the stored order A1, A2, A3, B1, B2, U1, U2, which later decides
        // between connections of equal sortOrder.
        manager->saveGroup(production);
        manager->saveGroup(staging);
        for (const Connection& connection : {a1, a2, a3, b1, b2, u1, u2})
            manager->saveConnection(connection);
    }

    // Every connection as "Name group sortOrder" and the groups in display
    // order, as a new manager reads them from the store.
    static QStringList storedOrder()
    {
        // A manager made here knows only what reached the store, not what the fixture's manager
        // holds in memory.
        const ConnectionManager reader;
        QStringList lines;
        for (const ConnectionGroup& group : reader.sortedGroups())
            lines << QStringLiteral("group %1 %2").arg(group.name).arg(group.sortOrder);
        QList<Connection> connections = reader.connections();
        // Sorted by name, so a connection keeps its line when its sortOrder or group changes and
        // two results can be compared line by line.
        std::sort(connections.begin(), connections.end(),
                  [](const Connection& a, const Connection& b) { return a.name < b.name; });
        for (const Connection& connection : connections) {
            // "-" stands both for no group and for a group id that no stored group has.
            QString group = QStringLiteral("-");
            for (const ConnectionGroup& g : reader.groups()) {
                if (connection.groupId == g.id)
                    group = g.name;
            }
            lines << QStringLiteral("%1 %2 %3").arg(connection.name, group).arg(connection.sortOrder);
        }
        return lines;
    }
    static QByteArray storedBytes()
    {
        // The raw values of both keys, so a change that storedOrder() doesn't print, such as
        // another field or another order of the records, shows up too.
        const std::unique_ptr<QSettings> store = PreferencesStore::open();
        return store->value(ConnectionManager::connectionsKey).toByteArray() + '|' + store->value(ConnectionManager::groupsKey).toByteArray();
    }

    // The lines with the changed ones in place of those of the same record,
    // the groups again in the order of their sortOrder.
    static QStringList withChanges(QStringList lines, const QStringList& changed)
    {
        // The part of a line that names its record: "group Staging" from "group Staging 0", but
        // "A1" from "A1 Production 1", so a connection is still matched after it changes group.
        const auto record = [](const QString& line) {
            return line.section(u' ', 0, line.startsWith(QStringLiteral("group ")) ? 1 : 0);
        };
        for (const QString& change : changed) {
            for (QString& line : lines) {
                if (record(line) == record(change))
                    line = change;
            }
        }
        const auto isGroup = [](const QString& line) { return line.startsWith(QStringLiteral("group ")); };
        // Groups come first, by sortOrder. Two connections compare as equal, and the stable sort
        // then leaves them in their name order. With "group Staging 0" and "group Production 1" as
        // changes, Staging moves to the first line.
        std::stable_sort(lines.begin(), lines.end(), [&](const QString& a, const QString& b) {
            if (isGroup(a) != isGroup(b))
                return isGroup(a);
            return isGroup(a) && a.section(u' ', 2).toInt() < b.section(u' ', 2).toInt();
        });
        return lines;
    }

    // A quarter of the height off the centre: in a row 40 high, 10 above or below the middle. This
    // keeps the point clearly in the half that means "before" or "after" the row.
    QPoint upperPart(const QString& row) const { return rectOf(row).center() - QPoint(0, rectOf(row).height() / 4); }
    QPoint lowerPart(const QString& row) const { return rectOf(row).center() + QPoint(0, rectOf(row).height() / 4); }
    // 30 below the last row, on the empty part of the viewport; the window's height of 900 leaves
    // room for it.
    QPoint belowRows() const { return rectOf(rows().last()).bottomLeft() + QPoint(20, 30); }

    // The groups are declared before the connections because the initializers below read their
    // ids. Drops change the store and not these members, so saving them again restores the
    // starting state.
    ConnectionGroup production = savedGroup(QStringLiteral("Production"), 0);
    ConnectionGroup staging = savedGroup(QStringLiteral("Staging"), 1);
    Connection a1 = savedConnection(QStringLiteral("A1"), production.id, 0);
    Connection a2 = savedConnection(QStringLiteral("A2"), production.id, 1);
    Connection a3 = savedConnection(QStringLiteral("A3"), production.id, 2);
    Connection b1 = savedConnection(QStringLiteral("B1"), staging.id, 0);
    Connection b2 = savedConnection(QStringLiteral("B2"), staging.id, 1);
    Connection u1 = savedConnection(QStringLiteral("U1"), std::nullopt, 0);
    Connection u2 = savedConnection(QStringLiteral("U2"), std::nullopt, 1);
};

TEST_F(ConnectionListViewTest, ShowsEachGroupInDisplayOrderThenTheUngrouped)
{
    // Stored order differs from display order; one connection names a group
    // that is not saved (it stays reachable among the ungrouped).
    production.sortOrder = 5;
    // Saving under a known id replaces the record. With 5, Production now sorts behind Staging,
    // which has 1.
    manager->saveGroup(production);
    // 9 puts A2 behind A3, which has 2, although A2 was stored before it.
    a2.sortOrder = 9;
    manager->saveConnection(a2);
    Connection stray = savedConnection(QStringLiteral("Stray"), QUuid::createUuid(), 0);
    manager->saveConnection(stray);
    showList();
    // Stray has sortOrder 0 and still comes after U2 with 1: connections of an unknown group
    // follow the truly ungrouped ones instead of being sorted in among them.
    EXPECT_EQ(rows(), (QStringList{"[Staging]", "B1", "B2", "[Production]", "A1", "A3", "A2", "[Ungrouped]", "U1", "U2", "Stray"}));

    const QModelIndex b1Row = model().index(rowOf("B1"));
    EXPECT_EQ(b1Row.data(ConnectionListModel::sectionIdRole).toUuid(), staging.id);
    EXPECT_EQ(b1Row.data(ConnectionListModel::connectionIdRole).toUuid(), b1.id);
    // The ungrouped section has an id of its own, the same one that toggleGroupCollapsed() takes
    // for it.
    EXPECT_EQ(model().index(rowOf("[Ungrouped]")).data(ConnectionListModel::sectionIdRole).toUuid(),
              ConnectionGroup::noGroupId);
    const QImage icon = b1Row.data(Qt::DecorationRole).value<QImage>();
    EXPECT_FALSE(icon.isNull()) << "the built-in picture of PostgreSQL";
    EXPECT_EQ(icon, QImage(QStringLiteral(":/icons/PostgreSQL.png")));
}

TEST_F(ConnectionListViewTest, ARowShowsItsFixedLabelInItsColourElseItsCustomLabel)
{
    a1.label = ConnectionLabel::production;
    // Both labels are set on A1 to show which one wins; A2 has only the custom one and A3 has
    // neither.
    a1.customLabel = QStringLiteral("ignored while a fixed label is set");
    a2.customLabel = QStringLiteral("Nightly");
    for (const Connection& connection : {a1, a2})
        manager->saveConnection(connection);
    showList();
    const QModelIndex fixed = model().index(rowOf("A1"));
    EXPECT_EQ(fixed.data(ConnectionListModel::labelTextRole).toString(), QStringLiteral("Production"));
    EXPECT_EQ(fixed.data(ConnectionListModel::labelColorRole).value<QColor>(),
              connectionLabelColor(ConnectionLabel::production));
    const QModelIndex custom = model().index(rowOf("A2"));
    EXPECT_EQ(custom.data(ConnectionListModel::labelTextRole).toString(), QStringLiteral("Nightly"));
    // An invalid colour tells the custom label apart from a fixed one, which brings its own
    // colour.
    EXPECT_FALSE(custom.data(ConnectionListModel::labelColorRole).isValid());
    EXPECT_TRUE(model().index(rowOf("A3")).data(ConnectionListModel::labelTextRole).toString().isEmpty());
}

TEST_F(ConnectionListViewTest, WithoutGroupsTheUngroupedHaveNoHeaderAndDoNotCollapse)
{
    manager->deleteGroup(production);
    manager->deleteGroup(staging);
    // The ungrouped section is marked as collapsed on purpose. Without groups it has no header to
    // click, so if the mark still counted, its connections could not be brought back.
    manager->toggleGroupCollapsed(ConnectionGroup::noGroupId);
    showList();
    // By sortOrder: A1, B1 and U1 have 0, A2, B2 and U2 have 1, and A3 has 2.
    EXPECT_EQ(rows(), (QStringList{"A1", "B1", "U1", "A2", "B2", "U2", "A3"}))
        << "former group members keep their sortOrder among the ungrouped, ties in stored order";
}

TEST_F(ConnectionListViewTest, AClickOnAHeaderCollapsesItsSectionForTheNextStartToo)
{
    showList();
    click(rectOf("[Production]").center());
    // The point is worked out anew after the first click, since collapsing Production has moved
    // the rows below it up by three.
    click(rectOf("[Ungrouped]").center());
    const QStringList collapsed = {"[Production]+", "[Staging]", "B1", "B2", "[Ungrouped]+"};
    EXPECT_EQ(rows(), collapsed);

    showList();  // a new manager reads the store
    EXPECT_EQ(rows(), collapsed);
    click(rectOf("[Production]+").center());
    EXPECT_EQ(rows().mid(0, 4), (QStringList{"[Production]", "A1", "A2", "A3"}));
    // Clicks on headers must not count as opening anything.
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ConnectionListViewTest, ADoubleClickOrReturnOpensAConnection)
{
    showList();
    click(rectOf("B2").center());
    EXPECT_TRUE(opened.isEmpty()) << "a single click only selects";
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rectOf("B2").center());
    // Return acts on the current row, which the double click has left at B2, so U1 is made current
    // first.
    list->setCurrentIndex(model().index(rowOf("U1")));
    QTest::keyClick(list.get(), Qt::Key_Return);
    EXPECT_EQ(opened, (QStringList{"B2", "U1"}));
}

TEST_F(ConnectionListViewTest, TheFirstNineRowsShownCarryTheirShortcutAndCtrl3OpensTheThird)
{
    // Collapsed, so that A1 to A3 have no rows and must not use up shortcuts.
    manager->toggleGroupCollapsed(production.id);
    // U3 gets sortOrder 2 and U7 gets 6, continuing after U2 with 1.
    for (int n = 3; n <= 7; ++n)
        manager->saveConnection(savedConnection(QStringLiteral("U%1").arg(n), std::nullopt, n - 1));
    showList();
    ASSERT_EQ(rows(), (QStringList{"[Production]+", "[Staging]", "B1", "B2", "[Ungrouped]", "U1", "U2", "U3", "U4", "U5", "U6", "U7"}));
    QStringList badges;
    for (int row = 0; row < model().rowCount(); ++row)
        badges << model().index(row).data(ConnectionListModel::shortcutRole).toString();
    // Headers are passed over in the count: B1 and B2 take 1 and 2, U1 takes 3 although it is in
    // the sixth row, and U7 takes 9.
    EXPECT_EQ(badges, (QStringList{"", "", "Ctrl+1", "Ctrl+2", "", "Ctrl+3", "Ctrl+4", "Ctrl+5", "Ctrl+6", "Ctrl+7", "Ctrl+8", "Ctrl+9"}));

    // Saved without another showList(), so this also checks that the shown list follows its
    // manager.
    manager->saveConnection(savedConnection(QStringLiteral("U8"), std::nullopt, 7));
    ASSERT_EQ(rows().last(), QStringLiteral("U8"));
    EXPECT_TRUE(model().index(rowOf("U8")).data(ConnectionListModel::shortcutRole).toString().isEmpty())
        << "a tenth row has no badge";

    // Qt fires a shortcut only in the active window. The keys go to the window and not to the
    // list, so the shortcuts have to work wherever the focus is in it.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_3, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_9, Qt::ControlModifier);
    EXPECT_EQ(opened, (QStringList{"U1", "U7"}));
}

TEST_F(ConnectionListViewTest, DropsMoveConnectionsAndGroupsAsTheyLand)
{
    showList();
    struct Case {
        const char* what;
        // Text and point are functions so that each is worked out when its case runs; the place of
        // a row depends on what the list shows at that moment.
        std::function<QString()> text;
        std::function<QPoint()> point;
        // Empty means that the drop is refused and the store stays as it was.
        QStringList changed;  // the lines of storedOrder() that differ, as they read after the drop
    };
    const QString unknown = uuidText(QUuid::createUuid());
    const auto connectionText = [](const Connection& c) { return QStringLiteral("conn:") + uuidText(c.id); };
    const auto groupText = [](const ConnectionGroup& g) { return QStringLiteral("group:") + uuidText(g.id); };
    // The numbers come from closing the gap in the old section and making room in the new one. U1
    // dropped before B2 gives B1 0, U1 1, B2 2 in Staging and leaves U2 with 0. B1 dropped on the
    // header of Production goes to its end as 3, and B2 moves up to 0. For a group, a row stands
    // for its whole section: Staging dropped on the lower half of A3 still goes before Production,
    // and a drop on the ungrouped rows puts a group last.
    const std::vector<Case> cases = {
        {"after a row of its own group", [&] { return connectionText(a1); }, [&] { return lowerPart("A2"); }, {"A1 Production 1", "A2 Production 0"}},
        {"before the first row of its own group", [&] { return connectionText(a3); }, [&] { return upperPart("A1"); }, {"A1 Production 1", "A2 Production 2", "A3 Production 0"}},
        {"before a row of another group", [&] { return connectionText(u1); }, [&] { return upperPart("B2"); }, {"B2 Staging 2", "U1 Staging 1", "U2 - 0"}},
        {"on a group's header", [&] { return connectionText(b1); }, [&] { return rectOf("[Production]").center(); }, {"B1 Production 3", "B2 Staging 0"}},
        {"below the rows", [&] { return connectionText(a2); }, [&] { return belowRows(); }, {"A2 - 2", "A3 Production 1"}},
        {"on the ungrouped header", [&] { return connectionText(b2); }, [&] { return rectOf("[Ungrouped]").center(); }, {"B2 - 2"}},
        {"a group on a header", [&] { return groupText(staging); }, [&] { return rectOf("[Production]").center(); }, {"group Staging 0", "group Production 1"}},
        {"a group on a row of another group", [&] { return groupText(staging); }, [&] { return lowerPart("A3"); }, {"group Staging 0", "group Production 1"}},
        {"a group on the ungrouped rows", [&] { return groupText(production); }, [&] { return upperPart("U1"); }, {"group Staging 0", "group Production 1"}},
        {"foreign text", [] { return QStringLiteral("SELECT 1"); }, [&] { return upperPart("A1"); }, {}},
        {"a URL", [] { return QStringLiteral("postgres://app@db/shop"); }, [&] { return rectOf("[Staging]").center(); }, {}},
        {"an unknown connection", [&] { return QStringLiteral("conn:") + unknown; }, [&] { return upperPart("A1"); }, {}},
        {"an unknown group", [&] { return QStringLiteral("group:") + unknown; }, [&] { return upperPart("A1"); }, {}},
        {"a cut-off id", [&] { return connectionText(a1).chopped(1); }, [&] { return upperPart("B1"); }, {}},
        {"a connection on its own row", [&] { return connectionText(a2); }, [&] { return lowerPart("A2"); }, {}},
        {"a group on its own header", [&] { return groupText(staging); }, [&] { return rectOf("[Staging]").center(); }, {}},
        {"a group on its own row", [&] { return groupText(production); }, [&] { return upperPart("A2"); }, {}},
        {"a group before the group after it", [&] { return groupText(production); }, [&] { return upperPart("B1"); }, {}},
    };
    // Taken once from the store that SetUp() filled; each case must get back to exactly these
    // lines before its drop.
    const QStringList initial = storedOrder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Each case starts from the fixture's store.
            const std::unique_ptr<QSettings> store = PreferencesStore::open();
            // The block ends the life of this QSettings, which writes the clearing out before the
            // manager saves again.
            store->clear();
        }
        // The shown list uses this same manager, so it is also back at the starting rows when the
        // point is worked out.
        manager->saveGroup(production);
        manager->saveGroup(staging);
        for (const Connection& connection : {a1, a2, a3, b1, b2, u1, u2})
            manager->saveConnection(connection);
        ASSERT_EQ(storedOrder(), initial);
        const QByteArray before = storedBytes();

        const bool accepted = drop(c.text(), c.point());

        // The view has to tell the drag source the truth: accepted exactly when something was
        // moved.
        EXPECT_EQ(accepted, !c.changed.isEmpty());
        if (c.changed.isEmpty()) {
            EXPECT_EQ(storedBytes(), before) << "nothing is written";
            continue;
        }
        EXPECT_EQ(storedOrder(), withChanges(initial, c.changed));
    }
}

TEST_F(ConnectionListViewTest, AGroupDropCountsTheStoredOrderAsTheManagerDoes)
{
    struct Case {
        const char* what;
        // The display follows these numbers while the store keeps A, B, C, so a position counted
        // in one order can be wrong in the other. With 1, 0, 2 the list shows B, A, C; C dropped
        // on A has to go between them, giving B, C, A.
        QList<qint64> sortOrders;  // of A, B, C as stored in that order
        QString dragged, target;  // a group dropped on a header
        QStringList shownAfter;
    };
    const Case cases[] = {
        {"numbered in stored order", {0, 1, 2}, "C", "[A]", {"C", "A", "B"}},
        {"only the dragged group out of stored order", {0, 2, 1}, "B", "[A]", {"B", "A", "C"}},
        {"the others out of stored order", {1, 0, 2}, "C", "[A]", {"B", "C", "A"}},
        {"the others reversed", {2, 1, 0}, "A", "[B]", {"C", "A", "B"}},
        {"to the end, others reversed", {2, 1, 0}, "C", "[Ungrouped]", {"B", "A", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A store of its own for each case, without the groups and connections from SetUp().
        test::TemporaryPreferences store;
        ConnectionManager writer;
        QHash<QString, ConnectionGroup> groups;
        for (int i = 0; i < 3; ++i) {
            // Gives "A", "B" and "C" for 0, 1 and 2.
            const QString name = QString(QChar(u'A' + i));
            groups[name] = savedGroup(name, c.sortOrders[i]);
            writer.saveGroup(groups[name]);
        }
        // Puts a row into the ungrouped section, whose header is the target of the last case.
        writer.saveConnection(savedConnection(QStringLiteral("Loose"), std::nullopt, 0));
        // Makes a new manager and list, which read what the writer has just saved.
        showList();

        ASSERT_TRUE(drop(QStringLiteral("group:") + uuidText(groups[c.dragged].id), rectOf(c.target).center()));

        QStringList shown;
        const ConnectionManager reader;
        for (const ConnectionGroup& group : reader.sortedGroups())
            shown << group.name;
        EXPECT_EQ(shown, c.shownAfter);
        // groups() gives the stored order, so the drop must have reordered the records themselves
        // and numbered them 0, 1, 2, not only changed their sortOrder.
        for (qsizetype i = 0; i < reader.groups().size(); ++i)
            EXPECT_EQ(reader.groups()[i].sortOrder, i) << "stored in the order shown";
        // The view is taken down before this case's store goes out of scope.
        list.reset();
        tester.reset();
    }
}

TEST_F(ConnectionListViewTest, MenusOfferWhatTheRowAllows)
{
    showList();
    // No "Edit…" here, because the list has no edit handler yet.
    const QStringList connectionMenu = {"Connect", "Duplicate", "Copy as URL", "Delete…", "New Group…"};
    EXPECT_EQ(actionTexts(*menuAt(rectOf("A1").center())), connectionMenu);
    EXPECT_EQ(actionTexts(*menuAt(rectOf("[Staging]").center())),
              (QStringList{"Rename Group…", "Delete Group", "New Group…"}));
    EXPECT_EQ(actionTexts(*menuAt(rectOf("[Ungrouped]").center())), QStringList{"New Group…"});
    // Empty space offers the same as the ungrouped header: there is no group to rename or delete.
    EXPECT_EQ(actionTexts(*menuAt(belowRows())), QStringList{"New Group…"});

    choose(menuAt(rectOf("A2").center()), QStringLiteral("Connect"));
    EXPECT_EQ(opened, QStringList{"A2"});

    QStringList edited;
    // Setting the handler is what adds "Edit…" to menus opened from now on; the handler gets the
    // connection of the clicked row.
    list->setOnEdit([&](const Connection& connection) { edited << connection.name; });
    QMenu* menu = menuAt(rectOf("B1").center());
    EXPECT_EQ(actionTexts(*menu), (QStringList{"Connect", "Edit…", "Duplicate", "Copy as URL", "Delete…", "New Group…"}));
    choose(menu, QStringLiteral("Edit…"));
    EXPECT_EQ(edited, QStringList{"B1"});
}

TEST_F(ConnectionListViewTest, GroupsAreMadeRenamedAndDeletedFromTheirMenus)
{
    showList();
    // Looks only for a visible dialog, since one that was closed earlier may still be a child of
    // the list. Null when none is open.
    const auto nameDialog = [this]() -> GroupNameDialog* {
        GroupNameDialog* found = nullptr;
        for (GroupNameDialog* dialog : list->findChildren<GroupNameDialog*>()) {
            if (dialog->isVisible())
                found = dialog;
        }
        return found;
    };

    choose(menuAt(belowRows()), QStringLiteral("New Group…"));
    GroupNameDialog* dialog = nameDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("New Group"));
    QTest::keyClicks(&dialog->nameField(), QStringLiteral("   "));
    EXPECT_FALSE(dialog->okButton().isEnabled()) << "a blank name is refused";
    // Return must not get round the disabled button, so the dialog has to stay open.
    QTest::keyClick(&dialog->nameField(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    // Typed behind the three blanks already there, so the field holds blanks on both sides of
    // "Archive".
    QTest::keyClicks(&dialog->nameField(), QStringLiteral("Archive "));
    dialog->okButton().click();
    // Archive has no connections and its header is shown all the same.
    EXPECT_EQ(rows().mid(rowOf("[Staging]")), (QStringList{"[Staging]", "B1", "B2", "[Archive]", "[Ungrouped]", "U1", "U2"}))
        << "new groups go last, their name trimmed";

    choose(menuAt(rectOf("[Production]").center()), QStringLiteral("Rename Group…"));
    dialog = nameDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameField().text(), QStringLiteral("Production"));
    dialog->nameField().setText(QStringLiteral("Live"));
    dialog->okButton().click();
    EXPECT_EQ(rows().first(), QStringLiteral("[Live]"));

    choose(menuAt(rectOf("[Live]").center()), QStringLiteral("Delete Group"));
    // A1 and U1 have sortOrder 0, A2 and U2 have 1, A3 has 2; ties follow the stored order, in
    // which the A connections come first.
    EXPECT_EQ(rows(), (QStringList{"[Staging]", "B1", "B2", "[Archive]", "[Ungrouped]", "A1", "U1", "A2", "U2", "A3"}))
        << "no question; its connections become ungrouped with their sortOrder";
    // Staging and Archive are left, as read by a new manager from the store.
    EXPECT_EQ(ConnectionManager().groups().size(), 2);
}

// The real Secret Service and the icon folder of the test data location.
class ConnectionListKeychainTest : public ConnectionListViewTest {
protected:
    void SetUp() override
    {
        VORN_REQUIRE(test::TestEnvironment::hasSecretService(), "The Secret Service");
        KeychainService::installAsPasswordReader();  // as the application does
        ConnectionListViewTest::SetUp();
        ASSERT_TRUE(images.isValid());
        // A plain magenta picture, different from the built-in icon of the database type.
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::magenta);
        picture.save(images.filePath(QStringLiteral("source.png")));
        b1.customIconFilename = IconStorageService::shared().copyIcon(images.filePath(QStringLiteral("source.png")), b1.id);
        ASSERT_TRUE(b1.customIconFilename);
        // Not the 5432 that savedConnection() sets and PostgreSQL uses by default, so a duplicate
        // can have this port only by copying it.
        b1.port = 5433;
        // Replaces the B1 that the base SetUp() saved, now with its icon and port.
        manager->saveConnection(b1);
        // "@" and ":" separate the parts of a URL and "ö" is not ASCII, so this password shows
        // whether all three are escaped.
        test::await(KeychainService::savePassword(QStringLiteral("p@ss:wörd"), b1.id));
        cleanUp << b1.id;
    }
    void TearDown() override
    {
        // The keychain is not part of the temporary preferences, so entries would outlast the
        // test. An error for one id, such as a copy without a password, is dropped so that the
        // remaining ids are still handled.
        for (const QUuid& id : cleanUp) {
            IconStorageService::shared().deleteIcon(uuidText(id) + QStringLiteral(".png"));
            try {
                test::await(KeychainService::deletePassword(id));
            } catch (const KeychainError&) {
            }
        }
    }

    // A missing password and a failed read both give nullopt.
    static std::optional<QString> passwordOf(const QUuid& id)
    {
        try {
            return test::await(KeychainService::loadPassword(id));
        } catch (const KeychainError&) {
            return std::nullopt;
        }
    }
    static QByteArray iconBytes(const QString& filename)
    {
        // Empty when the icon is unknown or can't be read, so tests that compare two icons also
        // check that the bytes are not empty.
        const std::optional<QString> path = IconStorageService::shared().getIconURL(filename);
        if (!path)
            return {};
        QFile file(*path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Waits up to two seconds for a visible message box and gives null if none comes. The QPointer
    // turns null if the box is deleted once it is answered, so callers can go on asking about it.
    QPointer<QMessageBox> question() const
    {
        QMessageBox* found = nullptr;
        QTest::qWaitFor(
            [&] {
                for (QMessageBox* box : list->findChildren<QMessageBox*>()) {
                    if (box->isVisible())
                        found = box;
                }
                return found != nullptr;
            },
            2000);
        return found;
    }

    QTemporaryDir images;
    // Tests add the ids of the copies they make, so that TearDown() removes their icons and
    // passwords too.
    QList<QUuid> cleanUp;
};

TEST_F(ConnectionListKeychainTest, DuplicateCopiesTheRecordItsPasswordAndItsIcon)
{
    showList();
    choose(menuAt(rectOf("B1").center()), QStringLiteral("Duplicate"));
    // The new row does not have to be there when the menu action returns, so its appearance is
    // polled for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf("B1 Copy") >= 0; }, 5000));
    EXPECT_EQ(rows().mid(rowOf("[Staging]"), 4), (QStringList{"[Staging]", "B1", "B2", "B1 Copy"}))
        << "last in its group";

    // Copied out of the model, so it stays valid when the rows change later. B1 has sortOrder 0
    // and B2 has 1, so the copy is expected at 2.
    const Connection copy = *model().connectionAt(rowOf("B1 Copy"));
    // Noted before the checks, so the copy is cleaned up even if one of them fails.
    cleanUp << copy.id;
    EXPECT_NE(copy.id, b1.id);
    EXPECT_EQ(copy.groupId, b1.groupId);
    EXPECT_EQ(copy.sortOrder, 2);
    EXPECT_EQ(copy.host, b1.host);
    EXPECT_EQ(copy.port, 5433);
    // A file of its own, named after the new id; if both records shared one file, deleting either
    // would take the icon from the other.
    EXPECT_EQ(copy.customIconFilename, uuidText(copy.id) + QStringLiteral(".png"));
    EXPECT_EQ(iconBytes(*copy.customIconFilename), iconBytes(*b1.customIconFilename));
    EXPECT_FALSE(iconBytes(*copy.customIconFilename).isEmpty());
    EXPECT_EQ(passwordOf(copy.id), QStringLiteral("p@ss:wörd"));
    // The original must keep its password.
    EXPECT_EQ(passwordOf(b1.id), QStringLiteral("p@ss:wörd"));

    // Without a password or an icon of its own, the copy has none either.
    choose(menuAt(rectOf("U2").center()), QStringLiteral("Duplicate"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf("U2 Copy") >= 0; }, 5000));
    const Connection plain = *model().connectionAt(rowOf("U2 Copy"));
    cleanUp << plain.id;
    EXPECT_FALSE(plain.customIconFilename);
    EXPECT_FALSE(passwordOf(plain.id));
    EXPECT_EQ(plain.groupId, std::nullopt);
    // U1 has 0 and U2 has 1, so the copy goes to the end with 2.
    EXPECT_EQ(plain.sortOrder, 2);
}

TEST_F(ConnectionListKeychainTest, CopyAsUrlPutsTheConnectionsUrlOnTheClipboard)
{
    showList();
    // Emptied first, so that text left from before can't pass for the result.
    QGuiApplication::clipboard()->clear();
    choose(menuAt(rectOf("B1").center()), QStringLiteral("Copy as URL"));
    const QString expected = test::await(b1.toConnectionURL());
    // The expected URL comes from the application's own code, so its escaping is checked
    // separately: "@" becomes %40, ":" becomes %3A, and "ö" becomes its two UTF-8 bytes, %C3%B6.
    EXPECT_TRUE(expected.contains(QStringLiteral(":p%40ss%3Aw%C3%B6rd@"))) << expected.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text() == expected; }, 5000))
        << QGuiApplication::clipboard()->text().toStdString();
}

TEST_F(ConnectionListKeychainTest, DeleteAsksFirstAndCancelKeepsRecordIconAndPassword)
{
    showList();
    // The file name is kept for the checks after the record is gone.
    const QString icon = *b1.customIconFilename;
    choose(menuAt(rectOf("B1").center()), QStringLiteral("Delete…"));
    QPointer<QMessageBox> box = question();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Delete “B1”? Its saved password and icon go too."));
    // The cast gives both sides the same pointer type, as defaultButton() returns a QPushButton
    // and button() a QAbstractButton.
    EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::Cancel));
    EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::Cancel));
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !box || !box->isVisible(); }, 2000));
    // A deletion started by mistake would finish only later; the pause gives it time to show
    // before the checks that everything is still there.
    QTest::qWait(100);
    EXPECT_GE(rowOf("B1"), 0);
    EXPECT_FALSE(iconBytes(icon).isEmpty());
    EXPECT_EQ(passwordOf(b1.id), QStringLiteral("p@ss:wörd"));

    // The question is asked again for the other key: Escape goes to the escape button and Return
    // to the default one, and both must keep the connection.
    choose(menuAt(rectOf("B1").center()), QStringLiteral("Delete…"));
    box = question();
    ASSERT_NE(box, nullptr);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !box || !box->isVisible(); }, 2000));
    QTest::qWait(100);
    EXPECT_GE(rowOf("B1"), 0) << "Return answers the default, Cancel";

    choose(menuAt(rectOf("B1").center()), QStringLiteral("Delete…"));
    box = question();
    ASSERT_NE(box, nullptr);
    // Found by its text, which also fixes the wording of the button that really deletes.
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == QStringLiteral("Delete"))
            button->click();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return rowOf("B1") < 0; }, 5000));
    // Read by a new manager, so the record must be gone from the store and not only from the list.
    EXPECT_FALSE(ConnectionManager().connections().contains(b1));
    EXPECT_TRUE(iconBytes(icon).isEmpty());
    // Polled separately, as the password may go only after the row has disappeared.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !passwordOf(b1.id); }, 5000));
}

}  // namespace
}  // namespace vorn
