#pragma once

#include "views/structure/StructureGridModel.h"
#include "views/tabs/NewTableColumn.h"

#include <QList>
#include <QStringList>

namespace vorn {

class NewTableTabBinding;

// The rows of a new-table tab's column grid: the row number, Name, Type,
// Nullable, Primary Key and Default of each column of the tab's state. Every
// edit is written into the state through the binding; every change of the
// state arrives as changed cells or inserted and removed rows, never as a
// reset, so an open editor stays open.
class NewTableColumnsModel : public StructureGridModel {
    Q_OBJECT

public:
    enum Column { rowNumberColumn,
                  nameColumn,
                  typeColumn,
                  nullableColumn,
                  primaryKeyColumn,
                  defaultColumn };

    explicit NewTableColumnsModel(NewTableTabBinding& binding, QObject* parent = nullptr);

    // The types the type box offers; the grid's own list when empty.
    void setAvailableTypes(const QStringList& types);
    const QStringList& availableTypes() const { return m_availableTypes; }
    static const QStringList& fallbackTypes();

    const QList<NewTableColumn>& columns() const { return m_columns; }
    // Appends a fresh row (TEXT, nullable, no key, no default).
    void appendRow();
    // Removes these rows, the highest first, never the last one left.
    void removeRows(QList<int> rows);

    int itemCount() const override { return int(m_columns.size()); }
    bool hasGhostRow() const override { return false; }
    QString itemName(int row) const override;
    StructureRowState rowState(int) const override { return {}; }
    bool editsOnClick(int) const override { return true; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    // Takes the binding's rows and announces what differs from the shown ones.
    void followState();
    void write(QList<NewTableColumn> columns);

    NewTableTabBinding& m_binding;
    QList<NewTableColumn> m_columns;
    QStringList m_availableTypes;
};

}  // namespace vorn
