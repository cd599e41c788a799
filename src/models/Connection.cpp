/*
 * Turns a saved connection into JSON and back, into URL text and into a hash. toJson and fromJson
 * mirror each other key by key, so a new stored field has to go into both; the defaulted equality
 * picks it up by itself, while qHash lists its fields by hand. The password is not among the
 * fields: only the URL path fetches it, asynchronously, by the connection's id.
 */
#include "Connection.h"

#include "ConnectionPasswordReader.h"
#include "JsonRecordReader.h"
#include "utilities/UuidText.h"

#include <QHashFunctions>

namespace vorn {

namespace {
QCoro::Task<QString> connectionURLOf(Connection connection)
{
    QString password;
    // Without a user name the reader is not asked, and the URL is written with an empty password.
    if (!connection.username.isEmpty())
        password = co_await ConnectionPasswordReader::read(connection.id);
    co_return ConnectionURL::write(connection, password);
}
}  // namespace

QJsonObject Connection::toJson() const
{
    QJsonObject record{
        {QStringLiteral("id"), uuidText(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("type"), toString(type)},
        {QStringLiteral("host"), host},
        {QStringLiteral("port"), port},
        {QStringLiteral("database"), database},
        {QStringLiteral("username"), username},
        {QStringLiteral("createdAt"), JsonRecordReader::referenceSeconds(createdAt)},
        {QStringLiteral("pageSize"), pageSize},
        {QStringLiteral("sortOrder"), sortOrder},
        {QStringLiteral("sslMode"), toString(sslMode)},
    };
    // From here on a key is written only when its field is set, so that absent and empty stay
    // different in the stored record.
    if (filePath)
        record.insert(QStringLiteral("filePath"), *filePath);
    // JSON has no type for raw bytes; Base64 is plain ASCII, so the Latin-1 conversion loses
    // nothing.
    if (bookmarkData)
        record.insert(QStringLiteral("bookmarkData"), QString::fromLatin1(bookmarkData->toBase64()));
    if (groupId)
        record.insert(QStringLiteral("groupId"), uuidText(*groupId));
    if (label)
        record.insert(QStringLiteral("label"), toString(*label));
    if (customLabel)
        record.insert(QStringLiteral("customLabel"), *customLabel);
    if (customIconFilename)
        record.insert(QStringLiteral("customIconFilename"), *customIconFilename);
    return record;
}

Connection Connection::fromJson(const QJsonValue& record)
{
    // Nothing is caught here, so the first read that throws abandons the partly filled record: the
    // caller gets a whole connection or none.
    const JsonRecordReader reader(record);
    Connection connection;
    connection.id = reader.requiredUuid(QStringLiteral("id"));
    connection.name = reader.requiredString(QStringLiteral("name"));
    // Enums are stored as text, so what toString writes must be a text databaseTypeFromString
    // accepts, or a saved record can't be read again. The same holds for sslMode and label.
    connection.type = reader.requiredCase(QStringLiteral("type"), &databaseTypeFromString);
    connection.host = reader.requiredString(QStringLiteral("host"));
    connection.port = reader.requiredInteger(QStringLiteral("port"));
    connection.database = reader.requiredString(QStringLiteral("database"));
    connection.username = reader.requiredString(QStringLiteral("username"));
    connection.filePath = reader.optionalString(QStringLiteral("filePath"));
    connection.bookmarkData = reader.optionalBytes(QStringLiteral("bookmarkData"));
    connection.createdAt = reader.requiredDate(QStringLiteral("createdAt"));
    connection.pageSize = reader.requiredInteger(QStringLiteral("pageSize"));
    connection.groupId = reader.optionalUuid(QStringLiteral("groupId"));
    connection.sortOrder = reader.requiredInteger(QStringLiteral("sortOrder"));
    connection.sslMode = reader.requiredCase(QStringLiteral("sslMode"), &sslModeFromString);
    connection.label = reader.optionalCase(QStringLiteral("label"), &connectionLabelFromString);
    connection.customLabel = reader.optionalString(QStringLiteral("customLabel"));
    connection.customIconFilename = reader.optionalString(QStringLiteral("customIconFilename"));
    return connection;
}

QString Connection::sqliteFilePath() const
{
    // A filePath that is set but empty still wins; database serves only when filePath is absent.
    return filePath.value_or(database);
}

QCoro::Task<QString> Connection::toConnectionURL() const
{
    // The coroutine gets its own copy, so the record may go while it waits
    // for the password.
    return connectionURLOf(*this);
}

std::optional<ConnectionURL> Connection::parseConnectionURL(const QString& text)
{
    return ConnectionURL::parse(text);
}

namespace {
template <typename T>
size_t hashOptional(const std::optional<T>& value, size_t seed)
{
    // An absent value leaves the seed as it is. Two records that differ only in having "x" as
    // customLabel or as customIconFilename, with the other absent, therefore hash alike; that is
    // allowed, as operator== still tells them apart.
    return value ? QtPrivate::QHashCombine()(seed, *value) : seed;
}
}  // namespace

size_t qHash(const Connection& c, size_t seed)
{
    QtPrivate::QHashCombine combine;
    // Each step feeds its result into the next and depends on the order, so moving a line changes
    // the hash values, though equal connections still agree with each other.
    seed = combine(seed, c.id);
    seed = combine(seed, c.name);
    seed = combine(seed, int(c.type));
    seed = combine(seed, c.host);
    seed = combine(seed, c.port);
    seed = combine(seed, c.database);
    seed = combine(seed, c.username);
    seed = hashOptional(c.filePath, seed);
    seed = hashOptional(c.bookmarkData, seed);
    seed = combine(seed, c.createdAt);
    seed = combine(seed, c.pageSize);
    seed = hashOptional(c.groupId, seed);
    seed = combine(seed, c.sortOrder);
    seed = combine(seed, int(c.sslMode));
    // The label becomes an optional int first, so it enters the hash in the same form as type and
    // sslMode.
    seed = hashOptional(c.label ? std::optional<int>(int(*c.label)) : std::nullopt, seed);
    seed = hashOptional(c.customLabel, seed);
    seed = hashOptional(c.customIconFilename, seed);
    return seed;
}

}  // namespace vorn
