#pragma once

#include "views/browser/CustomPageSizeSheet.h"
#include "views/grid/RowRanges.h"
#include "views/tabs/TabViewContext.h"
#include "views/tabs/TableBrowserViewMode.h"
#include "views/browser/TableEditMirror.h"
#include "database/ColumnInfo.h"
#include "database/QueryResult.h"
#include "database/SortDirection.h"
#include "models/CellEdit.h"
#include "models/DatabaseEdit.h"
#include "models/RowIdentifier.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class QStackedWidget;

namespace vorn {

class AppSettings;
class ChangePreviewSheet;
class CommitErrorSheet;
class DataGridEditState;
class DataGridView;
class DatabaseSession;
class EditBuffer;
class FilterBar;
class LoadErrorPanel;
class LoadingPlaceholderView;
class TablePageLoader;
class TableStatusBar;
class TableStructureView;
class TableTabBinding;

// The view of one table tab: pages through the table's rows (limit, offset,
// one sort column, a raw WHERE text, a row count estimated or counted), shows
// them in the editable grid or the tab's structure mode, and carries the
// status bar with paging and page size.
//
// Its page, flags and counters live in the window's tab state (reached
// through the binding), so the view can be made again; its sort, WHERE text,
// selection and local edits live as long as the view. While the local edits
// are unsaved nothing reloads the page: they are kept by row position, and
// another page under them would move them to other rows.
//
// The local edits are mirrored into the window's edit buffer as the table's
// row edits, once per turn of the event loop after they change, so that the
// window's commit-all and its pending-changes bar see them. The tab commits
// them itself on the window's request. While any commit of the session runs
// the grid takes no edits and nothing is mirrored: the edits being committed
// keep their ids, and what a commit carried out leaves the local edits.
class TableBrowserView : public QWidget {
    Q_OBJECT

public:
    static const QList<int> presetPageSizes;
    static constexpr int maximumPageSize = 100000;

    // Takes the binding over. Makes the tab's first load unless the tab has
    // loaded before.
    TableBrowserView(TableTabBinding* binding, const TabViewContext& context, QWidget* parent = nullptr);
    ~TableBrowserView() override;

    TableTabBinding& binding() const { return *m_binding; }
    QString tableName() const;
    // The grid's local edits; they decide hasUnsavedChanges.
    DataGridEditState& editState() const { return *m_editState; }

    const std::optional<QString>& sortColumn() const { return m_sortColumn; }
    SortDirection sortDirection() const { return m_sortDirection; }
    // The WHERE text as typed; a later load sends it unchanged.
    const QString& whereClause() const { return m_whereClause; }
    void setWhereClause(const QString& text);
    const QHash<int, RowIdentifier>& rowIndexToIdentifier() const { return m_rowIndexToIdentifier; }
    const QList<ColumnInfo>& schemaColumns() const { return m_schemaColumns; }
    const RowRanges& selectedRows() const { return m_selectedRows; }

    // The presets, with a page size that is not one of them added in order.
    static QList<int> availablePageSizes(int pageSize);
    QList<int> availablePageSizes() const;
    bool hasUnsavedChanges() const;
    int changeCount() const;
    bool tableHasPrimaryKey() const;
    bool canGoNext() const;
    bool canGoPrevious() const;

    // Loads the current page through the page loader. A load started later
    // wins over one still running: the older one's page or error is dropped
    // when it arrives.
    QCoro::Task<void> loadData();

    // The user's actions; each reloads unless local edits are unsaved.
    void handleSort(const QString& column);
    void applyFilterExpression();
    void clearFilter();
    void refresh();
    void nextPage();
    void previousPage();
    void choosePageSize(int pageSize);
    void openCustomPageSize();
    // A number from the custom page size form; only 1 to 100,000 is taken.
    void applyCustomPageSize(qint64 pageSize);
    // Structure mode only where the driver has a structure view.
    void selectViewMode(TableBrowserViewMode mode);
    void selectAll();
    void createNewRow();
    // Takes back the newest local change.
    void undoLastChange();
    // Drops every local edit; the mirror then takes them out of the buffer.
    void discardChanges();
    // Puts the local edits into the window's edit buffer now.
    void syncLegacyToEditBuffer();
    // Commits the table's pending row edits in one transaction and reloads;
    // a failure shows the commit error sheet. Nothing starts while a commit
    // of the session runs.
    void commitChanges();
    bool isCommitting() const { return m_isCommitting; }
    const std::optional<QString>& commitError() const { return m_commitError; }
    const std::optional<QString>& commitErrorSQL() const { return m_commitErrorSQL; }
    bool showCommitErrorAlert() const { return m_showCommitErrorAlert; }
    // Shown while showCommitErrorAlert; dismissing it clears the error.
    CommitErrorSheet* commitErrorSheet() const;

    // The SQL of the local changes in the database's dialect ("Preview SQL"
    // in the status bar while there are changes).
    void showChangePreview();
    bool showPreview() const { return changePreviewSheet() != nullptr; }
    ChangePreviewSheet* changePreviewSheet() const;

    // The WHERE bar over the grid: Ctrl+F opens it and closes it again,
    // clearing its filter.
    bool showFilterRow() const { return m_showFilterRow; }
    void toggleFilterRow();
    // The focused cell's stored value (its pending text first) to the
    // clipboard; the clipboard's text as the focused cell's pending text.
    void copySelectedCell() const;
    void pasteIntoSelectedCell();

    // For the structure editors, which report what they loaded.
    void setSchemaCounts(int columnCount, int indexCount);

    DataGridView* grid() const { return m_grid; }
    TableStatusBar* statusBar() const { return m_statusBar; }
    LoadErrorPanel* errorPanel() const { return m_errorPanel; }
    LoadingPlaceholderView* loadingPlaceholder() const { return m_placeholder; }
    TableStructureView* structureView() const { return m_structure; }
    FilterBar* filterBar() const { return m_filterBar; }
    CustomPageSizeSheet* customPageSizeSheet() const { return m_customPageSize; }
    // The widget the content area shows now.
    QWidget* currentContent() const;

Q_SIGNALS:
    // After each load that ended, whichever way.
    void loadFinished();
    // After each commit of the tab that ended, whichever way.
    void commitFinished();

private:
    void buildContent();
    void keepBarRoom(int roomHeight);
    void connectSignals();
    void installShortcuts();
    void startLoad();
    void startLoadAtTop();
    void startRowCount();
    QCoro::Task<void> loadSchemaColumns();
    void storePage(QueryResult page);
    void failLoad(const QString& message);
    void resetRowCount();
    std::optional<QString> whereArgument() const;

    void onStateChanged();
    void onEditStateChanged();
    void reportEditState();
    void scheduleMirror();
    void mirrorIfPending();
    void onPendingEditsRequested();
    void onSessionCommittingChanged();
    void onEditsCommitted(const QSet<QUuid>& ids);
    QList<DatabaseEditPtr> rowEditsOfTable() const;
    QCoro::Task<void> runCommit();
    void presentCommitError();
    void dismissCommitError();
    void showResultInGrid();
    void updateContent();
    void updateStatusBar();
    void closeCustomPageSize();

    TableTabBinding* m_binding;
    std::shared_ptr<DatabaseSession> m_session;
    EditBuffer& m_editBuffer;
    AppSettings& m_settings;
    DataGridEditState* m_editState;
    TablePageLoader* m_loader;

    QHash<int, RowIdentifier> m_rowIndexToIdentifier;
    QList<ColumnInfo> m_schemaColumns;
    int m_schemaColumnCount = 0;
    int m_schemaIndexCount = 0;
    RowRanges m_selectedRows;
    std::optional<CellEdit> m_selectedCell;
    std::optional<QString> m_sortColumn;
    SortDirection m_sortDirection = SortDirection::ascending;
    bool m_showFilterRow = false;
    QString m_whereClause;
    // Where the shown page was read from; its row edits name it.
    std::optional<QString> m_pageSchema;

    TableEditMirror m_mirror;
    bool m_mirrorPending = false;
    bool m_mirrorScheduled = false;
    bool m_isCommitting = false;
    std::optional<QString> m_commitError;
    std::optional<QString> m_commitErrorSQL;
    bool m_showCommitErrorAlert = false;
    QString m_customPageSizeInput;

    bool m_nextPageStartsAtTop = false;
    // The next page stored is counted again, though a count is known.
    bool m_countAgain = false;
    std::optional<QUuid> m_gridResultId;

    QStackedWidget* m_content;
    LoadingPlaceholderView* m_placeholder;
    LoadErrorPanel* m_errorPanel;
    QWidget* m_dataPage;
    FilterBar* m_filterBar;
    DataGridView* m_grid;
    TableStructureView* m_structure = nullptr;
    TableStatusBar* m_statusBar;
    QPointer<CustomPageSizeSheet> m_customPageSize;
    QPointer<CommitErrorSheet> m_commitErrorSheet;
    QPointer<ChangePreviewSheet> m_previewSheet;
};

}  // namespace vorn
