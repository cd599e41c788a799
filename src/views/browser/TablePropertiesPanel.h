#pragma once

#include "database/ColumnInfo.h"

#include <QList>
#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;

namespace vorn {

class DatabaseSession;
class EditBuffer;

// The "Table" section of a table tab's structure mode: the table's name
// (editable where the driver can alter tables; a new name is queued as a
// pending rename) and its primary-key columns.
class TablePropertiesPanel : public QWidget {
    Q_OBJECT

public:
    TablePropertiesPanel(std::shared_ptr<DatabaseSession> session, EditBuffer& editBuffer, QString tableName,
                         QWidget* parent = nullptr);

    void setColumns(const QList<ColumnInfo>& columns);
    QStringList currentPKColumns() const;

    // Absent while the name cannot be edited.
    QLineEdit* nameField() const { return m_nameField; }
    QLabel* primaryKeyLabel() const { return m_primaryKey; }
    void submitTableRename();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<DatabaseSession> m_session;
    EditBuffer& m_editBuffer;
    QString m_tableName;
    QList<ColumnInfo> m_columns;
    QLineEdit* m_nameField = nullptr;
    QLabel* m_primaryKey;
};

}  // namespace vorn
