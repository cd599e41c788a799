#pragma once

#include "database/IndexInfo.h"
#include "models/IndexAlteration.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vorn {

// What the index grid shows for an index with its pending alterations, and
// which alteration an ended edit asks for. Texts are compared with what the
// cell shows: a text left as shown asks for nothing, and the loaded value
// typed back over a pending change asks for the loaded value, which the edit
// buffer takes as taking the change back.
class IndexEditRules {
public:
    enum class Field { name,
                       algorithm,
                       unique,
                       columns,
                       condition };

    // Why a column list is not taken.
    static const QString& columnsRefusal();

    // The column names of a typed list: split at commas, empty pieces
    // dropped, each trimmed of spaces and tabs. None when no name is left or
    // one is only blanks: an index needs columns, each with a name.
    static std::optional<QStringList> columnNames(const QString& typed);

    // The field's pending value, else its loaded one; the algorithm lower-cased.
    static QString shownText(Field field, const IndexInfo& index, const QList<IndexAlteration>& alterations);
    static bool shownUnique(const IndexInfo& index, const QList<IndexAlteration>& alterations);
    static bool isPending(Field field, const QList<IndexAlteration>& alterations);

    // The alteration an ended edit of the Name, Algorithm, Columns or
    // Condition cell asks for. Columns that name no column, or an empty
    // one, ask for nothing (columnNames()).
    static std::optional<IndexAlteration> alterationForText(Field field, const QString& text, const IndexInfo& index,
                                                            const QList<IndexAlteration>& alterations);
    // A method typed or picked into the ghost row, as the entry keeps it; none when empty.
    static std::optional<QString> enteredAlgorithm(const QString& text);
};

}  // namespace vorn
