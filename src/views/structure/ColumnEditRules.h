#pragma once

#include "database/ColumnInfo.h"
#include "models/ColumnAlteration.h"

#include <QList>
#include <QString>
#include <optional>

namespace vorn {

// What the column grid shows for a column with its pending alterations, and
// which alteration an ended edit asks for. Texts are compared with what the
// cell shows: a text left as shown asks for nothing, and the loaded value
// typed back over a pending change asks for the loaded value, which the edit
// buffer takes as taking the change back.
class ColumnEditRules {
public:
    enum class Field { name,
                       type,
                       nullable,
                       check,
                       defaultValue,
                       foreignKey };

    // A default as the grid shows it. With quotedLiteralsAsValues (PostgreSQL
    // reads defaults back as SQL, 'active'::text), a quoted literal with or
    // without a cast shows as its value; any other default as loaded.
    static QString shownDefault(const std::optional<QString>& defaultValue, bool quotedLiteralsAsValues);

    // The field's pending value, else its loaded one ("" for absent texts).
    static QString shownText(Field field, const ColumnInfo& column, const QList<ColumnAlteration>& alterations,
                             bool quotedLiteralsAsValues);
    static bool shownNullable(const ColumnInfo& column, const QList<ColumnAlteration>& alterations);
    static bool isPending(Field field, const QList<ColumnAlteration>& alterations);

    // The alteration an ended edit of the Name, Check, Default or Foreign
    // key cell asks for, taking the text as typed.
    static std::optional<ColumnAlteration> alterationForText(Field field, const QString& text, const ColumnInfo& column,
                                                             const QList<ColumnAlteration>& alterations,
                                                             bool quotedLiteralsAsValues);
    // The alteration a type typed or picked asks for: trimmed and lower-cased,
    // never empty, and only when it differs from the shown type.
    static std::optional<ColumnAlteration> alterationForType(const QString& text, const ColumnInfo& column,
                                                             const QList<ColumnAlteration>& alterations);
    // A type typed into the ghost row, as the entry keeps it; none when empty.
    static std::optional<QString> enteredType(const QString& text);
};

}  // namespace vorn
