#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QStackedWidget;

namespace vorn {

class AppSettings;
class DatabaseSession;
class EditBuffer;
class LoadErrorPanel;

// What the Columns and Indexes panes share: one table's items loaded through
// the session on the first appearance, on the tab's refresh, on a sort change
// and from Retry; the loading view while nothing is shown yet, the error view
// with Retry (the last items stay for after it), else the pane's grid,
// rebuilt at most once per turn of the event loop after the pane's state,
// the buffer, the session or the settings changed. A load started later wins
// over one still running. A pane never empties the edit buffer: a commit
// takes exactly the edits it carried out.
class StructurePane : public QWidget {
    Q_OBJECT

public:
    // Loads again (the tab's refresh).
    void reload();
    // One load; showLoading shows the loading view while nothing is loaded yet.
    QCoro::Task<void> load(bool showLoading);

    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    const std::optional<QString>& sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_sortAscending; }
    LoadErrorPanel* errorPanel() const { return m_errorPanel; }
    QWidget* currentContent() const;

    // A new sort key and direction, then a load.
    void changeSort(const QString& key, bool ascending);

Q_SIGNALS:
    // After each load that ended, whichever way.
    void loadFinished();

protected:
    StructurePane(std::shared_ptr<DatabaseSession> session, EditBuffer& editBuffer, QString tableName,
                  AppSettings& settings, const QString& loadingText, const QString& errorTitle, QWidget* parent);

    // Reads the items; what it returns keeps them, once the read is still
    // the newest.
    virtual QCoro::Task<std::function<void()>> readItems() = 0;
    virtual bool hasItems() const = 0;
    // Brings the grid up to date and gives it, made on the first call.
    virtual QWidget* updatedGrid() = 0;

    void showEvent(QShowEvent* event) override;
    void scheduleRebuild();
    // The schema every edit of the pane carries: the session's, none when empty.
    std::optional<QString> editSchema() const;

    const std::shared_ptr<DatabaseSession> m_session;
    EditBuffer& m_editBuffer;
    const QString m_tableName;
    AppSettings& m_settings;
    QStackedWidget* const m_stack;

private:
    void startLoad();
    void rebuild();

    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    bool m_hasLoaded = false;
    std::optional<QString> m_sortColumn;
    bool m_sortAscending = true;
    quint64 m_loadGeneration = 0;
    bool m_rebuildScheduled = false;
    QWidget* m_loadingView;
    LoadErrorPanel* m_errorPanel;
};

}  // namespace vorn
