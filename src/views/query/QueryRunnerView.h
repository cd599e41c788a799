/*
 * Puts one query tab together from its widgets and hands the pieces out by reference, while the
 * runs themselves belong to the controller. The view shares ownership of the session but only
 * borrows the settings. Results go through one stacked area, so the placeholder, loading, error,
 * grid and success widgets take turns in the same place. Selected tabs are tracked by id, apart
 * from the widgets that show them.
 */
#pragma once

#include "views/query/QueryRunController.h"

#include <QHash>
#include <QUuid>
#include <QWidget>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace vorn {

class AppSettings;
class AutocompleteDataSource;
class ControlledSplitView;
class DataGridView;
class DatabaseSession;
class LoadingPlaceholderView;
class QueryResultStrip;
class QueryTabBinding;
class SQLCodeEditor;

// The query tab: the SQL editor above a toolbar (row limit, Run), the strip
// of result tabs, the selected result and a status bar. Its runs are a
// QueryRunController over the session's road for the user's statements.
class QueryRunnerView : public QWidget {
    Q_OBJECT

public:
    // Takes the binding over.
    QueryRunnerView(QueryTabBinding* binding, std::shared_ptr<DatabaseSession> session, AppSettings& settings,
                    QWidget* parent = nullptr);
    ~QueryRunnerView() override;

    // These accessors dereference their pointers without a check, and most of the pointers start
    // as null. They can be used only once construction has filled them in.
    QueryRunController& controller() const { return *m_controller; }
    SQLCodeEditor& editor() const { return *m_editor; }
    ControlledSplitView& splitView() const { return *m_split; }
    QComboBox& limitPicker() const { return *m_limitPicker; }
    QPushButton& runButton() const { return *m_runButton; }
    QueryResultStrip& strip() const { return *m_strip; }
    QStackedWidget& resultArea() const { return *m_resultArea; }
    DataGridView& grid() const { return *m_grid; }
    LoadingPlaceholderView& loadingPlaceholder() const { return *m_loading; }
    QWidget& statusBar() const { return *m_statusBar; }
    QLabel& statusText() const { return *m_statusText; }
    QLabel& statusTime() const { return *m_statusTime; }
    QLabel& errorText() const { return *m_errorText; }
    QLabel& affectedText() const { return *m_affectedText; }
    QFrame& resultDivider() const { return *m_resultDivider; }
    AutocompleteDataSource& autocompleteDataSource() const { return *m_autocomplete; }

    // Run and Format, as the button and Ctrl+Return and Ctrl+Shift+F do.
    void executeQuery();
    void formatQuery();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildToolbar();
    QWidget* buildResultArea();
    QWidget* buildStatusBar();
    void showQueryText();
    void applyTheme();
    void updateCommands();
    void showTabs();
    void showTab(int index);
    void showSelectedTab();
    void showStatus();
    void rememberWidths();
    void refocusAfterRun();
    void feedCompletion();
    // Static, with its arguments taken by value, because a coroutine can outlive the view while it
    // is suspended. The QPointer turns null when the view is destroyed, so it has to be tested
    // after each resumption, and the shared pointer keeps the session alive meanwhile.
    static QCoro::Task<void> feedTables(QPointer<QueryRunnerView> view, std::shared_ptr<DatabaseSession> session);

    std::shared_ptr<DatabaseSession> m_session;
    // A reference, not a copy: the settings object must outlive this view.
    AppSettings& m_settings;
    QueryRunController* m_controller;
    AutocompleteDataSource* m_autocomplete;
    SQLCodeEditor* m_editor;
    QComboBox* m_limitPicker = nullptr;
    QPushButton* m_runButton = nullptr;
    QueryResultStrip* m_strip = nullptr;
    QFrame* m_stripDivider = nullptr;
    QStackedWidget* m_resultArea = nullptr;
    QWidget* m_placeholder = nullptr;
    LoadingPlaceholderView* m_loading = nullptr;
    QWidget* m_errorPage = nullptr;
    QLabel* m_errorText = nullptr;
    DataGridView* m_grid = nullptr;
    QWidget* m_successPage = nullptr;
    QLabel* m_affectedText = nullptr;
    QFrame* m_resultDivider = nullptr;
    QWidget* m_statusBar = nullptr;
    QLabel* m_statusText = nullptr;
    QLabel* m_statusTime = nullptr;
    ControlledSplitView* m_split;
    QString m_shownText;
    QUuid m_gridTabId;
    // The outer key is a tab's id and the inner key a string, so two tabs with a column of the
    // same name can keep different widths.
    QHash<QUuid, QHash<QString, int>> m_tabColumnWidths;
    bool m_fed = false;
};

}  // namespace vorn
