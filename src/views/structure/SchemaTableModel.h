#pragma once

#include "views/structure/ColumnEditRules.h"
#include "views/structure/SchemaTableInputs.h"
#include "views/structure/StructureGridModel.h"

namespace vorn {

// The column grid's rows: one per loaded column (row number, Name, Type,
// Nullable, Check where offered, Default, Foreign key), then the ghost row
// while a new-column entry is open. Cells show pending alterations in place
// of loaded values; ended edits leave as the inputs' callbacks, never into
// the edit buffer directly.
class SchemaTableModel : public StructureGridModel {
    Q_OBJECT

public:
    using Field = ColumnEditRules::Field;

    explicit SchemaTableModel(const SchemaTableFlags& flags, QObject* parent = nullptr);

    // The types offered when the database gives none.
    static const QStringList& commonTypes();

    const SchemaTableFlags& flags() const { return m_flags; }
    const SchemaTableInputs& inputs() const { return m_inputs; }
    // Takes new inputs. Rows that stay keep their indexes (and an open
    // editor); rows come and go at the end of the columns.
    void setInputs(SchemaTableInputs inputs);

    QStringList titles() const;
    QStringList sortKeys() const;
    // The field of a table column (1 on), or none for the row numbers.
    std::optional<Field> fieldAt(int column) const;
    int columnOf(Field field) const;

    // Return in an editor: queues the open entry once it has a name.
    void queueEntryOnReturn();
    // Asks to drop the columns at these rows, the last first; the ghost row
    // and rows beyond the list are skipped.
    void dropRows(QList<int> rows);

    int itemCount() const override { return int(m_inputs.columns.size()); }
    bool hasGhostRow() const override { return m_inputs.pendingNewColumn.has_value(); }
    QString itemName(int row) const override;
    StructureRowState rowState(int row) const override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    QList<ColumnAlteration> alterationsOf(const ColumnInfo& column) const;
    bool isRowEditable(const ColumnInfo& column) const;
    bool isFieldEditable(Field field, const ColumnInfo& column) const;
    QVariant columnData(const ColumnInfo& column, Field field, int role) const;
    QVariant ghostData(Field field, int role) const;
    QStringList typeChoices() const;
    void editColumn(int row, Field field, const QVariant& value, int role);
    void editEntry(Field field, const QVariant& value, int role);

    SchemaTableFlags m_flags;
    SchemaTableInputs m_inputs;
};

}  // namespace vorn
