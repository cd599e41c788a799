#pragma once

#include "models/RecordDecodingError.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QSettings>
#include <QStringList>
#include <QVariant>

namespace vorn {

// One list of saved records as the preferences store holds it, under one key,
// as UTF-8 JSON text. Nothing stored is ever lost by reading and writing it
// back: an item that cannot be read as a record is kept unchanged and written
// back after the records, and a stored value that is no JSON list at all is
// copied to a key of its own before the list is written over it.
template <typename Record>
class SavedRecordList {
public:
    static SavedRecordList read(QSettings& store, const QString& key)
    {
        SavedRecordList list(key);
        const QVariant value = store.value(key);
        if (!value.isValid())
            return list;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(jsonBytes(value), &error);
        if (error.error != QJsonParseError::NoError || !document.isArray()) {
            list.m_unreadableValue = value;
            list.problems.append(QStringLiteral("The value of \"%1\" in the preferences is not a JSON list; it is kept "
                                                "under a key of its own when the list is next saved")
                                     .arg(key));
            return list;
        }
        const QJsonArray items = document.array();
        for (qsizetype i = 0; i < items.size(); ++i) {
            try {
                list.records.append(Record::fromJson(items[i]));
            } catch (const RecordDecodingError& failure) {
                list.m_unreadableItems.append(items[i]);
                list.problems.append(QStringLiteral("Item %1 of \"%2\" is kept unchanged but not shown. %3")
                                         .arg(QString::number(i + 1), key, failure.description()));
            }
        }
        return list;
    }

    void write(QSettings& store) const
    {
        if (m_unreadableValue.isValid())
            store.setValue(freeAsideKey(store), m_unreadableValue);
        QJsonArray items;
        for (const Record& record : records)
            items.append(record.toJson());
        for (const QJsonValue& item : m_unreadableItems)
            items.append(item);
        store.setValue(m_key, QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact)));
    }

    QList<Record> records;
    // What could not be read, in words for people.
    QStringList problems;

private:
    explicit SavedRecordList(QString key) : m_key(std::move(key)) {}

    static QByteArray jsonBytes(const QVariant& value)
    {
        if (value.typeId() == QMetaType::QByteArray)
            return value.toByteArray();
        if (value.typeId() == QMetaType::QString)
            return value.toString().toUtf8();
        return {};
    }

    QString freeAsideKey(const QSettings& store) const
    {
        const QString stem = m_key + QStringLiteral("_unreadable_") + QString::number(QDateTime::currentMSecsSinceEpoch());
        QString key = stem;
        for (int n = 2; store.contains(key); ++n)
            key = stem + u'_' + QString::number(n);
        return key;
    }

    QString m_key;
    QJsonArray m_unreadableItems;
    QVariant m_unreadableValue;
};

}  // namespace vorn
