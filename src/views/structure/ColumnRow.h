#pragma once

#include "views/structure/NewColumnDefinition.h"

#include <QStringList>
#include <functional>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace vorn {

class MinusCircleButton;

// The editor of one column of the create-table dialog: name, type, primary
// key, nullable and default, and a remove button. Ticking the key unticks
// and disables nullable; unticking it enables nullable again and leaves it
// as it is.
class ColumnRow : public QWidget {
    Q_OBJECT

public:
    ColumnRow(const NewColumnDefinition& column, const QStringList& commonTypes, QWidget* parent = nullptr);

    const NewColumnDefinition& column() const { return m_column; }
    QLineEdit* nameField() const { return m_name; }
    QComboBox* typePicker() const { return m_type; }
    QCheckBox* primaryKeyBox() const { return m_primaryKey; }
    QCheckBox* nullableBox() const { return m_nullable; }
    QLineEdit* defaultField() const { return m_default; }
    MinusCircleButton* deleteButton() const { return m_delete; }

Q_SIGNALS:
    void columnChanged(const NewColumnDefinition& column);
    void deleteClicked(const QUuid& id);

private:
    void edit(const std::function<void(NewColumnDefinition&)>& change);

    NewColumnDefinition m_column;
    QLineEdit* m_name;
    QComboBox* m_type;
    QCheckBox* m_primaryKey;
    QCheckBox* m_nullable;
    QLineEdit* m_default;
    MinusCircleButton* m_delete;
};

}  // namespace vorn
