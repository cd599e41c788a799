#pragma once

#include "models/CreateTableEdit.h"
#include "views/tabs/NewTableTabState.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace vorn {

// What a new-table tab's design queues: its one create-table edit, carrying
// the tab's id, and the primary-key summary the tab shows.
class NewTableDesign {
public:
    // Without leading and trailing Unicode space separators and tabs; line
    // breaks stay.
    static QString trimmed(const QString& text);
    // The edit of the design: the trimmed table name and the rows whose
    // trimmed name is not empty (names trimmed, types and defaults as typed,
    // a typed default as a text value). None when the name or every row name
    // is blank.
    static std::shared_ptr<const CreateTableEdit> createTableEdit(const NewTableTabState& state,
                                                                  const std::optional<QString>& schema);
    // The names of the key rows as typed, an unnamed one as an empty entry.
    static QStringList primaryKeyColumns(const QList<NewTableColumn>& columns);
};

}  // namespace vorn
