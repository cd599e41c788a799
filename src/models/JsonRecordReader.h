#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace vorn {

// Reads the fields of a stored JSON record strictly: a required key that is
// missing or null, a value of the wrong JSON type, a text that is no UUID or
// no Base64 throws a RecordDecodingError naming the key. An optional key that
// is absent or null reads as nothing. Dates are seconds since
// 2001-01-01 00:00:00 UTC.
class JsonRecordReader {
public:
    // A value that is no JSON object cannot be read at all.
    explicit JsonRecordReader(const QJsonValue& record);

    QString requiredString(const QString& key) const;
    std::optional<QString> optionalString(const QString& key) const;
    qint64 requiredInteger(const QString& key) const;
    bool requiredBool(const QString& key) const;
    QUuid requiredUuid(const QString& key) const;
    std::optional<QUuid> optionalUuid(const QString& key) const;
    QDateTime requiredDate(const QString& key) const;
    std::optional<QByteArray> optionalBytes(const QString& key) const;

    // The raw text of an enumeration, turned into its case by fromString.
    template <typename Enum>
    Enum requiredCase(const QString& key, std::optional<Enum> (*fromString)(const QString&)) const
    {
        return caseOf(key, requiredString(key), fromString);
    }
    template <typename Enum>
    std::optional<Enum> optionalCase(const QString& key, std::optional<Enum> (*fromString)(const QString&)) const
    {
        const std::optional<QString> text = optionalString(key);
        if (!text)
            return std::nullopt;
        return caseOf(key, *text, fromString);
    }

    // How a record stores a date.
    static double referenceSeconds(const QDateTime& date);

private:
    template <typename Enum>
    static Enum caseOf(const QString& key, const QString& text, std::optional<Enum> (*fromString)(const QString&))
    {
        const std::optional<Enum> value = fromString(text);
        if (!value)
            failUnknownCase(key, text);
        return *value;
    }
    [[noreturn]] static void failUnknownCase(const QString& key, const QString& text);
    QJsonValue required(const QString& key) const;
    std::optional<QJsonValue> optional(const QString& key) const;

    QJsonObject m_record;
};

}  // namespace vorn
