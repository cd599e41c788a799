/*
 * Holds a set of features as bits in one 64-bit number and offers the usual set operations on it.
 * Everything but the two changing operations, insert and remove, leaves its operands as they are.
 */
#pragma once

#include <QtGlobal>
#include <initializer_list>

namespace vorn {

// What a driver supports: 33 single-bit flags over 64 bits (QFlags is 32-bit).
class DatabaseFeatures {
public:
    static constexpr qint64 truncateTable = 0x8;
    static constexpr qint64 dropTable = 0x10;
    static constexpr qint64 createTable = 0x20;
    static constexpr qint64 alterTable = 0x40;
    static constexpr qint64 structureView = 0x800;
    static constexpr qint64 createIndex = 0x1000000;
    static constexpr qint64 checkConstraints = 0x4000000;
    static constexpr qint64 indexAlgorithms = 0x8000000;
    static constexpr qint64 partialIndexes = 0x10000000;
    static constexpr qint64 alterColumnNullability = 0x20000000;
    static constexpr qint64 alterColumnType = 0x40000000;
    static constexpr qint64 alterForeignKey = 0x80000000;
    // Needs bit 32, one more than a 32-bit number has.
    static constexpr qint64 alterColumnDefault = 0x100000000;

    // Not explicit on purpose of use: a single flag can be passed where a set is expected, and
    // united and intersected can return a plain number.
    constexpr DatabaseFeatures(qint64 rawValue = 0)
        : m_rawValue(rawValue) {}
    // Flags are combined with OR, so a repeated flag changes nothing.
    constexpr DatabaseFeatures(std::initializer_list<qint64> flags)
        : m_rawValue(0)
    {
        for (qint64 flag : flags)
            m_rawValue |= flag;
    }

    constexpr qint64 rawValue() const { return m_rawValue; }
    // All bits of the other set must be present: 0x18 contains 0x8, but not 0x28, since only 0x8
    // is shared. An empty set is contained in every set.
    constexpr bool contains(DatabaseFeatures other) const { return (m_rawValue & other.m_rawValue) == other.m_rawValue; }
    constexpr bool isSubset(DatabaseFeatures of) const { return of.contains(*this); }
    constexpr DatabaseFeatures united(DatabaseFeatures other) const { return m_rawValue | other.m_rawValue; }
    constexpr DatabaseFeatures intersected(DatabaseFeatures other) const { return m_rawValue & other.m_rawValue; }
    constexpr void insert(DatabaseFeatures other) { m_rawValue |= other.m_rawValue; }
    // Clears the other set's bits; those not present are ignored.
    constexpr void remove(DatabaseFeatures other) { m_rawValue &= ~other.m_rawValue; }
    constexpr bool operator==(const DatabaseFeatures&) const = default;

private:
    qint64 m_rawValue;
};

}  // namespace vorn
