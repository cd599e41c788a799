#pragma once

#include "ColumnMap.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <memory>
#include <optional>
#include <variant>

namespace vorn {

// One value of a pending edit: a cell's new or original value, a value that
// finds a row, a column default. Immutable; copies are cheap.
class EditValue {
public:
    enum class Kind { string,
                      integer,
                      decimal,
                      boolean,
                      date,
                      data,
                      json,
                      array,
                      null,
                      sqlDefault };

    // SQL NULL.
    EditValue() = default;

    static EditValue string(QString text);
    static EditValue integer(qint64 value);
    // A base-10 number given as text ("12.50", "-3", "1.5e-3"); nothing when
    // the text is not a number. The value is kept exactly.
    static std::optional<EditValue> decimal(QStringView text);
    static EditValue boolean(bool value);
    static EditValue date(const QDateTime& instant);
    static EditValue data(QByteArray bytes);
    static EditValue json(QString text);
    static EditValue array(QList<EditValue> elements);
    static EditValue null() { return {}; }
    // The SQL keyword DEFAULT.
    static EditValue sqlDefault();

    // What the user typed into a cell of a column of this type: "NULL" and
    // "DEFAULT" (any case, blanks and tabs around) are the keywords; then the
    // type decides between boolean, integer, decimal, JSON and text.
    static EditValue from(const QString& text, const QString& columnType);
    // A cell as it was loaded: absent is NULL, and text is typed by the column
    // type exactly as it is (no trimming, no keywords).
    static EditValue fromLoaded(const std::optional<QString>& cell, const QString& columnType);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::null; }

    // The text of a string or JSON value, or the plain notation of a decimal.
    QString text() const;
    qint64 integerValue() const;
    bool boolValue() const;
    QDateTime dateValue() const;
    QByteArray bytes() const;
    QList<EditValue> elements() const;

    QString displayValue() const;

    bool operator==(const EditValue& other) const;

private:
    using Elements = std::shared_ptr<const QList<EditValue>>;
    using Payload = std::variant<std::monostate, qint64, QString, QByteArray, Elements>;

    EditValue(Kind kind, Payload payload)
        : m_kind(kind), m_payload(std::move(payload)) {}
    static EditValue typed(const QString& text, const QString& columnType);

    Kind m_kind = Kind::null;
    // integer, boolean and date (milliseconds since the epoch) keep a number;
    // string, json and decimal (its canonical plain notation) keep text.
    Payload m_payload;

    friend size_t qHash(const EditValue& value, size_t seed);
};

size_t qHash(const EditValue& value, size_t seed = 0);

// Values keyed by column name, in name order.
using ColumnValues = ColumnMap<EditValue>;

}  // namespace vorn
