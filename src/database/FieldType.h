/*
 * Pairs a kind of value with the labels that an enumeration allows.
 */
#pragma once

#include <QString>
#include <QStringList>

namespace vorn {

// The kind of a column's values. `enumType` carries the enumeration labels.
class FieldType {
public:
    enum class Kind { enumType,
                      text,
                      number,
                      decimal,
                      boolean,
                      date,
                      datetime,
                      time,
                      binary,
                      json,
                      uuid,
                      array,
                      unknown };

    // Not explicit, so a bare Kind can be passed where a FieldType is expected. Passing
    // Kind::enumType this way leaves the labels empty; use enumeration() to supply them.
    FieldType(Kind kind = Kind::unknown)
        : m_kind(kind) {}
    static FieldType enumeration(QStringList values);

    Kind kind() const { return m_kind; }
    const QStringList& enumValues() const { return m_enumValues; }

    // Compares labels too, in order: enumerations of {a, b} and {b, a} differ.
    bool operator==(const FieldType& other) const = default;

private:
    Kind m_kind;
    QStringList m_enumValues;
};

}  // namespace vorn
