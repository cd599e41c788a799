#pragma once

#include "database/ColumnInfo.h"
#include "views/structure/PendingColumnEdit.h"
#include "views/structure/SchemaTableInputs.h"

#include "views/structure/StructurePane.h"

namespace vorn {

class SchemaTableView;

// The Columns pane of a table tab's structure mode: loads the table's
// columns, shows them in the column grid, and turns what the user does there
// into pending structure edits of the window's edit buffer (drop toggles,
// alterations, new columns, undo). It sends no SQL of its own. A rebuild
// keeps an open cell editor and its text.
class SchemaView : public StructurePane {
    Q_OBJECT

public:
    SchemaView(std::shared_ptr<DatabaseSession> session, EditBuffer& editBuffer, QString tableName,
               AppSettings& settings, QWidget* parent = nullptr);

    QCoro::Task<void> loadSchema(bool showLoading) { return load(showLoading); }

    const QList<ColumnInfo>& schema() const { return m_schema; }
    const std::optional<PendingColumnEdit>& pendingNewColumn() const { return m_pendingNewColumn; }
    // The grid once the first load has shown it.
    SchemaTableView* grid() const { return m_grid; }
    // The inputs the grid gets from the pane's state now.
    SchemaTableInputs gridInputs();

    // The pane's answers to the grid.
    void toggleDrop(const QString& columnName);
    void alterColumn(const QString& columnName, const ColumnAlteration& alteration, const ColumnInfo& loaded);
    void addPendingColumnToBuffer(const PendingColumnEdit& entry);
    void openFreshEntry();
    void cancelEntry();

Q_SIGNALS:
    void columnCountChanged(int count);

protected:
    QCoro::Task<std::function<void()>> readItems() override;
    bool hasItems() const override { return !m_schema.isEmpty(); }
    QWidget* updatedGrid() override;

private:
    QList<ColumnInfo> m_schema;
    std::optional<PendingColumnEdit> m_pendingNewColumn;
    SchemaTableView* m_grid = nullptr;
};

}  // namespace vorn
