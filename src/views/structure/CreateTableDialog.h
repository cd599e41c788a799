#pragma once

#include "sql/SqlDialect.h"
#include "views/structure/NewColumnDefinition.h"

#include <QDialog>
#include <QList>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vorn {

class ColumnRow;
class DatabaseSession;
class EditBuffer;

// The create-table sheet: a table name, its columns (name, type, key,
// nullable, default) and a preview of the CREATE TABLE statement; "Add to
// Changes" queues one pending create-table edit in the window's buffer and
// closes. Nothing is sent from here. It starts afresh each time it is made.
class CreateTableDialog : public QDialog {
    Q_OBJECT

public:
    CreateTableDialog(std::shared_ptr<DatabaseSession> session, EditBuffer& editBuffer, QWidget* parent = nullptr);

    // The types every row's picker offers.
    static const QStringList& commonTypes();
    // The preview: names in double quotes, the default as the literal the
    // commit writes for the server. Empty without a valid column.
    static QString generateSQL(const QString& tableName, const QList<NewColumnDefinition>& columns, SqlDialect dialect,
                               LiteralBackslashes backslashes);

    const QList<NewColumnDefinition>& columns() const { return m_columns; }
    QString generateSQL() const;
    void addColumn();
    // Removes that row while another one is left.
    void deleteColumn(const QUuid& id);
    // Queues the edit of the valid columns and closes; nothing without one.
    void addToBuffer();

    QLineEdit* tableNameField() const { return m_tableName; }
    QList<ColumnRow*> rows() const { return m_rows; }
    QPushButton* addToChangesButton() const { return m_addToChanges; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* addColumnButton() const { return m_addColumn; }
    QWidget* previewGroup() const { return m_previewGroup; }
    QLabel* previewText() const { return m_preview; }

private:
    QWidget* buildTitleBar();
    QWidget* buildContent();
    QWidget* buildButtonBar();
    void appendRow(const NewColumnDefinition& column);
    void replaceColumn(const NewColumnDefinition& column);
    bool isComplete() const;
    void refresh();

    std::shared_ptr<DatabaseSession> m_session;
    EditBuffer& m_editBuffer;
    QList<NewColumnDefinition> m_columns;
    QList<ColumnRow*> m_rows;
    QLineEdit* m_tableName = nullptr;
    QVBoxLayout* m_rowLayout = nullptr;
    QWidget* m_previewGroup = nullptr;
    QLabel* m_preview = nullptr;
    QPushButton* m_addColumn = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_addToChanges = nullptr;
};

}  // namespace vorn
