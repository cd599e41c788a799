#include "services/ConnectionManager.h"
#include "services/IconStorageService.h"
#include "services/KeychainError.h"
#include "services/KeychainService.h"
#include "support/AwaitTask.h"
#include "support/TemporaryPreferences.h"
#include "support/TestEnvironment.h"
#include "utilities/UuidText.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace std::chrono_literals;
using vorn::Connection;
using vorn::ConnectionGroup;
using vorn::ConnectionManager;
using vorn::DatabaseType;
using vorn::KeychainService;
using vorn::test::await;

namespace {

class ConnectionManagerTest : public ::testing::Test {
protected:
    static Connection connection(const QString& name, qint64 sortOrder = 0, std::optional<QUuid> groupId = std::nullopt)
    {
        Connection c;
        c.id = QUuid::createUuid();
        c.name = name;
        c.type = DatabaseType::postgres;
        c.host = QStringLiteral("localhost");
        c.port = 5432;
        c.database = name.toLower();
        c.username = QStringLiteral("app");
        c.createdAt = QDateTime(QDate(2025, 3, 1), QTime(12, 0), QTimeZone::utc());
        c.pageSize = 1000;
        c.groupId = groupId;
        c.sortOrder = sortOrder;
        return c;
    }
    static ConnectionGroup group(const QString& name, qint64 sortOrder)
    {
        return ConnectionGroup{QUuid::createUuid(), name, false, QDateTime(QDate(2025, 3, 1), QTime(12, 0), QTimeZone::utc()),
                               sortOrder};
    }

    // The store in use, also inside a nested TemporaryPreferences.
    static QVariant stored(const QString& key) { return vorn::PreferencesStore::open()->value(key); }
    static void store(const QString& key, const QVariant& value) { vorn::PreferencesStore::open()->setValue(key, value); }
    static QJsonArray storedArray(const QString& key)
    {
        return QJsonDocument::fromJson(stored(key).toString().toUtf8()).array();
    }
    static QString compactText(const Connection& c)
    {
        return QString::fromUtf8(QJsonDocument(c.toJson()).toJson(QJsonDocument::Compact));
    }
    // Stores the records as given, as a JSON array of these values.
    static void storeItems(const QString& key, const QJsonArray& items)
    {
        store(key, QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact)));
    }

    static QStringList names(const QList<Connection>& connections)
    {
        QStringList result;
        for (const Connection& c : connections)
            result.append(c.name + u'=' + QString::number(c.sortOrder));
        return result;
    }
    static QStringList names(const QList<ConnectionGroup>& groups)
    {
        QStringList result;
        for (const ConnectionGroup& g : groups)
            result.append(g.name + u'=' + QString::number(g.sortOrder));
        return result;
    }

    vorn::test::TemporaryPreferences preferences;
};

TEST_F(ConnectionManagerTest, AnEmptyStoreGivesEmptyLists)
{
    ConnectionManager manager;
    EXPECT_TRUE(manager.connections().isEmpty());
    EXPECT_TRUE(manager.groups().isEmpty());
    EXPECT_FALSE(manager.isNoGroupCollapsed());
    EXPECT_TRUE(manager.storeProblems().isEmpty());
}

TEST_F(ConnectionManagerTest, WritesTheWholeListAsCompactJsonText)
{
    ConnectionManager manager;
    const Connection first = connection(QStringLiteral("First"));
    Connection second = connection(QStringLiteral("Second"), 1);
    second.bookmarkData = QByteArray("bookmark bytes");
    manager.saveConnection(first);
    manager.saveConnection(second);

    const QVariant value = stored(ConnectionManager::connectionsKey);
    ASSERT_EQ(value.typeId(), QMetaType::QString) << "stored as JSON text";
    const QByteArray text = value.toString().toUtf8();
    EXPECT_FALSE(text.contains('\n'));
    EXPECT_EQ(text, QJsonDocument(QJsonArray{first.toJson(), second.toJson()}).toJson(QJsonDocument::Compact));
    EXPECT_TRUE(text.contains(vorn::uuidText(first.id).toUtf8()));

    // A new manager reads it all back; writing it again gives the same bytes.
    ConnectionManager reader;
    EXPECT_EQ(reader.connections(), (QList<Connection>{first, second}));
    reader.saveConnection(second);
    EXPECT_EQ(stored(ConnectionManager::connectionsKey).toString().toUtf8(), text);
}

TEST_F(ConnectionManagerTest, SavingReplacesInPlaceOrAppends)
{
    ConnectionManager manager;
    QSignalSpy changed(&manager, &ConnectionManager::connectionsChanged);
    Connection a = connection(QStringLiteral("A")), b = connection(QStringLiteral("B")), c = connection(QStringLiteral("C"));
    for (const Connection& each : {a, b, c})
        manager.saveConnection(each);
    b.name = QStringLiteral("B renamed");
    manager.saveConnection(b);
    EXPECT_EQ(names(manager.connections()), (QStringList{"A=0", "B renamed=0", "C=0"}));
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(ConnectionManagerTest, MovingAGroupDropsItBeforeTheTarget)
{
    const struct {
        const char* moved;
        qsizetype to;
        QStringList order;
    } cases[] = {
        {"A", 2, {"B=0", "A=1", "C=2"}},
        {"A", 3, {"B=0", "C=1", "A=2"}},
        {"C", 0, {"C=0", "A=1", "B=2"}},
        {"A", 10, {"B=0", "C=1", "A=2"}},
        {"B", -3, {"B=0", "A=1", "C=2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.moved) + " to " + std::to_string(c.to));
        vorn::test::TemporaryPreferences fresh;
        ConnectionManager manager;
        QMap<QString, QUuid> ids;
        for (const char* name : {"A", "B", "C"}) {
            const ConnectionGroup g = group(QString::fromLatin1(name), qint64(ids.size()));
            ids[g.name] = g.id;
            manager.saveGroup(g);
        }
        manager.moveGroup(ids[QString::fromLatin1(c.moved)], c.to);
        EXPECT_EQ(names(manager.groups()), c.order) << "the stored list itself is reordered";
        EXPECT_EQ(names(ConnectionManager().sortedGroups()), c.order);
    }
    ConnectionManager manager;
    QSignalSpy changed(&manager, &ConnectionManager::groupsChanged);
    manager.moveGroup(QUuid::createUuid(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(stored(ConnectionManager::groupsKey).isValid()) << "an unknown group writes nothing";
}

TEST_F(ConnectionManagerTest, MovingAConnectionRenumbersTheGroupsInvolved)
{
    ConnectionManager manager;
    const ConnectionGroup target = group(QStringLiteral("Target"), 0);
    manager.saveGroup(target);
    const QList<Connection> seeded = {
        connection(QStringLiteral("T0"), 0, target.id),
        connection(QStringLiteral("T1"), 1, target.id),
        connection(QStringLiteral("T4"), 4, target.id),
        connection(QStringLiteral("U3"), 3),
        connection(QStringLiteral("U1"), 1),
        connection(QStringLiteral("U7"), 7),
    };
    for (const Connection& c : seeded)
        manager.saveConnection(c);
    const QUuid u1 = seeded[4].id, t1 = seeded[1].id, t4 = seeded[2].id;

    // Without a position: after the largest sortOrder of the target; the
    // ungrouped section it left is numbered anew in its old order.
    manager.moveConnection(u1, target.id, std::nullopt);
    EXPECT_EQ(names(manager.connections(target)), (QStringList{"T0=0", "T1=1", "T4=4", "U1=5"}));
    EXPECT_EQ(names(manager.ungroupedConnections()), (QStringList{"U3=0", "U7=1"}));

    // Within its own group, at a position: only that group is numbered.
    manager.moveConnection(t4, target.id, 0);
    EXPECT_EQ(names(manager.connections(target)), (QStringList{"T4=0", "T0=1", "T1=2", "U1=3"}));
    EXPECT_EQ(names(manager.ungroupedConnections()), (QStringList{"U3=0", "U7=1"}));

    // Without a position into the group it is in: last, nothing renumbered.
    manager.moveConnection(t1, target.id, std::nullopt);
    EXPECT_EQ(names(manager.connections(target)), (QStringList{"T4=0", "T0=1", "U1=3", "T1=4"}));

    // Out of the group (the ungrouped section's id means no group), at a
    // position past the end.
    manager.moveConnection(t4, ConnectionGroup::noGroupId, 99);
    EXPECT_EQ(names(manager.ungroupedConnections()), (QStringList{"U3=0", "U7=1", "T4=2"}));
    EXPECT_EQ(names(manager.connections(target)), (QStringList{"T0=0", "U1=1", "T1=2"}));
    EXPECT_FALSE(manager.connections()[2].groupId) << "stored without a group";

    // The moved connection keeps its place in the stored list.
    EXPECT_EQ(manager.connections()[2].id, t4);
}

TEST_F(ConnectionManagerTest, DeletingAGroupUngroupsItsConnections)
{
    ConnectionManager manager;
    const ConnectionGroup doomed = group(QStringLiteral("Doomed"), 0);
    manager.saveGroup(doomed);
    manager.saveConnection(connection(QStringLiteral("U2"), 2));
    manager.saveConnection(connection(QStringLiteral("G1"), 1, doomed.id));
    manager.saveConnection(connection(QStringLiteral("G2"), 2, doomed.id));
    manager.deleteGroup(doomed);
    EXPECT_TRUE(manager.groups().isEmpty());
    EXPECT_EQ(names(manager.ungroupedConnections()), (QStringList{"G1=1", "U2=2", "G2=2"}))
        << "old sortOrder values, ties in stored order";
}

TEST_F(ConnectionManagerTest, CollapsingTheUngroupedSectionWritesOnlyItsFlag)
{
    ConnectionManager manager;
    const ConnectionGroup g = group(QStringLiteral("G"), 0);
    manager.saveGroup(g);
    const QVariant groupsBefore = stored(ConnectionManager::groupsKey);
    QSignalSpy collapsed(&manager, &ConnectionManager::isNoGroupCollapsedChanged);

    manager.toggleGroupCollapsed(ConnectionGroup::noGroupId);
    EXPECT_TRUE(manager.isNoGroupCollapsed());
    EXPECT_EQ(collapsed.count(), 1);
    EXPECT_EQ(stored(ConnectionManager::noGroupCollapsedKey).toString(), QStringLiteral("true"));
    EXPECT_EQ(stored(ConnectionManager::groupsKey), groupsBefore);

    manager.toggleGroupCollapsed(QUuid::createUuid());
    EXPECT_EQ(stored(ConnectionManager::groupsKey), groupsBefore) << "an unknown id changes nothing";

    manager.toggleGroupCollapsed(g.id);
    EXPECT_TRUE(manager.groups()[0].isCollapsed);
    EXPECT_TRUE(ConnectionManager().groups()[0].isCollapsed);

    store(ConnectionManager::noGroupCollapsedKey, QStringLiteral("yes"));
    EXPECT_FALSE(ConnectionManager().isNoGroupCollapsed()) << "an unreadable flag reads as false";
}

// A store with a record this version cannot read between two good ones.
TEST_F(ConnectionManagerTest, UnreadableRecordsAreKeptAndWrittenBackUnchanged)
{
    const Connection first = connection(QStringLiteral("First")), last = connection(QStringLiteral("Last"));
    const ConnectionGroup g = group(QStringLiteral("G"), 0);
    QJsonObject unknownType = connection(QStringLiteral("Oracle")).toJson();
    unknownType.insert(QStringLiteral("type"), QStringLiteral("Oracle"));
    QJsonObject hugePort = connection(QStringLiteral("Huge")).toJson();
    hugePort.insert(QStringLiteral("port"), 1e40);
    QJsonObject noPageSize = connection(QStringLiteral("Old")).toJson();
    noPageSize.remove(QStringLiteral("pageSize"));

    for (const QJsonValue& unreadable : {QJsonValue(unknownType), QJsonValue(hugePort), QJsonValue(noPageSize),
                                         QJsonValue(QStringLiteral("not a record"))}) {
        SCOPED_TRACE(QJsonDocument(QJsonArray{unreadable}).toJson().toStdString());
        vorn::test::TemporaryPreferences fresh;
        storeItems(ConnectionManager::connectionsKey, QJsonArray{first.toJson(), unreadable, last.toJson()});
        storeItems(ConnectionManager::groupsKey, QJsonArray{g.toJson()});
        ConnectionManager manager;
        EXPECT_EQ(manager.connections(), (QList<Connection>{first, last}));
        EXPECT_EQ(manager.groups(), QList<ConnectionGroup>{g}) << "the groups load all the same";
        ASSERT_EQ(manager.storeProblems().size(), 1);
        EXPECT_TRUE(manager.storeProblems()[0].contains(QStringLiteral("Item 2 of \"saved_connections\"")));

        const Connection added = connection(QStringLiteral("Added"));
        manager.saveConnection(added);
        await(manager.deleteConnection(first));
        EXPECT_EQ(storedArray(ConnectionManager::connectionsKey), (QJsonArray{last.toJson(), unreadable, added.toJson()}))
            << "the kept item stays in its place";
        EXPECT_EQ(ConnectionManager().connections(), (QList<Connection>{last, added}));
    }
}

TEST_F(ConnectionManagerTest, AStoredValueThatIsNoJsonListIsKeptUnderAKeyOfItsOwn)
{
    const ConnectionGroup g = group(QStringLiteral("G"), 0);
    storeItems(ConnectionManager::groupsKey, QJsonArray{g.toJson()});
    for (const QVariant& junk : {QVariant(QStringLiteral("{\"a\":1}")), QVariant(QStringLiteral(" 12 ")),
                                 QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")})}) {
        SCOPED_TRACE(junk.toString().toStdString());
        store(ConnectionManager::connectionsKey, junk);
        ConnectionManager manager;
        EXPECT_TRUE(manager.connections().isEmpty());
        EXPECT_EQ(manager.groups(), QList<ConnectionGroup>{g});
        EXPECT_EQ(manager.storeProblems().size(), 1);
        EXPECT_EQ(stored(ConnectionManager::connectionsKey), junk) << "reading changes nothing";

        const Connection added = connection(QStringLiteral("Added"));
        manager.saveConnection(added);
        EXPECT_EQ(manager.connections(), QList<Connection>{added});
        const std::unique_ptr<QSettings> settings = vorn::PreferencesStore::open();
        QStringList asideKeys = settings->allKeys().filter(QStringLiteral("saved_connections_unreadable_"));
        ASSERT_FALSE(asideKeys.isEmpty());
        asideKeys.sort();
        EXPECT_EQ(settings->value(asideKeys.last()), junk);
        for (const QString& key : asideKeys)
            settings->remove(key);
    }
}

// Items no JSON parser takes (Qt's rejects the whole list for any of them)
// between two good records: the good ones show, and a save writes the others
// back as they stood, in their places.
TEST_F(ConnectionManagerTest, ItemsNoJsonParserTakesAreWrittenBackAsTheyStood)
{
    const Connection first = connection(QStringLiteral("First")), last = connection(QStringLiteral("Last"));
    const QString deep = QStringLiteral("{\"nested\":") + QString(3000, u'[') + QString(3000, u']') + u'}';
    for (const QString& raw : {QStringLiteral("{\"name\":\"Far\",\"port\":1e400}"), deep,
                               QStringLiteral("{\"name\":\"Wide\", \"port\" : 123456789012345678901234567890}"),
                               QStringLiteral("{\"name\":\"Typo\",\"port\":tru, \"note\":\"a ] and a , inside\"}")}) {
        SCOPED_TRACE(raw.left(60).toStdString());
        vorn::test::TemporaryPreferences fresh;
        store(ConnectionManager::connectionsKey, u'[' + compactText(first) + QStringLiteral(",\n  ") + raw + QStringLiteral(" ,") + compactText(last) + u']');
        ConnectionManager manager;
        EXPECT_EQ(manager.connections(), (QList<Connection>{first, last}));
        ASSERT_EQ(manager.storeProblems().size(), 1);
        EXPECT_TRUE(manager.storeProblems()[0].contains(QStringLiteral("Item 2 of \"saved_connections\"")))
            << manager.storeProblems()[0].toStdString();

        const Connection added = connection(QStringLiteral("Added"));
        manager.saveConnection(added);
        EXPECT_EQ(stored(ConnectionManager::connectionsKey).toString(),
                  u'[' + compactText(first) + u',' + raw + u',' + compactText(last) + u',' + compactText(added) + u']');
        EXPECT_EQ(ConnectionManager().connections(), (QList<Connection>{first, last, added}));
    }
}

// What would swallow whatever is written after it, or is no single value,
// leaves the list for a key of its own at the next save; the good records
// stay and the list written is valid JSON.
TEST_F(ConnectionManagerTest, ACutOffEndIsSetAsideAndTheGoodRecordsKept)
{
    const Connection first = connection(QStringLiteral("First")), last = connection(QStringLiteral("Last"));
    const QString good = compactText(first) + u',' + compactText(last);
    struct Case {
        QString stored;
        QList<Connection> shown;
        QStringList setAside;
    };
    const QList<Case> cases = {
        {u'[' + good + QStringLiteral(",{\"id\":\"8F0C\",\"name\":\"Cut [off"), {first, last}, {QStringLiteral("{\"id\":\"8F0C\",\"name\":\"Cut [off")}},
        {u'[' + good + QStringLiteral(", {\"name\":\"Open\",\"tags\":[1,2"), {first, last}, {QStringLiteral("{\"name\":\"Open\",\"tags\":[1,2")}},
        {QStringLiteral("[{\"id\": broken"), {}, {QStringLiteral("{\"id\": broken")}},
        {u'[' + compactText(first) + QStringLiteral(",{\"a\":1} {\"b\":2},") + compactText(last) + u']', {first, last}, {QStringLiteral("{\"a\":1} {\"b\":2}")}},
        {u'[' + good + QStringLiteral("] trailing"), {first, last}, {QStringLiteral("trailing")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        vorn::test::TemporaryPreferences fresh;
        store(ConnectionManager::connectionsKey, c.stored);
        ConnectionManager manager;
        EXPECT_EQ(manager.connections(), c.shown);
        EXPECT_EQ(manager.storeProblems().size(), 1);

        const Connection added = connection(QStringLiteral("Added"));
        manager.saveConnection(added);
        QList<Connection> expected = c.shown;
        expected.append(added);
        EXPECT_EQ(manager.connections(), expected);
        QJsonParseError error{};
        QJsonDocument::fromJson(stored(ConnectionManager::connectionsKey).toString().toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << "the list written is valid JSON";
        EXPECT_TRUE(ConnectionManager().storeProblems().isEmpty());

        const std::unique_ptr<QSettings> settings = vorn::PreferencesStore::open();
        QStringList setAside;
        for (const QString& key : settings->allKeys().filter(QStringLiteral("saved_connections_unreadable_")))
            setAside.append(settings->value(key).toString());
        EXPECT_EQ(setAside, c.setAside);
    }
}

TEST_F(ConnectionManagerTest, ManagersSideBySideKeepEachOthersChanges)
{
    ConnectionManager window;
    ConnectionManager databaseWindow;
    QSignalSpy windowHeard(&window, &ConnectionManager::connectionsChanged);
    Connection x = connection(QStringLiteral("X"));
    const Connection y = connection(QStringLiteral("Y"));
    window.saveConnection(x);
    databaseWindow.saveConnection(y);
    EXPECT_EQ(window.connections(), (QList<Connection>{x, y})) << "the other manager's write is taken in";
    EXPECT_EQ(databaseWindow.connections(), (QList<Connection>{x, y}));
    EXPECT_EQ(windowHeard.count(), 2);

    // The database window changes only the page size; a rename made meanwhile
    // in the connection window survives it.
    x.name = QStringLiteral("X renamed");
    window.saveConnection(x);
    databaseWindow.savePageSize(x.id, 250);
    const Connection storedX = ConnectionManager().connections()[0];
    EXPECT_EQ(storedX.name, QStringLiteral("X renamed"));
    EXPECT_EQ(storedX.pageSize, 250);

    databaseWindow.savePageSize(QUuid::createUuid(), 10);
    EXPECT_EQ(ConnectionManager().connections().size(), 2) << "an unknown id adds nothing";

    ConnectionGroup g = group(QStringLiteral("G"), 0);
    window.saveGroup(g);
    databaseWindow.toggleGroupCollapsed(g.id);
    window.moveGroup(g.id, 0);
    EXPECT_TRUE(ConnectionManager().groups()[0].isCollapsed);
}

TEST_F(ConnectionManagerTest, DeletingAConnectionRemovesItsIconAndPassword)
{
    const bool keychain = vorn::test::TestEnvironment::hasSecretService();
    ConnectionManager manager;
    Connection doomed = connection(QStringLiteral("Doomed"));
    const Connection kept = connection(QStringLiteral("Kept"));
    QTemporaryDir folder;
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(folder.filePath(QStringLiteral("icon.png"))));
    doomed.customIconFilename = vorn::IconStorageService::shared().copyIcon(folder.filePath(QStringLiteral("icon.png")), doomed.id);
    ASSERT_TRUE(doomed.customIconFilename);
    if (keychain)
        await(KeychainService::savePassword(QStringLiteral("pw"), doomed.id));
    manager.saveConnection(doomed);
    manager.saveConnection(kept);

    // Without a Secret Service the keychain step fails, which is ignored.
    KeychainService::setTimeout(3s);
    await(manager.deleteConnection(doomed));
    KeychainService::setTimeout(10s);
    EXPECT_EQ(manager.connections(), QList<Connection>{kept});
    EXPECT_FALSE(vorn::IconStorageService::shared().getIconURL(*doomed.customIconFilename));
    if (keychain) {
        try {
            await(KeychainService::loadPassword(doomed.id));
            ADD_FAILURE() << "the password is still there";
        } catch (const vorn::KeychainError& error) {
            EXPECT_TRUE(error.isItemNotFound());
        }
    }
}

}  // namespace
