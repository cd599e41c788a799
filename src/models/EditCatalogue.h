#pragma once

#include "sql/SqlDialect.h"
#include "database/StatementRunner.h"
#include "models/DatabaseEdit.h"
#include "models/EditSqlText.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace vorn {

// The constraints that hold a column now, by the names the database gave
// them. (A CHECK that MariaDB keeps in a column's definition has no name to
// drop it by; see MySQLColumnDefinition.)
struct ColumnConstraintNames {
    QStringList checks;
    QStringList foreignKeys;
};

// A MySQL or MariaDB column as the server holds it: what a MODIFY COLUMN must
// write again so that only the asked-for change happens.
struct MySQLColumnDefinition {
    // The full type, as in "varchar(40)" or "int(10) unsigned".
    QString columnType;
    bool nullable = true;
    // The default as SQL; absent when the column has none.
    std::optional<QString> defaultSql;
    // AUTO_INCREMENT, ON UPDATE ..., INVISIBLE: written after the default.
    QString attributes;
    QString comment;
    std::optional<QString> collation;
    // The CHECK clause that MariaDB keeps in the column's own definition.
    std::optional<QString> columnCheck;
    // A generated column cannot be redefined this way.
    bool generated = false;
};

// What a commit reads from the catalogue before it builds its statements:
// the names of the CHECK and FOREIGN KEY constraints that pending alterations
// replace or drop, on MySQL the full definition of every column whose
// type, nullability or CHECK constraint changes, and for every index that is
// rebuilt what the rebuilt statement would not restate. Keyed by the loaded
// table and column or index names.
class EditCatalogue {
public:
    std::optional<ColumnConstraintNames> constraintNames(const QString& table, const QString& column) const;
    std::optional<MySQLColumnDefinition> columnDefinition(const QString& table, const QString& column) const;
    // What dropping and creating the index again from its name, columns,
    // uniqueness, method and condition would lose ("INCLUDE columns",
    // "column prefix lengths", ...); empty when nothing. Absent when it was not read.
    std::optional<QStringList> rebuildLosses(const QString& table, const QString& index) const;

    void setConstraintNames(const QString& table, const QString& column, ColumnConstraintNames names);
    void setColumnDefinition(const QString& table, const QString& column, MySQLColumnDefinition definition);
    void setRebuildLosses(const QString& table, const QString& index, QStringList losses);

    // Reads what the alterations among the edits need, through `run`, with
    // literals written as `sql` writes them.
    static QCoro::Task<EditCatalogue> read(StatementRunner run, EditSqlText sql, QList<DatabaseEditPtr> edits);

private:
    using Key = std::pair<QString, QString>;

    QHash<Key, ColumnConstraintNames> m_constraints;
    QHash<Key, MySQLColumnDefinition> m_definitions;
    QHash<Key, QStringList> m_rebuildLosses;
};

}  // namespace vorn
