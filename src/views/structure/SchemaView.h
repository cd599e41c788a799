#pragma once

#include "database/ColumnInfo.h"
#include "views/structure/PendingColumnEdit.h"
#include "views/structure/SchemaTableInputs.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <memory>
#include <optional>

class QStackedWidget;

namespace vorn {

class AppSettings;
class DatabaseSession;
class EditBuffer;
class LoadErrorPanel;
class SchemaTableView;

// The Columns pane of a table tab's structure mode: loads the table's
// columns, shows them in the column grid, and turns what the user does there
// into pending structure edits of the window's edit buffer (drop toggles,
// alterations, new columns, undo). It sends no SQL of its own and never
// empties the buffer: a commit takes exactly the edits it carried out.
//
// The grid is rebuilt at most once per turn of the event loop after the
// pane's state, the buffer, the session or the settings changed; a rebuild
// keeps an open cell editor and its text.
class SchemaView : public QWidget {
    Q_OBJECT

public:
    SchemaView(std::shared_ptr<DatabaseSession> session, EditBuffer& editBuffer, QString tableName,
               AppSettings& settings, QWidget* parent = nullptr);

    // Loads the columns again (the tab's refresh). A load started later wins
    // over one still running.
    void reload();
    QCoro::Task<void> loadSchema(bool showLoading);

    const QList<ColumnInfo>& schema() const { return m_schema; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    const std::optional<QString>& sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_sortAscending; }
    const std::optional<PendingColumnEdit>& pendingNewColumn() const { return m_pendingNewColumn; }
    // The grid once the first load has shown it.
    SchemaTableView* grid() const { return m_grid; }
    LoadErrorPanel* errorPanel() const { return m_errorPanel; }
    QWidget* currentContent() const;
    // The inputs the grid gets from the pane's state now.
    SchemaTableInputs gridInputs();

    // The pane's answers to the grid.
    void toggleDrop(const QString& columnName);
    void alterColumn(const QString& columnName, const ColumnAlteration& alteration, const ColumnInfo& loaded);
    void addPendingColumnToBuffer(const PendingColumnEdit& entry);
    void openFreshEntry();
    void cancelEntry();
    void changeSort(const QString& key, bool ascending);

Q_SIGNALS:
    void columnCountChanged(int count);
    // After each load that ended, whichever way.
    void loadFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void startLoad();
    void scheduleRebuild();
    void rebuild();
    std::optional<QString> editSchema() const;

    std::shared_ptr<DatabaseSession> m_session;
    EditBuffer& m_editBuffer;
    QString m_tableName;
    AppSettings& m_settings;

    QList<ColumnInfo> m_schema;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    bool m_hasLoaded = false;
    std::optional<QString> m_sortColumn;
    bool m_sortAscending = true;
    std::optional<PendingColumnEdit> m_pendingNewColumn;
    quint64 m_loadGeneration = 0;
    bool m_rebuildScheduled = false;

    QStackedWidget* m_stack;
    QWidget* m_loadingView;
    LoadErrorPanel* m_errorPanel;
    SchemaTableView* m_grid = nullptr;
};

}  // namespace vorn
