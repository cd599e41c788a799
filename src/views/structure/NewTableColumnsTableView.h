#pragma once

#include <QFont>
#include <QStringList>
#include <QWidget>

namespace vorn {

class NewTableColumnsModel;
class NewTableTabBinding;
class StructureTableView;

// The column grid of a new-table tab: one row per column of the tab's state,
// edited in place and written straight back through the tab's binding. A
// double click below the rows appends a row; Delete or Backspace (with any
// modifiers, while the grid itself has the focus) removes the selected rows,
// never the last one. Names and defaults arrive when their editor ends,
// types on every keystroke, check boxes and rows at once.
class NewTableColumnsTableView : public QWidget {
    Q_OBJECT

public:
    explicit NewTableColumnsTableView(NewTableTabBinding& binding, QWidget* parent = nullptr);

    void setAvailableTypes(const QStringList& types);
    void setRowHeight(int height);
    void setGridFont(const QFont& font);
    void setAlternatingRows(bool on);
    // Hands the text of an open cell editor to the rows.
    void finishEditing();

    StructureTableView* table() const { return m_table; }
    NewTableColumnsModel* model() const { return m_model; }

private:
    void limitColumnWidth(int column, int width);

    NewTableColumnsModel* m_model;
    StructureTableView* m_table;
};

}  // namespace vorn
