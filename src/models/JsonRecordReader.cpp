/*
 * Checks and converts the fields of one JSON object, which the constructor copies out of the value
 * it is given. Each typed getter fetches its value through required() or optional(), which settle
 * absence and null, and then tests the JSON type before converting. Whatever does not fit ends in
 * fail(), which throws, so a getter returns a fully checked value or does not return.
 */
#include "JsonRecordReader.h"

#include "RecordDecodingError.h"
#include "utilities/UuidText.h"

#include <QTimeZone>
#include <cmath>

namespace vorn {

namespace {
// 2001-01-01 00:00:00 UTC in milliseconds since the Unix epoch.
constexpr qint64 referenceDateMSecs = 978307200000;
// Far beyond any real date, and safely inside what a 64-bit count of
// milliseconds can hold.
constexpr double largestReferenceSeconds = 1e15;

[[noreturn]] void fail(const QString& key, const QString& problem)
{
    throw RecordDecodingError(key, problem);
}

QString stringOf(const QString& key, const QJsonValue& value)
{
    if (!value.isString())
        fail(key, QStringLiteral("is not a text"));
    return value.toString();
}

QUuid uuidOf(const QString& key, const QJsonValue& value)
{
    const QString text = stringOf(key, value);
    const QUuid id = QUuid::fromString(text);
    // fromString also takes braces, and gives the null UUID on failure:
    // only the 36-character form, in either letter case, is a UUID here.
    if (text.size() != 36 || uuidText(id) != text.toUpper())
        fail(key, QStringLiteral("is not a UUID"));
    return id;
}
}  // namespace

JsonRecordReader::JsonRecordReader(const QJsonValue& record)
{
    // The key is empty because the record as a whole is at fault, not one field.
    if (!record.isObject())
        fail(QString(), QStringLiteral("it is not a JSON object"));
    m_record = record.toObject();
}

QJsonValue JsonRecordReader::required(const QString& key) const
{
    // value() gives undefined for an absent key, which lets the error tell a missing key from one
    // stored as null.
    const QJsonValue value = m_record.value(key);
    if (value.isUndefined())
        fail(key, QStringLiteral("is missing"));
    if (value.isNull())
        fail(key, QStringLiteral("is null"));
    return value;
}

std::optional<QJsonValue> JsonRecordReader::optional(const QString& key) const
{
    const QJsonValue value = m_record.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

QString JsonRecordReader::requiredString(const QString& key) const
{
    return stringOf(key, required(key));
}

std::optional<QString> JsonRecordReader::optionalString(const QString& key) const
{
    const std::optional<QJsonValue> value = optional(key);
    if (!value)
        return std::nullopt;
    return stringOf(key, *value);
}

qint64 JsonRecordReader::requiredInteger(const QString& key) const
{
    const QJsonValue value = required(key);
    if (!value.isDouble())
        fail(key, QStringLiteral("is not a number"));
    // A value held as an integer comes out as LongLong and is returned exactly. Through a double,
    // 9007199254740993 (2^53 + 1) would be rounded to 9007199254740992.
    const QVariant number = value.toVariant();
    if (number.typeId() == QMetaType::LongLong)
        return number.toLongLong();
    const double real = number.toDouble();
    // A double such as 3.0 passes as 3, while 2.5 fails. NaN fails here too, since it differs from
    // itself.
    if (std::trunc(real) != real)
        fail(key, QStringLiteral("is not a whole number"));
    // 2^63 itself is out of range; every double below it converts exactly.
    if (!(std::fabs(real) < 9223372036854775808.0))
        fail(key, QStringLiteral("is out of range"));
    return qint64(real);
}

bool JsonRecordReader::requiredBool(const QString& key) const
{
    const QJsonValue value = required(key);
    if (!value.isBool())
        fail(key, QStringLiteral("is not true or false"));
    return value.toBool();
}

QUuid JsonRecordReader::requiredUuid(const QString& key) const
{
    return uuidOf(key, required(key));
}

std::optional<QUuid> JsonRecordReader::optionalUuid(const QString& key) const
{
    const std::optional<QJsonValue> value = optional(key);
    if (!value)
        return std::nullopt;
    return uuidOf(key, *value);
}

QDateTime JsonRecordReader::requiredDate(const QString& key) const
{
    const QJsonValue value = required(key);
    if (!value.isDouble())
        fail(key, QStringLiteral("is not a number"));
    const double seconds = value.toDouble();
    // Written as a negated comparison so that NaN, for which every ordering is false, is rejected
    // as well.
    if (!(std::fabs(seconds) <= largestReferenceSeconds))
        fail(key, QStringLiteral("is out of range"));
    // Rounds to the nearest millisecond: 1.5 seconds become 1500 + 978307200000 = 978307201500.
    // The bound above keeps the product within 1e18, which fits a qint64.
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0) + referenceDateMSecs, QTimeZone::utc());
}

std::optional<QByteArray> JsonRecordReader::optionalBytes(const QString& key) const
{
    const std::optional<QJsonValue> value = optional(key);
    if (!value)
        return std::nullopt;
    // Without the abort option the decoder skips invalid characters and returns whatever bytes
    // remain.
    const QByteArray::FromBase64Result bytes =
        QByteArray::fromBase64Encoding(stringOf(key, *value).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        fail(key, QStringLiteral("is not Base64"));
    return *bytes;
}

void JsonRecordReader::failUnknownCase(const QString& key, const QString& text)
{
    fail(key, QStringLiteral("names no known value: \"%1\"").arg(text));
}

double JsonRecordReader::referenceSeconds(const QDateTime& date)
{
    // The inverse of requiredDate: 978307201500 ms gives 1.5. Dates before the reference come out
    // negative.
    return double(date.toMSecsSinceEpoch() - referenceDateMSecs) / 1000.0;
}

}  // namespace vorn
