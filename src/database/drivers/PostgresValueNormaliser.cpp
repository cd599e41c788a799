/*
 * Parses the server's text according to the column's form and writes the display text into a stack
 * buffer, or returns -1 so that the caller keeps the server's text. Date, time and number
 * conversions must consume the whole value, so leftover characters such as a BC suffix mean -1.
 * The conversions do not check the buffer's end; the input limit in appendCell() and normalised()
 * leaves them room.
 */
#include "PostgresValueNormaliser.h"

#include "DoubleText.h"

#include "database/QueryResult.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace vorn {

namespace {

using Form = PostgresValueNormaliser::Form;

// Room for the longest text any conversion writes.
constexpr int bufferSize = 128;

namespace oid {
// PostgreSQL gives its built-in types fixed OIDs, so they can be compared without a catalogue
// lookup.
constexpr unsigned int boolean = 16, real = 700, doublePrecision = 701, date = 1082, timestamp = 1114,
                       timestampWithZone = 1184, uuid = 2950;
}

// Appends without a bounds check or a terminating zero, so the text is valid only together with
// length().
class Writer {
public:
    explicit Writer(char* out)
        : m_start(out), m_position(out) {}

    void text(std::string_view text)
    {
        for (char c : text)
            *m_position++ = c;
    }
    void character(char c) { *m_position++ = c; }
    // Pads with leading zeros and never cuts: 7 with two digits gives "07", and the year 12024
    // with four gives "12024".
    void number(qint64 value, int minimumDigits = 1)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        for (auto count = end - digits; count < minimumDigits; ++count)
            character('0');
        text(std::string_view(digits, size_t(end - digits)));
    }
    int length() const { return int(m_position - m_start); }

private:
    char* m_start;
    char* m_position;
};

// Reads the fixed layouts of the server's ISO date and time texts.
class Reader {
public:
    explicit Reader(std::string_view text)
        : m_text(text) {}

    // Takes at most `maximum` digits and leaves any further ones for the next read to trip over.
    // The callers ask for 9 at most, which cannot overflow a qint64. Digits stay consumed when
    // there are too few, so a failed read has to end the parse.
    bool digits(int minimum, int maximum, qint64& value, int* digitCount = nullptr)
    {
        int count = 0;
        value = 0;
        while (count < maximum && m_position < m_text.size() && m_text[m_position] >= '0' && m_text[m_position] <= '9') {
            value = value * 10 + (m_text[m_position] - '0');
            ++m_position;
            ++count;
        }
        if (digitCount)
            *digitCount = count;
        return count >= minimum;
    }
    // Moves on only when the character matches, so it can also test for an optional part.
    bool literal(char c)
    {
        if (m_position >= m_text.size() || m_text[m_position] != c)
            return false;
        ++m_position;
        return true;
    }
    bool next(char c) const { return m_position < m_text.size() && m_text[m_position] == c; }
    bool atEnd() const { return m_position == m_text.size(); }

private:
    std::string_view m_text;
    size_t m_position = 0;
};

// Fields that are not read stay 0, which makes a date without a time midnight.
struct DateTime {
    qint64 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, microsecond = 0;
};

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
qint64 daysFromCivil(qint64 year, qint64 month, qint64 day)
{
    // Years are counted from March, so the leap day comes last and January and February belong to
    // the year before. 1970-01-01 becomes year 1969, which is era 4 and year 369 of that era.
    year -= month <= 2;
    // Integer division rounds toward zero, so a negative year is shifted first to round the era
    // down.
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    // An era is 400 years or 146097 days. For 1970-01-01 the day of the year is 306 and the day of
    // the era 135080, and 4 * 146097 + 135080 - 719468 is 0.
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The inverse of daysFromCivil(), which sets only the date fields. Day 0 becomes 719468, so era 4
// and day 135080 of it; that is year 369 of the era, day 306 and shifted month 10, which is 1
// January 1970.
void civilFromDays(qint64 days, DateTime& date)
{
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153;
    date.day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    date.month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    // Shifted months 10 and 11 are January and February, which lie in the next calendar year.
    date.year = yearOfEra + era * 400 + (date.month <= 2);
}

bool readDate(Reader& reader, DateTime& value)
{
    // Years past 9999 have more than four digits, so only the month and day have a fixed width.
    return reader.digits(4, 9, value.year) && reader.literal('-') && reader.digits(2, 2, value.month)
        && reader.literal('-') && reader.digits(2, 2, value.day);
}

bool readTime(Reader& reader, DateTime& value)
{
    if (!(reader.digits(2, 2, value.hour) && reader.literal(':') && reader.digits(2, 2, value.minute)
          && reader.literal(':') && reader.digits(2, 2, value.second)))
        return false;
    if (!reader.literal('.'))
        return true;
    qint64 fraction = 0;
    int count = 0;
    if (!reader.digits(1, 6, fraction, &count))
        return false;
    // The digits are a decimal fraction, not a count: ".5" is read as 5 and scaled to 500000
    // microseconds.
    for (; count < 6; ++count)
        fraction *= 10;
    value.microsecond = fraction;
    return true;
}

// "+05:30", "-03" or "+05:30:15": the zone's offset east of UTC in seconds.
bool readOffset(Reader& reader, qint64& seconds)
{
    // Looked at before literal() consumes the sign.
    const bool east = reader.next('+');
    if (!reader.literal('+') && !reader.literal('-'))
        return false;
    qint64 hours = 0, minutes = 0, rest = 0;
    if (!reader.digits(2, 2, hours))
        return false;
    if (reader.literal(':') && !reader.digits(2, 2, minutes))
        return false;
    if (reader.literal(':') && !reader.digits(2, 2, rest))
        return false;
    // The sign covers the minutes and seconds too: "-03:30" is -12600 seconds.
    seconds = (hours * 3600 + minutes * 60 + rest) * (east ? 1 : -1);
    return true;
}

void writeDateTime(Writer& writer, const DateTime& value)
{
    writer.number(value.year, 4);
    writer.character('-');
    writer.number(value.month, 2);
    writer.character('-');
    writer.number(value.day, 2);
    writer.character(' ');
    writer.number(value.hour, 2);
    writer.character(':');
    writer.number(value.minute, 2);
    writer.character(':');
    writer.number(value.second, 2);
    writer.character('.');
    writer.number(value.microsecond, 6);
}

// "2024-03-05" becomes "2024-03-05 00:00:00.000000", with no shift between zones.
int writeDate(std::string_view text, char* out)
{
    Reader reader(text);
    DateTime value;
    if (!readDate(reader, value) || !reader.atEnd())
        return -1;
    Writer writer(out);
    writeDateTime(writer, value);
    return writer.length();
}

int writeTimestamp(std::string_view text, char* out)
{
    Reader reader(text);
    DateTime value;
    if (!readDate(reader, value) || !reader.literal(' ') || !readTime(reader, value) || !reader.atEnd())
        return -1;
    Writer writer(out);
    writeDateTime(writer, value);
    return writer.length();
}

int writeTimestampInUtc(std::string_view text, char* out)
{
    Reader reader(text);
    DateTime value;
    qint64 offset = 0;
    if (!readDate(reader, value) || !reader.literal(' ') || !readTime(reader, value) || !readOffset(reader, offset)
        || !reader.atEnd())
        return -1;
    // Local time minus the offset east of UTC is UTC. The microseconds stay as read, since offsets
    // are whole seconds.
    const qint64 seconds = daysFromCivil(value.year, value.month, value.day) * 86400 + value.hour * 3600
        + value.minute * 60 + value.second - offset;
    qint64 days = seconds / 86400, secondOfDay = seconds % 86400;
    // Before 1970 the remainder can be negative. "1970-01-01 02:00:00+05:30" gives -12600 seconds,
    // which becomes day -1 and second 73800, so 1969-12-31 20:30:00.
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        days -= 1;
    }
    civilFromDays(days, value);
    // The shift can move the first hours of year 1 into year 0, as with "0001-01-01 00:00:00+01";
    // such a value keeps the server's text.
    if (value.year < 1)
        return -1;
    value.hour = secondOfDay / 3600;
    value.minute = secondOfDay / 60 % 60;
    value.second = secondOfDay % 60;
    Writer writer(out);
    writeDateTime(writer, value);
    return writer.length();
}

template <typename Number>
int writeFloatingPoint(std::string_view text, char* out)
{
    // Parsed at the column's own precision: a real is rounded to float before it is widened to
    // double.
    Number value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return -1;
    // PostgreSQL writes an exponent from 1e16 on.
    return int(writeShortestDouble(double(value), out, std::nextafter(1e16, 0.0)));
}

int writeBoolean(std::string_view text, char* out)
{
    Writer writer(out);
    if (text == "t")
        writer.text("true");
    else if (text == "f")
        writer.text("false");
    else
        return -1;
    return writer.length();
}

// Checks only the length, 32 hexadecimal digits and 4 hyphens; characters outside a to f are
// copied as they are.
int writeUpperCase(std::string_view text, char* out)
{
    if (text.size() != 36)
        return -1;
    for (size_t index = 0; index < text.size(); ++index) {
        const char c = text[index];
        out[index] = c >= 'a' && c <= 'f' ? char(c - 'a' + 'A') : c;
    }
    return int(text.size());
}

// The converted text in `out` and its length, or -1 to keep the server's text.
int convert(Form form, std::string_view text, char* out)
{
    switch (form) {
    case Form::serverText: return -1;
    case Form::boolean: return writeBoolean(text, out);
    case Form::real: return writeFloatingPoint<float>(text, out);
    case Form::doublePrecision: return writeFloatingPoint<double>(text, out);
    case Form::date: return writeDate(text, out);
    case Form::timestamp: return writeTimestamp(text, out);
    case Form::timestampWithZone: return writeTimestampInUtc(text, out);
    case Form::uuid: return writeUpperCase(text, out);
    }
    return -1;
}

}  // namespace

PostgresValueNormaliser::Form PostgresValueNormaliser::formFor(unsigned int typeOid)
{
    switch (typeOid) {
    case oid::boolean: return Form::boolean;
    case oid::real: return Form::real;
    case oid::doublePrecision: return Form::doublePrecision;
    case oid::date: return Form::date;
    case oid::timestamp: return Form::timestamp;
    case oid::timestampWithZone: return Form::timestampWithZone;
    case oid::uuid: return Form::uuid;
    default: return Form::serverText;
    }
}

void PostgresValueNormaliser::appendCell(QueryResult& result, Form form, const char* text, int length)
{
    // Longer text is not converted, so a conversion starts from at most 63 bytes and has 128 to
    // write into.
    if (form != Form::serverText && length < bufferSize / 2) {
        char buffer[bufferSize];
        const int converted = convert(form, std::string_view(text, size_t(length)), buffer);
        if (converted >= 0) {
            result.appendUtf8Cell(buffer, converted);
            return;
        }
    }
    result.appendUtf8Cell(text, length);
}

// Applies the same length limit and fallback as appendCell(), but returns a string; serverText
// needs no test of its own because convert() answers -1 for it.
QString PostgresValueNormaliser::normalised(Form form, QByteArrayView text)
{
    if (text.size() < bufferSize / 2) {
        char buffer[bufferSize];
        const int converted = convert(form, std::string_view(text.data(), size_t(text.size())), buffer);
        if (converted >= 0)
            return QString::fromLatin1(buffer, converted);
    }
    return QString::fromUtf8(text);
}

}  // namespace vorn
