#pragma once

#include "views/structure/IndexTableFlags.h"
#include "views/structure/IndexTableInputs.h"
#include "views/structure/StructureGridRules.h"

#include <QWidget>

class QLabel;

namespace vorn {

class IndexTableModel;
class StructureTableView;

// The index grid: a structure table over the indexes of one table with the
// ghost row for a new index. Its owner hands it new inputs after every
// change (update()); it reports what the user does through the inputs'
// callbacks only. An edit it does not take is explained below the table.
class IndexTableView : public QWidget {
    Q_OBJECT

public:
    // The column set follows the flags for the grid's life.
    explicit IndexTableView(const IndexTableFlags& flags, QWidget* parent = nullptr);

    // Brings the grid up to date: copies the inputs, fits the widths once
    // the first indexes arrive, keeps the selection that still exists,
    // scrolls to and focuses a newly opened entry, and moves the sort arrow.
    void update(IndexTableInputs inputs);

    StructureTableView* table() const { return m_table; }
    IndexTableModel* model() const { return m_model; }
    // Why the last edit was not taken; hidden when it was.
    QLabel* notice() const { return m_notice; }
    bool hasAutoSized() const { return m_hasAutoSized; }
    // The data column widths the first indexes give.
    static QList<StructureGridRules::ColumnToFit> columnsToFit(const QList<IndexInfo>& indexes,
                                                               const IndexTableFlags& flags);

private:
    void connectTable();
    void dropNamed(const QStringList& names);

    IndexTableModel* m_model;
    StructureTableView* m_table;
    QLabel* m_notice;
    bool m_hasAutoSized = false;
};

}  // namespace vorn
