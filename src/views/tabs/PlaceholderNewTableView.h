#pragma once

#include <QWidget>

class QLineEdit;

namespace vorn {

class NewTableTabBinding;

// Stands in for a new-table tab: the name typed for the table, kept in the
// window's tab state.
class PlaceholderNewTableView : public QWidget {
    Q_OBJECT

public:
    // Takes the binding over.
    explicit PlaceholderNewTableView(NewTableTabBinding* binding, QWidget* parent = nullptr);

    QLineEdit& tableNameField() const { return *m_tableName; }

private:
    void showTableName();

    NewTableTabBinding* m_binding;
    QLineEdit* m_tableName;
};

}  // namespace vorn
