#pragma once

#include "models/JsonArrayText.h"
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
// as JSON text. Nothing stored is ever lost by reading and writing it back.
// The list is split into its items at the text level and each is decoded
// alone, so one item a JSON parser rejects hides no other. An item that is
// one JSON value but no readable record is written back as it stood, in its
// place. What cannot be written back into a valid list (a cut-off end, an
// item that is no single value, a stored value that is no JSON list at all)
// is copied to a key of its own before the list is written over it.
template <typename Record>
class SavedRecordList {
public:
    static SavedRecordList read(QSettings& store, const QString& key)
    {
        SavedRecordList list(key);
        const QVariant value = store.value(key);
        if (!value.isValid())
            return list;
        const JsonArrayText array = JsonArrayText::split(jsonText(value));
        if (!array.isArray) {
            list.m_unreadableValue = value;
            list.problems.append(QStringLiteral("The value of \"%1\" in the preferences is not a JSON list; it is kept "
                                                "under a key of its own when the list is next saved")
                                     .arg(key));
            return list;
        }
        for (qsizetype i = 0; i < array.elements.size(); ++i)
            list.readItem(i, array.elements[i]);
        if (!array.cutOffTail.isEmpty()) {
            list.m_setAside.append(array.cutOffTail);
            list.problems.append(QStringLiteral("\"%1\" in the preferences is cut off in item %2; that item is not shown "
                                                "and is moved to a key of its own when the list is next saved")
                                     .arg(key, QString::number(array.elements.size() + 1)));
        }
        if (!array.trailingText.isEmpty()) {
            list.m_setAside.append(array.trailingText);
            list.problems.append(QStringLiteral("Text follows the list in \"%1\" in the preferences; it is moved to a key "
                                                "of its own when the list is next saved")
                                     .arg(key));
        }
        return list;
    }

    void write(QSettings& store) const
    {
        if (m_unreadableValue.isValid())
            store.setValue(freeAsideKey(store), m_unreadableValue);
        for (const QString& text : m_setAside)
            store.setValue(freeAsideKey(store), text);
        QStringList items;
        qsizetype nextRecord = 0;
        qsizetype nextKept = 0;
        while (nextRecord < records.size() || nextKept < m_keptItems.size()) {
            const bool keptGoesHere = nextKept < m_keptItems.size()
                && (m_keptItems[nextKept].position <= items.size() || nextRecord == records.size());
            if (keptGoesHere)
                items.append(m_keptItems[nextKept++].text);
            else
                items.append(QString::fromUtf8(QJsonDocument(records[nextRecord++].toJson()).toJson(QJsonDocument::Compact)));
        }
        store.setValue(m_key, u'[' + items.join(u',') + u']');
    }

    QList<Record> records;
    // What could not be read, in words for people.
    QStringList problems;

private:
    // An unreadable item, and where it stood among the items written back.
    struct KeptItem {
        qsizetype position;
        QString text;
    };

    explicit SavedRecordList(QString key)
        : m_key(std::move(key)) {}

    static QString jsonText(const QVariant& value)
    {
        if (value.typeId() == QMetaType::QByteArray)
            return QString::fromUtf8(value.toByteArray());
        if (value.typeId() == QMetaType::QString)
            return value.toString();
        return {};
    }

    void readItem(qsizetype index, const JsonArrayText::Element& element)
    {
        const QString number = QString::number(index + 1);
        if (!element.isOneValue) {
            m_setAside.append(element.text);
            problems.append(QStringLiteral("Item %1 of \"%2\" is not one JSON value; it is not shown and is moved to a "
                                           "key of its own when the list is next saved")
                                .arg(number, m_key));
            return;
        }
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson((u'[' + element.text + u']').toUtf8(), &error);
        try {
            if (error.error != QJsonParseError::NoError)
                throw RecordDecodingError(QString(), QStringLiteral("it is not valid JSON: ") + error.errorString());
            records.append(Record::fromJson(document.array().at(0)));
        } catch (const RecordDecodingError& failure) {
            m_keptItems.append({records.size() + m_keptItems.size(), element.text});
            problems.append(QStringLiteral("Item %1 of \"%2\" is kept unchanged but not shown. %3")
                                .arg(number, m_key, failure.description()));
        }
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
    QList<KeptItem> m_keptItems;
    // Texts that cannot stay in the list, for keys of their own.
    QStringList m_setAside;
    QVariant m_unreadableValue;
};

}  // namespace vorn
