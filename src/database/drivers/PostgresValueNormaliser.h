#pragma once

#include <QByteArrayView>
#include <QString>

namespace vorn {

class QueryResult;

// Turns the server's text form of a value into the text a cell shows, chosen
// once per column by its type OID: booleans as true/false, floating-point
// numbers in their shortest exact form, dates and timestamps as
// "yyyy-MM-dd HH:mm:ss.SSSSSS" in UTC, uuids in upper case. Every other type
// (numeric, time, bytea, arrays, enums, user types) keeps the server's text,
// and so does a value the conversion does not recognise (infinity, BC dates).
class PostgresValueNormaliser {
public:
    enum class Form { serverText,
                      boolean,
                      real,
                      doublePrecision,
                      date,
                      timestamp,
                      timestampWithZone,
                      uuid };

    static Form formFor(unsigned int typeOid);
    static void appendCell(QueryResult& result, Form form, const char* text, int length);
    static QString normalised(Form form, QByteArrayView text);
};

}  // namespace vorn
