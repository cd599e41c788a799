#include "models/Connection.h"
#include "models/ConnectionGroup.h"
#include "models/RecordDecodingError.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

using vorn::Connection;
using vorn::ConnectionGroup;
using vorn::ConnectionLabel;
using vorn::DatabaseType;
using vorn::RecordDecodingError;
using vorn::SSLMode;

namespace {

const QUuid someId = QUuid::fromString(QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301"));
const QUuid someGroupId = QUuid::fromString(QStringLiteral("a0b1c2d3-e4f5-4617-8899-aabbccddeeff"));

Connection fullConnection()
{
    Connection c;
    c.id = someId;
    c.name = QStringLiteral("Orders \xE2\x80\x94 production");
    c.type = DatabaseType::mariadb;
    c.host = QStringLiteral("db.example.com");
    c.port = 3307;
    c.database = QStringLiteral("orders");
    c.username = QStringLiteral("admin");
    c.filePath = QStringLiteral("/data/app.db");
    c.bookmarkData = QByteArray("\x00\x01\xFE\xFF"
                                "bookmark",
                                12);
    c.createdAt = QDateTime(QDate(2024, 5, 17), QTime(9, 30, 15, 250), QTimeZone::utc());
    c.pageSize = 500;
    c.groupId = someGroupId;
    c.sortOrder = 4;
    c.sslMode = SSLMode::require;
    c.label = ConnectionLabel::staging;
    c.customLabel = QStringLiteral("EU");
    c.customIconFilename = QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301.png");
    return c;
}

Connection minimalConnection()
{
    Connection c = fullConnection();
    c.filePath.reset();
    c.bookmarkData.reset();
    c.groupId.reset();
    c.label.reset();
    c.customLabel.reset();
    c.customIconFilename.reset();
    return c;
}

QByteArray compact(const QJsonValue& value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

QJsonObject parsedObject(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

TEST(ConnectionTest, StoresEveryFieldInTheStoredForm)
{
    const QJsonObject json = fullConnection().toJson();
    EXPECT_EQ(json.keys().size(), 17);
    EXPECT_EQ(json[QStringLiteral("id")], QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301"));
    EXPECT_EQ(json[QStringLiteral("groupId")], QStringLiteral("A0B1C2D3-E4F5-4617-8899-AABBCCDDEEFF"));
    EXPECT_EQ(json[QStringLiteral("type")], QStringLiteral("MariaDB"));
    EXPECT_EQ(json[QStringLiteral("sslMode")], QStringLiteral("Require"));
    EXPECT_EQ(json[QStringLiteral("label")], QStringLiteral("Staging"));
    EXPECT_EQ(json[QStringLiteral("bookmarkData")], QStringLiteral("AAH+/2Jvb2ttYXJr"));
    // 2024-05-17 09:30:15.25 UTC is 737631015.25 s after 2001-01-01 UTC.
    EXPECT_EQ(json[QStringLiteral("createdAt")].toDouble(), 737631015.25);
    EXPECT_EQ(compact(json).count("\"port\":3307"), 1) << "integers are written without a fraction";

    EXPECT_EQ(Connection::fromJson(json), fullConnection());
    // Vorn's own output reads and writes back to the same bytes.
    const QByteArray bytes = compact(json);
    EXPECT_EQ(compact(Connection::fromJson(QJsonDocument::fromJson(bytes).object()).toJson()), bytes);
}

TEST(ConnectionTest, AbsentOptionalFieldsAreLeftOut)
{
    const QJsonObject json = minimalConnection().toJson();
    for (const char* key : {"filePath", "bookmarkData", "groupId", "label", "customLabel", "customIconFilename"})
        EXPECT_FALSE(json.contains(QString::fromLatin1(key))) << key;
    EXPECT_EQ(Connection::fromJson(json), minimalConnection());

    // Null optional keys read as absent, unknown keys are ignored, ids are
    // read in either letter case and written in upper case.
    QJsonObject other = json;
    other.insert(QStringLiteral("label"), QJsonValue::Null);
    other.insert(QStringLiteral("futureField"), 42);
    other.insert(QStringLiteral("groupId"), QStringLiteral("a0b1c2d3-e4f5-4617-8899-aabbccddeeff"));
    const Connection read = Connection::fromJson(other);
    EXPECT_FALSE(read.label);
    EXPECT_EQ(read.groupId, someGroupId);
    EXPECT_EQ(read.toJson()[QStringLiteral("groupId")], QStringLiteral("A0B1C2D3-E4F5-4617-8899-AABBCCDDEEFF"));
    EXPECT_FALSE(read.toJson().contains(QStringLiteral("futureField")));
}

TEST(ConnectionTest, EveryRequiredKeyIsRequired)
{
    for (const char* key : {"id", "name", "type", "host", "port", "database", "username", "createdAt", "pageSize",
                            "sortOrder", "sslMode"}) {
        QJsonObject json = minimalConnection().toJson();
        json.remove(QString::fromLatin1(key));
        EXPECT_THROW(Connection::fromJson(json), RecordDecodingError) << key << " missing";
        json.insert(QString::fromLatin1(key), QJsonValue::Null);
        EXPECT_THROW(Connection::fromJson(json), RecordDecodingError) << key << " null";
    }
}

TEST(ConnectionTest, ValuesOfTheWrongKindFailToDecode)
{
    const struct {
        const char* key;
        QJsonValue value;
    } cases[] = {
        {"id", QStringLiteral("not-a-uuid")},
        {"id", QStringLiteral("{3f2504e0-4f89-11d3-9a0c-0305e82c3301}")},
        {"name", 7},
        {"type", QStringLiteral("Oracle")},
        {"type", QStringLiteral("postgresql")},
        {"sslMode", QStringLiteral("verify-full")},
        {"port", QStringLiteral("5432")},
        {"port", 5432.5},
        {"port", 1e30},
        {"pageSize", true},
        {"createdAt", QStringLiteral("2024-05-17")},
        {"createdAt", 1e300},
        {"filePath", 12},
        {"groupId", QStringLiteral("group-1")},
        {"label", QStringLiteral("production")},
        {"bookmarkData", QStringLiteral("not base64!")},
    };
    for (const auto& c : cases) {
        QJsonObject json = minimalConnection().toJson();
        json.insert(QString::fromLatin1(c.key), c.value);
        try {
            Connection::fromJson(json);
            ADD_FAILURE() << c.key << " = " << compact(QJsonArray{c.value}).toStdString() << " was accepted";
        } catch (const RecordDecodingError& error) {
            EXPECT_EQ(error.key(), QString::fromLatin1(c.key));
            EXPECT_TRUE(error.description().contains(QString::fromLatin1(c.key)));
        }
    }
    EXPECT_THROW(Connection::fromJson(QJsonValue(QStringLiteral("a text"))), RecordDecodingError);
    EXPECT_THROW(Connection::fromJson(QJsonArray{}), RecordDecodingError);
}

TEST(ConnectionTest, ReadsAStoredRecordWrittenByHand)
{
    const Connection read = Connection::fromJson(parsedObject(
        R"({"sslMode":"Prefer","sortOrder":0,"pageSize":1000,"createdAt":0,"username":"","database":"/tmp/x.db",)"
        R"("port":0,"host":"","type":"SQLite","name":"Local file","id":"00000000-0000-0000-0000-000000000001"})"));
    EXPECT_EQ(read.type, DatabaseType::sqlite);
    EXPECT_EQ(read.createdAt, QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()));
    EXPECT_EQ(read.sqliteFilePath(), QStringLiteral("/tmp/x.db")) << "database stands in for a missing filePath";
    EXPECT_EQ(fullConnection().sqliteFilePath(), QStringLiteral("/data/app.db"));
}

TEST(ConnectionTest, EqualityAndHashingCoverEveryField)
{
    Connection other = fullConnection();
    EXPECT_EQ(other, fullConnection());
    EXPECT_EQ(qHash(other), qHash(fullConnection()));
    other.createdAt = other.createdAt.addMSecs(1);
    EXPECT_NE(other, fullConnection());
    EXPECT_NE(minimalConnection(), fullConnection());
}

TEST(ConnectionTest, LabelsByRawText)
{
    const QStringList raw = {QStringLiteral("Production"), QStringLiteral("Staging"), QStringLiteral("Development"),
                             QStringLiteral("Testing"), QStringLiteral("Local")};
    ASSERT_EQ(vorn::allConnectionLabels().size(), raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        EXPECT_EQ(toString(vorn::allConnectionLabels()[i]), raw[i]);
        EXPECT_EQ(vorn::connectionLabelFromString(raw[i]), vorn::allConnectionLabels()[i]);
    }
    EXPECT_FALSE(vorn::connectionLabelFromString(QStringLiteral("production")));
    EXPECT_FALSE(vorn::connectionLabelFromString(QString()));
}

TEST(ConnectionGroupTest, StoresAndRequiresEveryField)
{
    ConnectionGroup group{someGroupId, QStringLiteral("Clients"), true,
                          QDateTime(QDate(2001, 1, 2), QTime(0, 0, 1, 500), QTimeZone::utc()), 3};
    const QJsonObject json = group.toJson();
    EXPECT_EQ(compact(json),
              QByteArray(R"({"createdAt":86401.5,"id":"A0B1C2D3-E4F5-4617-8899-AABBCCDDEEFF","isCollapsed":true,)"
                         R"("name":"Clients","sortOrder":3})"));
    EXPECT_EQ(ConnectionGroup::fromJson(json), group);
    for (const QString& key : json.keys()) {
        QJsonObject missing = json;
        missing.remove(key);
        EXPECT_THROW(ConnectionGroup::fromJson(missing), RecordDecodingError) << key.toStdString();
    }
    QJsonObject wrong = json;
    wrong.insert(QStringLiteral("isCollapsed"), 1);
    EXPECT_THROW(ConnectionGroup::fromJson(wrong), RecordDecodingError);
    EXPECT_EQ(ConnectionGroup::noGroupId.toString(QUuid::WithoutBraces), QStringLiteral("00000000-0000-0000-0000-000000000000"));
}

}  // namespace
