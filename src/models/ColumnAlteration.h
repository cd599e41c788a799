#pragma once

#include "EditValue.h"

#include <QString>

namespace vorn {

// One change of an existing column.
class ColumnAlteration {
public:
    enum class Kind {
        rename,
        setType,
        setNullable,
        setDefault,
        dropDefault,
        setCheck,
        dropCheck,
        setForeignKey,
        dropForeignKey
    };
    // A pending column change holds at most one alteration of each family.
    enum class Family { rename,
                        type,
                        nullability,
                        defaultValue,
                        checkConstraint,
                        foreignKey };

    static ColumnAlteration rename(QString newName);
    static ColumnAlteration setType(QString type);
    static ColumnAlteration setNullable(bool nullable);
    static ColumnAlteration setDefault(EditValue value);
    static ColumnAlteration dropDefault();
    // The CHECK expression without the keyword and the parentheses.
    static ColumnAlteration setCheck(QString expression);
    static ColumnAlteration dropCheck();
    // The text that follows REFERENCES, as in public.users(id).
    static ColumnAlteration setForeignKey(QString reference);
    static ColumnAlteration dropForeignKey();

    Kind kind() const { return m_kind; }
    Family family() const;
    // The new name, type, check expression or reference.
    const QString& text() const { return m_text; }
    bool nullable() const { return m_flag; }
    const EditValue& defaultValue() const { return m_value; }

    bool operator==(const ColumnAlteration& other) const = default;

private:
    explicit ColumnAlteration(Kind kind)
        : m_kind(kind) {}

    Kind m_kind;
    QString m_text;
    bool m_flag = false;
    EditValue m_value;
};

size_t qHash(const ColumnAlteration& alteration, size_t seed = 0);

}  // namespace vorn
