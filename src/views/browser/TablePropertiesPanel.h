#pragma once

#include "database/ColumnInfo.h"

#include <QList>
#include <QSet>
#include <QUuid>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;

namespace vorn {

class DatabaseSession;
class EditBuffer;

// The "Table" section of a table tab's structure mode: the table's name
// (editable where the driver can alter tables; a new name is queued as a
// pending rename) and its primary-key columns. Once a commit carries out the
// rename it queued, the panel follows the table's new name.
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

    // The table's name as the database knows it now.
    const QString& tableName() const { return m_tableName; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct QueuedRename {
        QUuid id;
        QString newName;
    };

    void onEditsCommitted(const QSet<QUuid>& ids);

    std::shared_ptr<DatabaseSession> m_session;
    EditBuffer& m_editBuffer;
    QString m_tableName;
    QList<ColumnInfo> m_columns;
    std::optional<QueuedRename> m_queuedRename;
    QLineEdit* m_nameField = nullptr;
    QLabel* m_primaryKey;
};

}  // namespace vorn
