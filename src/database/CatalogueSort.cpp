/*
 * Sorts column and index lists by a key given as text. The two public functions match that text
 * against the known keys, pick how to read the field, and hand over to sortedByText or
 * sortedByValue, which differ only in their comparison. Both end in sortedByKey, which sorts pairs
 * of key and position and then builds a new list from the positions. A missing or unrecognised key
 * leaves the list as it was read.
 */
#include "CatalogueSort.h"

#include <QCollator>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace vorn {

namespace {

const QString listSeparator = QStringLiteral(", ");

// Each item's key is read once; the sort then compares keys only and keeps
// items with equal keys in reading order. Descending is the exact reverse.
template <typename Item, typename Key, typename Less>
QList<Item> sortedByKey(const QList<Item>& items, const std::function<Key(const Item&)>& keyOf, Less less,
                        bool ascending)
{
    // Pairs hold a position instead of the item, so sorting moves only keys and numbers, and each
    // item is copied once at the end.
    std::vector<std::pair<Key, qsizetype>> keyed;
    keyed.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        keyed.emplace_back(keyOf(items[i]), i);
    // The comparison looks at the key alone. Comparing the whole pair would bring the position
    // into it.
    std::stable_sort(keyed.begin(), keyed.end(), [&less](const auto& a, const auto& b) { return less(a.first, b.first); });
    // Reversing also turns round items with equal keys. Keys b, a, a at positions 0, 1, 2 sort
    // ascending to 1, 2, 0 and descending to 0, 2, 1; sorting with a "greater" comparison would
    // give 0, 1, 2 instead.
    if (!ascending)
        std::reverse(keyed.begin(), keyed.end());

    QList<Item> sorted;
    sorted.reserve(items.size());
    for (const auto& entry : keyed)
        sorted.append(items[entry.second]);
    return sorted;
}

// Text keys compare case-insensitively in the user's locale.
template <typename Item>
QList<Item> sortedByText(const QList<Item>& items, const std::function<QString(const Item&)>& keyOf, bool ascending)
{
    // One collator serves the whole sort. The lambda holds it by reference, which is fine because
    // the sort is finished before this function returns.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return sortedByKey<Item, QString>(
        items, keyOf, [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; },
        ascending);
}

// Numbers compare as numbers and booleans put false before true.
template <typename Item, typename Value>
QList<Item> sortedByValue(const QList<Item>& items, const std::function<Value(const Item&)>& keyOf, bool ascending)
{
    return sortedByKey<Item, Value>(items, keyOf, std::less<Value>(), ascending);
}

// Gives a missing text the same key as an empty one, so the two stay in reading order among
// themselves.
QString textOrEmpty(const std::optional<QString>& text)
{
    return text.value_or(QString());
}

// A missing list and an empty one both give an empty key.
QString joinedOrEmpty(const std::optional<QStringList>& list)
{
    return list ? list->join(listSeparator) : QString();
}

}  // namespace

QList<ColumnInfo> CatalogueSort::sortColumns(QList<ColumnInfo> columns, const std::optional<QString>& key,
                                             bool ascending)
{
    using Text = std::function<QString(const ColumnInfo&)>;
    if (!key)
        return columns;
    // The value sorts name both template arguments, so the lambda converts to std::function by
    // itself. The text sorts below deduce Item from their arguments, which a bare lambda would not
    // allow, hence the Text wrapper.
    if (*key == QLatin1String("ordinal"))
        return sortedByValue<ColumnInfo, qint64>(
            columns, [](const ColumnInfo& c) { return c.ordinalPosition; }, ascending);
    // Ascending puts the columns that are not nullable first.
    if (*key == QLatin1String("nullable"))
        return sortedByValue<ColumnInfo, bool>(
            columns, [](const ColumnInfo& c) { return c.nullable; }, ascending);
    if (*key == QLatin1String("name"))
        return sortedByText(columns, Text([](const ColumnInfo& c) { return c.name; }), ascending);
    if (*key == QLatin1String("type"))
        return sortedByText(columns, Text([](const ColumnInfo& c) { return c.type; }), ascending);
    if (*key == QLatin1String("check"))
        return sortedByText(columns, Text([](const ColumnInfo& c) { return textOrEmpty(c.checkConstraint); }), ascending);
    if (*key == QLatin1String("default"))
        return sortedByText(columns, Text([](const ColumnInfo& c) { return textOrEmpty(c.defaultValue); }), ascending);
    if (*key == QLatin1String("foreignKey"))
        return sortedByText(columns, Text([](const ColumnInfo& c) { return textOrEmpty(c.foreignKey); }), ascending);
    if (*key == QLatin1String("comment"))
        return sortedByText(columns, Text([](const ColumnInfo& c) { return textOrEmpty(c.comment); }), ascending);
    // An unrecognised key is no error; the list goes back unchanged, whatever the direction.
    return columns;
}

QList<IndexInfo> CatalogueSort::sortIndexes(QList<IndexInfo> indexes, const std::optional<QString>& key, bool ascending)
{
    using Text = std::function<QString(const IndexInfo&)>;
    if (!key)
        return indexes;
    if (*key == QLatin1String("ordinal"))
        return sortedByValue<IndexInfo, qint64>(
            indexes, [](const IndexInfo& i) { return i.ordinalPosition; }, ascending);
    // Ascending puts the indexes that are not unique first.
    if (*key == QLatin1String("isUnique"))
        return sortedByValue<IndexInfo, bool>(
            indexes, [](const IndexInfo& i) { return i.isUnique; }, ascending);
    if (*key == QLatin1String("name"))
        return sortedByText(indexes, Text([](const IndexInfo& i) { return i.name; }), ascending);
    if (*key == QLatin1String("comment"))
        return sortedByText(indexes, Text([](const IndexInfo& i) { return textOrEmpty(i.comment); }), ascending);
    if (*key == QLatin1String("indexType"))
        return sortedByText(indexes, Text([](const IndexInfo& i) { return i.indexType; }), ascending);
    // The names are compared as one joined text, so columns a and b sort under "a, b" and their
    // order within the index counts.
    if (*key == QLatin1String("columns"))
        return sortedByText(indexes, Text([](const IndexInfo& i) { return i.columns.join(listSeparator); }), ascending);
    if (*key == QLatin1String("condition"))
        return sortedByText(indexes, Text([](const IndexInfo& i) { return textOrEmpty(i.condition); }), ascending);
    if (*key == QLatin1String("include"))
        return sortedByText(indexes, Text([](const IndexInfo& i) { return joinedOrEmpty(i.include); }), ascending);
    return indexes;
}

}  // namespace vorn
