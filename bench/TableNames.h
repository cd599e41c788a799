#pragma once

#include <QRandomGenerator>
#include <QStringList>

namespace vorn::bench {

// count distinct made-up table names such as "order_items_42", the same on
// every run, in no particular order: each ends in its own number, so a larger
// count never repeats the names of a smaller one.
inline QStringList tableNames(int count)
{
    const QStringList words = {"order", "customer", "item", "user", "invoice", "product", "stock", "audit",
                               "payment", "shipment", "record", "session", "account", "address", "ledger"};
    QRandomGenerator random(7);
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString& first = words[random.bounded(words.size())];
        const QString& second = words[random.bounded(words.size())];
        names.append(first + u'_' + second + QStringLiteral("s_") + QString::number(i));
    }
    return names;
}

}  // namespace vorn::bench
