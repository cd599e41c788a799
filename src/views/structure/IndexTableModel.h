#pragma once

#include "views/structure/IndexEditRules.h"
#include "views/structure/IndexTableFlags.h"
#include "views/structure/IndexTableInputs.h"
#include "views/structure/StructureGridModel.h"

namespace vorn {

// The index grid's rows: one per loaded index (row number, Name, Algorithm
// where offered, Unique, Columns, Condition where offered), then the ghost
// row while a new-index entry is open. Cells show pending alterations in
// place of loaded values; ended edits leave as the inputs' callbacks, never
// into the edit buffer directly. A primary key offers only what its commit
// can change.
class IndexTableModel : public StructureGridModel {
    Q_OBJECT

public:
    using Field = IndexEditRules::Field;

    explicit IndexTableModel(const IndexTableFlags& flags, QObject* parent = nullptr);

    // The methods offered when the database gives none.
    static const QStringList& indexTypes();

    const IndexTableFlags& flags() const { return m_flags; }
    const IndexTableInputs& inputs() const { return m_inputs; }
    // Takes new inputs. Rows that stay keep their indexes (and an open
    // editor); rows come and go at the end of the indexes.
    void setInputs(IndexTableInputs inputs);

    QStringList titles() const;
    QStringList sortKeys() const;
    // The field of a table column (1 on), or none for the row numbers.
    std::optional<Field> fieldAt(int column) const;
    int columnOf(Field field) const;

    // Return in an editor: queues the open entry once it has a name and columns.
    void queueEntryOnReturn();
    // Asks to drop the indexes at these rows, the last first; the ghost row
    // and rows beyond the list are skipped.
    void dropRows(QList<int> rows);

    int itemCount() const override { return int(m_inputs.indexes.size()); }
    bool hasGhostRow() const override { return m_inputs.pendingNewIndex.has_value(); }
    QString itemName(int row) const override;
    StructureRowState rowState(int row) const override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

Q_SIGNALS:
    // An edit or entry that was not taken, and why; the empty text once
    // one is taken.
    void refused(const QString& reason);

private:
    QList<IndexAlteration> alterationsOf(const IndexInfo& index) const;
    bool isFieldEditable(Field field, const IndexInfo& index) const;
    QVariant indexData(const IndexInfo& index, Field field, int role) const;
    QVariant ghostData(Field field, int role) const;
    QStringList algorithmChoices(bool lowerCased) const;
    void editIndex(int row, Field field, const QVariant& value, int role);
    void editEntry(Field field, const QVariant& value, int role);

    IndexTableFlags m_flags;
    IndexTableInputs m_inputs;
};

}  // namespace vorn
