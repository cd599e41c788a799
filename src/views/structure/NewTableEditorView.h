#pragma once

#include "views/tabs/NewTableTabState.h"

#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;

namespace vorn {

class AppSettings;
class DatabaseSession;
class EditBuffer;
class NewTableColumnsTableView;
class NewTableTabBinding;

// A new-table tab: the "Table" panel (the name and the primary-key columns)
// over the "Columns" grid. It sends nothing to the database; it keeps
// exactly one pending create-table edit, with the id of its state, in step
// with the design: each change withdraws the edit and queues a fresh one
// at the end of the pending list when the trimmed name and a named column
// exist. A change made while a commit runs is queued once the commit is
// over, so the commit's removal of what it created never takes it.
class NewTableEditorView : public QWidget {
    Q_OBJECT

public:
    // Takes the binding over.
    NewTableEditorView(NewTableTabBinding* binding, std::shared_ptr<DatabaseSession> session, EditBuffer& editBuffer,
                       AppSettings& settings, QWidget* parent = nullptr);

    QLineEdit* tableNameField() const { return m_tableName; }
    QLabel* primaryKeyLabel() const { return m_primaryKey; }
    NewTableColumnsTableView* grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildTablePanel();
    QWidget* buildColumnsSection();
    void applySettings();
    void onStateChanged();
    void showPrimaryKey(const QList<NewTableColumn>& columns);
    void syncToEditBuffer();
    void onCommittingChanged();

    NewTableTabBinding* m_binding;
    std::shared_ptr<DatabaseSession> m_session;
    EditBuffer& m_editBuffer;
    AppSettings& m_settings;
    QLineEdit* m_tableName = nullptr;
    QLabel* m_primaryKey = nullptr;
    NewTableColumnsTableView* m_grid = nullptr;
    // The design as last synced; set on the first showing.
    std::optional<NewTableTabState> m_syncedDesign;
    bool m_syncDeferred = false;
};

}  // namespace vorn
