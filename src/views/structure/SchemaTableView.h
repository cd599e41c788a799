#pragma once

#include "views/structure/SchemaTableInputs.h"
#include "views/structure/StructureGridRules.h"

#include <QWidget>

namespace vorn {

class SchemaTableModel;
class StructureTableView;

// The column grid: a structure table over the columns of one table with the
// ghost row for a new column. Its owner hands it new inputs after every
// change (update()); it reports what the user does through the inputs'
// callbacks only.
class SchemaTableView : public QWidget {
    Q_OBJECT

public:
    // The column set follows the flags for the grid's life.
    explicit SchemaTableView(const SchemaTableFlags& flags, QWidget* parent = nullptr);

    // Brings the grid up to date: copies the inputs, fits the widths once
    // the first columns arrive, keeps the selection that still exists,
    // scrolls to and focuses a newly opened entry, and moves the sort arrow.
    void update(SchemaTableInputs inputs);

    StructureTableView* table() const { return m_table; }
    SchemaTableModel* model() const { return m_model; }
    bool hasAutoSized() const { return m_hasAutoSized; }
    // The data column widths the first columns give.
    static QList<StructureGridRules::ColumnToFit> columnsToFit(const QList<ColumnInfo>& columns, bool withCheck);

private:
    void connectTable();

    SchemaTableModel* m_model;
    StructureTableView* m_table;
    bool m_hasAutoSized = false;
};

}  // namespace vorn
