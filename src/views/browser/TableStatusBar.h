#pragma once

#include "views/tabs/TableBrowserViewMode.h"

#include <QList>
#include <QWidget>
#include <optional>

class QActionGroup;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace vorn {

class AppSettings;

// The strip at the bottom of a table tab: the data/structure switch, and in
// data mode the add-row button, the row range, the selection summary, while
// the tab has local changes "Preview SQL", the query time, the page-size menu
// and the paging buttons; in structure mode
// the column and index counts. It keeps no state of its own: the browser
// hands it everything it shows and acts on its signals.
class TableStatusBar : public QWidget {
    Q_OBJECT

public:
    // Its divider line and its row.
    static int fullHeight();

    struct State {
        bool showsModeSwitch = false;
        TableBrowserViewMode mode = TableBrowserViewMode::data;
        bool hasResult = false;
        qint64 offset = 0;
        qint64 rowsOnPage = 0;
        std::optional<qint64> totalRowCount;
        qsizetype selectedRowCount = 0;
        double executionTime = 0;
        int pageSize = 0;
        QList<int> pageSizes;
        bool canAddRow = false;
        bool canChangePageSize = false;
        bool canGoPrevious = false;
        bool canGoNext = false;
        // The tab has local changes, which "Preview SQL" shows.
        bool hasLocalChanges = false;
        int schemaColumnCount = 0;
        int schemaIndexCount = 0;
    };

    static constexpr int selectionSummaryMinimumWidth = 600;
    static constexpr int queryTimeMinimumWidth = 700;

    explicit TableStatusBar(AppSettings& settings, QWidget* parent = nullptr);

    void setState(const State& state);
    const State& state() const { return m_state; }

    // "0 rows", "0-50 rows" or "50-100 of 1234 rows".
    static QString rowRangeText(qint64 offset, qint64 rowsOnPage, std::optional<qint64> totalRowCount);
    // "3 columns", "·", "1 index": the texts shown, in order.
    static QStringList structureCountTexts(int columnCount, int indexCount);

    // For tests and the custom page size popup's anchor.
    QPushButton* modeButton(TableBrowserViewMode mode) const;
    QToolButton* addRowButton() const { return m_addRow; }
    QLabel* rowRangeLabel() const { return m_rowRange; }
    QLabel* selectionLabel() const { return m_selection; }
    QLabel* queryTimeLabel() const { return m_queryTime; }
    QToolButton* pageSizeButton() const { return m_pageSizeButton; }
    QMenu* pageSizeMenu() const { return m_pageSizeMenu; }
    QToolButton* previousPageButton() const { return m_previous; }
    QToolButton* nextPageButton() const { return m_next; }
    QToolButton* previewButton() const { return m_preview; }
    QLabel* structureLabel() const { return m_structureCounts; }

Q_SIGNALS:
    void modeChosen(vorn::TableBrowserViewMode mode);
    void addRowClicked();
    void pageSizeChosen(int pageSize);
    void customPageSizeRequested();
    void previousPageClicked();
    void nextPageClicked();
    void previewClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QToolButton* makeSymbolButton();
    QFrame* makeDivider();
    void applyFonts();
    void applyIcons();
    void rebuildPageSizeMenu();
    void updateVisibility();

    AppSettings& m_settings;
    State m_state;
    QWidget* m_modeSwitch;
    QPushButton* m_dataButton;
    QPushButton* m_structureButton;
    QWidget* m_dataItems;
    QToolButton* m_addRow;
    QLabel* m_rowRange;
    QFrame* m_selectionDivider;
    QLabel* m_selection;
    QLabel* m_queryTime;
    QFrame* m_queryTimeDivider;
    QToolButton* m_pageSizeButton;
    QMenu* m_pageSizeMenu;
    QToolButton* m_previous;
    QToolButton* m_next;
    QToolButton* m_preview;
    QLabel* m_structureCounts;
};

}  // namespace vorn
