#pragma once

#include "DatabaseEdit.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vorn {

// How many rows a statement must change for its commit to go on. An UPDATE
// or DELETE that finds its row by identity and changes nothing (or, found by
// all its cells, changes several rows) must not pass as done.
enum class RowCountCheck { none,
                           atLeastOne,
                           exactlyOne };

// One statement that an edit sends, with the row count it must reach.
struct EditStatement {
    QString sql;
    RowCountCheck rowCountCheck = RowCountCheck::none;

    bool operator==(const EditStatement& other) const = default;
};

// The statements of one pending edit, run one after the other as they are
// (never re-split). A text that begins with "--" is a comment that carries no
// statement.
struct EditStatements {
    DatabaseEditPtr edit;
    QList<EditStatement> statements;

    QStringList texts() const;
    // The statements for display, one after the other.
    QString joinedText() const;
};

}  // namespace vorn
