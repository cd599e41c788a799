#pragma once

#include "database/IndexInfo.h"
#include "views/structure/IndexTableInputs.h"
#include "views/structure/PendingIndexEdit.h"
#include "views/structure/StructurePane.h"

namespace vorn {

class IndexTableView;

// The Indexes pane of a table tab's structure mode: loads the table's
// indexes, shows them in the index grid, and turns what the user does there
// into pending index edits of the window's edit buffer (drop toggles,
// alterations, new indexes, undo). Drops need no feature, alterations the
// database's ALTER TABLE, new indexes its CREATE INDEX.
class IndexesView : public StructurePane {
    Q_OBJECT

public:
    IndexesView(std::shared_ptr<DatabaseSession> session, EditBuffer& editBuffer, QString tableName,
                AppSettings& settings, QWidget* parent = nullptr);

    const QList<IndexInfo>& indexes() const { return m_indexes; }
    const std::optional<PendingIndexEdit>& pendingNewIndex() const { return m_pendingNewIndex; }
    // The grid once the first load has shown it.
    IndexTableView* grid() const { return m_grid; }
    // The inputs the grid gets from the pane's state now.
    IndexTableInputs gridInputs();
    // The entry a double click below the rows opens.
    PendingIndexEdit freshEntry() const;

    // The pane's answers to the grid.
    void toggleDrop(const IndexInfo& index);
    void alterIndex(const IndexInfo& index, const IndexAlteration& alteration);
    void addPendingIndexToBuffer(const PendingIndexEdit& entry);
    void addNewIndexRow();
    void cancelEntry();

Q_SIGNALS:
    void indexCountChanged(int count);

protected:
    QCoro::Task<std::function<void()>> readItems() override;
    bool hasItems() const override { return !m_indexes.isEmpty(); }
    QWidget* updatedGrid() override;

private:
    QList<IndexInfo> m_indexes;
    std::optional<PendingIndexEdit> m_pendingNewIndex;
    IndexTableView* m_grid = nullptr;
};

}  // namespace vorn
