/*
 * Builds, reads, compares and hashes one value of an edit, held as a kind and a payload. Typed and
 * loaded text both end in typed(), which picks a kind by column type and falls back to plain text
 * when the text does not parse. Decimals are brought to one canonical notation on the way in, so
 * equality and hashing can work on the stored text. The readers return an empty or zero value when
 * the kind does not fit, so a caller must look at kind() to tell a real zero from a mismatch.
 */
#include "EditValue.h"

#include "utilities/AsciiDigit.h"

#include <QHashFunctions>
#include <QStringList>
#include <charconv>

namespace vorn {

namespace {

// Blanks (any space separator) and tabs; line breaks stay.
bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Returns a view into the caller's characters, which must outlive it. For text of blanks alone,
// begin reaches end and the result is empty.
QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// An optional sign and one or more ASCII digits, within the 64-bit range.
std::optional<qint64> readInteger(QStringView text)
{
    const qsizetype digitsStart = (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) ? 1 : 0;
    // Refuses a lone sign and also empty text, so text[0] exists further down.
    if (digitsStart == text.size())
        return std::nullopt;
    for (qsizetype i = digitsStart; i < text.size(); ++i) {
        if (!isAsciiDigit(text[i]))
            return std::nullopt;
    }
    // std::from_chars reads a minus but not a plus, so "+42" is passed as "42". Only a sign and
    // ASCII digits are left by now, so the conversion to Latin-1 loses nothing.
    const QByteArray latin = text.sliced(text[0] == u'+' ? 1 : 0).toLatin1();
    qint64 value = 0;
    const auto [end, error] = std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
    // A number outside the range, such as 9223372036854775808, is refused here; in a bigint column
    // typed() then keeps it as text with all its digits.
    if (error != std::errc() || end != latin.constData() + latin.size())
        return std::nullopt;
    return value;
}

// Exponents beyond this are refused rather than written out in full.
constexpr qint64 largestExponent = 100000;

// The canonical plain notation of a decimal number: no exponent, no leading
// zeros before the point, no trailing zeros after it, "0" for zero. Reads an
// optional sign, digits with at most one point (at least one digit) and an
// optional exponent; anything else is not a number.
std::optional<QString> plainDecimal(QStringView text)
{
    qsizetype i = 0;
    const qsizetype size = text.size();
    bool negative = false;
    if (i < size && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';

    QString digits;
    qint64 fractionDigits = 0;
    bool seenPoint = false;
    for (; i < size; ++i) {
        if (isAsciiDigit(text[i])) {
            digits += text[i];
            fractionDigits += seenPoint ? 1 : 0;
        } else if (text[i] == u'.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (digits.isEmpty())
        return std::nullopt;

    qint64 exponent = 0;
    if (i < size && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < size && (text[i] == u'+' || text[i] == u'-'))
            negativeExponent = text[i++] == u'-';
        const qsizetype exponentStart = i;
        for (; i < size && isAsciiDigit(text[i]); ++i) {
            exponent = exponent * 10 + (text[i].unicode() - u'0');
            // Checking after each digit also keeps the multiplication from overflowing on a long
            // run of digits. The sign is applied later, so the bound holds for negative exponents
            // too.
            if (exponent > largestExponent)
                return std::nullopt;
        }
        if (i == exponentStart)
            return std::nullopt;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != size)
        return std::nullopt;

    // From here the number is digits times ten to the exponent. "1.5e-3" has the digits 15, one of
    // them after the point, so the exponent becomes -3 - 1 = -4.
    exponent -= fractionDigits;
    qsizetype firstSignificant = 0;
    while (firstSignificant < digits.size() && digits[firstSignificant] == u'0')
        ++firstSignificant;
    digits.remove(0, firstSignificant);
    // Nothing but zeros was read. The sign is dropped as well, so "-0.00" and "0" become the same
    // text.
    if (digits.isEmpty())
        return QStringLiteral("0");
    // Trailing zeros move into the exponent so that equal numbers get equal text: "12.50" goes
    // from 1250 and -2 to 125 and -1, the same as "12.5".
    while (digits.endsWith(u'0')) {
        digits.chop(1);
        ++exponent;
    }

    QString plain = negative ? QStringLiteral("-") : QString();
    if (exponent >= 0) {
        plain += digits + QString(exponent, u'0');
    } else {
        // The place of the point, counted from the left of the digits. 125 and -1 give 3 - 1 = 2,
        // hence "12.5"; 15 and -4 give 2 - 4 = -2, so two zeros follow the point, hence "0.0015".
        const qint64 pointPosition = digits.size() + exponent;
        if (pointPosition > 0)
            plain += digits.left(pointPosition) + u'.' + digits.mid(pointPosition);
        else
            plain += QStringLiteral("0.") + QString(-pointPosition, u'0') + digits;
    }
    return plain;
}

// Expects the type in lower case. The substring tests let through forms such as "numeric(10,2)"
// and "double precision"; real and money match only as whole names.
bool isDecimalType(const QString& type)
{
    return type.contains(u"float") || type.contains(u"double") || type.contains(u"numeric") || type.contains(u"decimal")
        || type == u"real" || type == u"money";
}

bool isIntegerType(const QString& type)
{
    return type.contains(u"int") || type == u"serial" || type == u"bigserial" || type == u"smallserial";
}

std::optional<bool> readBooleanWord(QStringView text)
{
    const QString word = text.toString().toLower();
    if (word == u"true" || word == u"t" || word == u"1" || word == u"yes")
        return true;
    if (word == u"false" || word == u"f" || word == u"0" || word == u"no")
        return false;
    return std::nullopt;
}

}  // namespace

EditValue EditValue::string(QString text)
{
    return EditValue(Kind::string, std::move(text));
}

EditValue EditValue::integer(qint64 value)
{
    return EditValue(Kind::integer, value);
}

std::optional<EditValue> EditValue::decimal(QStringView text)
{
    std::optional<QString> plain = plainDecimal(text);
    if (!plain)
        return std::nullopt;
    return EditValue(Kind::decimal, std::move(*plain));
}

EditValue EditValue::boolean(bool value)
{
    // Shares the qint64 payload with integers and dates; only the kind tells them apart.
    return EditValue(Kind::boolean, qint64(value ? 1 : 0));
}

EditValue EditValue::date(const QDateTime& instant)
{
    // Only the instant is kept, not its time zone, so the same moment given in two zones makes
    // equal values.
    return EditValue(Kind::date, instant.toMSecsSinceEpoch());
}

EditValue EditValue::data(QByteArray bytes)
{
    return EditValue(Kind::data, std::move(bytes));
}

EditValue EditValue::json(QString text)
{
    return EditValue(Kind::json, std::move(text));
}

EditValue EditValue::array(QList<EditValue> elements)
{
    // Copies of the value share this one list, which is const and so cannot change under any of
    // them.
    return EditValue(Kind::array, std::make_shared<const QList<EditValue>>(std::move(elements)));
}

EditValue EditValue::sqlDefault()
{
    return EditValue(Kind::sqlDefault, std::monostate());
}

EditValue EditValue::from(const QString& text, const QString& columnType)
{
    const QStringView trimmed = trimBlanks(text);
    // Only texts as long as "NULL" or "DEFAULT" can be keywords, so others skip the upper-case
    // copy.
    if (trimmed.size() == 4 || trimmed.size() == 7) {
        const QString keyword = trimmed.toString().toUpper();
        if (keyword == u"NULL")
            return null();
        if (keyword == u"DEFAULT")
            return sqlDefault();
    }
    // Trimming applies to text columns too: " abc " is kept as "abc". Loaded cells do not come
    // this way and keep their blanks.
    return typed(trimmed.size() == text.size() ? text : trimmed.toString(), columnType);
}

EditValue EditValue::fromLoaded(const std::optional<QString>& cell, const QString& columnType)
{
    if (!cell)
        return null();
    return typed(*cell, columnType);
}

// The tests run in order, and a text that does not parse falls through to the next: "yes" in a
// boolean column becomes true, while "maybe" ends as a string. Nothing is rejected here, so bad
// input reaches the SQL as a quoted literal.
EditValue EditValue::typed(const QString& text, const QString& columnType)
{
    const QString type = columnType.toLower();
    if (type.contains(u"bool")) {
        if (const std::optional<bool> value = readBooleanWord(text))
            return boolean(*value);
    }
    if (isIntegerType(type)) {
        if (const std::optional<qint64> value = readInteger(text))
            return integer(*value);
    }
    if (isDecimalType(type)) {
        if (std::optional<EditValue> value = decimal(text))
            return std::move(*value);
    }
    if (type == u"json" || type == u"jsonb")
        return json(text);
    return string(text);
}

QString EditValue::text() const
{
    const QString* text = std::get_if<QString>(&m_payload);
    return text ? *text : QString();
}

qint64 EditValue::integerValue() const
{
    const qint64* number = std::get_if<qint64>(&m_payload);
    // The kind is checked as well as the payload, since a boolean or a date would otherwise pass
    // its number off as an integer.
    return m_kind == Kind::integer && number ? *number : 0;
}

bool EditValue::boolValue() const
{
    const qint64* number = std::get_if<qint64>(&m_payload);
    return m_kind == Kind::boolean && number && *number != 0;
}

QDateTime EditValue::dateValue() const
{
    const qint64* milliseconds = std::get_if<qint64>(&m_payload);
    if (m_kind != Kind::date || !milliseconds)
        return {};
    return QDateTime::fromMSecsSinceEpoch(*milliseconds, Qt::UTC);
}

QByteArray EditValue::bytes() const
{
    const QByteArray* bytes = std::get_if<QByteArray>(&m_payload);
    return bytes ? *bytes : QByteArray();
}

QList<EditValue> EditValue::elements() const
{
    const Elements* elements = std::get_if<Elements>(&m_payload);
    return elements ? **elements : QList<EditValue>();
}

QString EditValue::displayValue() const
{
    // Nothing is quoted or escaped, so the string "NULL" and SQL NULL look alike here. SQL text
    // comes from EditSqlText::literal() instead.
    switch (m_kind) {
    case Kind::string:
    case Kind::json:
    case Kind::decimal:
        return text();
    case Kind::integer:
        return QString::number(integerValue());
    case Kind::boolean:
        return boolValue() ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::date:
        return dateValue().toString(Qt::ISODate);
    case Kind::data:
        return QStringLiteral("<binary: %1 bytes>").arg(bytes().size());
    case Kind::array: {
        QStringList texts;
        for (const EditValue& element : elements())
            texts.append(element.displayValue());
        return u'[' + texts.join(QStringLiteral(", ")) + u']';
    }
    case Kind::null:
        return QStringLiteral("NULL");
    case Kind::sqlDefault:
        return QStringLiteral("DEFAULT");
    }
    return {};
}

bool EditValue::operator==(const EditValue& other) const
{
    if (m_kind != other.m_kind)
        return false;
    // The payload of an array is a shared pointer, whose own comparison looks at the address.
    // Comparing the lists makes separately built arrays with the same elements equal.
    if (m_kind == Kind::array)
        return elements() == other.elements();
    return m_payload == other.m_payload;
}

size_t qHash(const EditValue& value, size_t seed)
{
    using ::qHash;
    // Seeding with the kind tends to separate integer 1 from boolean true, which hold the same
    // number but are not equal.
    const size_t kindHash = qHash(int(value.m_kind), seed);
    switch (value.m_kind) {
    case EditValue::Kind::array: {
        const QList<EditValue> elements = value.elements();
        // Hashes the contents and not the pointer, because equal arrays must hash alike. Each
        // result seeds the next, so the order of the elements counts.
        size_t hash = qHash(elements.size(), kindHash);
        for (const EditValue& element : elements)
            hash = qHash(element, hash);
        return hash;
    }
    case EditValue::Kind::data:
        return qHash(value.bytes(), kindHash);
    case EditValue::Kind::string:
    case EditValue::Kind::json:
    case EditValue::Kind::decimal:
        return qHash(std::get<QString>(value.m_payload), kindHash);
    case EditValue::Kind::integer:
    case EditValue::Kind::boolean:
    case EditValue::Kind::date:
        return qHash(std::get<qint64>(value.m_payload), kindHash);
    case EditValue::Kind::null:
    case EditValue::Kind::sqlDefault:
        break;
    }
    return kindHash;
}

}  // namespace vorn
