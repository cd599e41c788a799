#pragma once

#include <QHash>
#include <QString>
#include <utility>

namespace vorn {

// The names of tables and columns as they stand at one point of a commit.
// Edits name tables and columns as they were loaded; once a statement of the
// commit has renamed one, every later statement must use the new name.
class RenameTracker {
public:
    // The current name of a table that edits name `loadedTable`.
    QString currentTable(const QString& loadedTable) const;
    // The current name of a column that edits of `loadedTable` name `loadedColumn`.
    QString currentColumn(const QString& loadedTable, const QString& loadedColumn) const;

    // `table` is the name the renaming edit carries: a loaded name, or the
    // current name of a table renamed earlier in the commit.
    void tableRenamed(const QString& table, const QString& newName);
    void columnRenamed(const QString& loadedTable, const QString& loadedColumn, const QString& newName);

private:
    QHash<QString, QString> m_tables;
    QHash<std::pair<QString, QString>, QString> m_columns;
};

}  // namespace vorn
