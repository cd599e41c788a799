#pragma once

#include <QList>
#include <QString>
#include <algorithm>
#include <initializer_list>
#include <utility>

namespace vorn {

// Values keyed by column name, in name order (plain string comparison). The
// entries live in one shared array: these maps mostly hold one or a few
// columns, and the edit buffer keeps one or more per edited row.
template <class Value>
class ColumnMap {
public:
    using Entry = std::pair<QString, Value>;

    ColumnMap() = default;
    // A later entry of the same name replaces an earlier one.
    ColumnMap(std::initializer_list<Entry> entries)
    {
        for (const Entry& entry : entries)
            insert(entry.first, entry.second);
    }

    // Sets the value of the name, replacing an earlier one.
    void insert(const QString& name, Value value)
    {
        const auto place = lowerBound(name);
        if (place != m_entries.cend() && place->first == name)
            m_entries[place - m_entries.cbegin()].second = std::move(value);
        else
            m_entries.insert(place - m_entries.cbegin(), Entry(name, std::move(value)));
    }

    // The value of the name, or nullptr.
    const Value* find(const QString& name) const
    {
        const auto place = lowerBound(name);
        return place != m_entries.cend() && place->first == name ? &place->second : nullptr;
    }
    // The value of the name, or a default value.
    Value value(const QString& name) const
    {
        const Value* found = find(name);
        return found ? *found : Value();
    }
    bool contains(const QString& name) const { return find(name) != nullptr; }

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }

    bool operator==(const ColumnMap& other) const = default;

private:
    typename QList<Entry>::const_iterator lowerBound(const QString& name) const
    {
        return std::lower_bound(m_entries.cbegin(), m_entries.cend(), name,
                                [](const Entry& entry, const QString& key) { return entry.first < key; });
    }

    QList<Entry> m_entries;
};

}  // namespace vorn
