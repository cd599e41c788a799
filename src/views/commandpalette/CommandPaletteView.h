#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;

namespace vorn {

class AppSettings;
class CommandPaletteModel;
class CommandPaletteRow;

// The quick-open panel: a search field over the list of table names that
// match it. Up and Down move the selection (no wrap-around), Return or a
// click on a row picks a table (onSelectTable, then onDismiss), Escape calls
// onDismiss. Each panel starts with an empty search and the first row
// selected.
class CommandPaletteView : public QWidget {
    Q_OBJECT

public:
    static constexpr int panelWidth = 600;
    static constexpr int panelHeight = 400;
    static constexpr int cornerRadius = 12;

    CommandPaletteView(QStringList tables, std::function<void(const QString&)> onSelectTable,
                       std::function<void()> onDismiss, AppSettings& settings, QWidget* parent = nullptr);

    // The list follows the tables; search text and selection stay.
    void setTables(QStringList tables);

    CommandPaletteModel& model() const { return *m_model; }
    QLineEdit& searchField() const { return *m_searchField; }
    QToolButton& clearButton() const { return *m_clearButton; }
    QListView& list() const { return *m_list; }
    // "No tables found", shown instead of the list when nothing matches.
    QWidget& emptyState() const { return *m_emptyState; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeSearchBar();
    QWidget* makeEmptyState();
    bool handleKey(int key);
    void selectCurrentItem();
    void pickRow(int row);
    void searchTextChanged();
    void scrollToSelection();
    void applyLook();

    std::function<void(const QString&)> m_onSelectTable;
    std::function<void()> m_onDismiss;
    AppSettings& m_settings;
    CommandPaletteModel* m_model;
    CommandPaletteRow* m_rowDelegate;
    QWidget* m_searchBar = nullptr;
    QLabel* m_searchSymbol = nullptr;
    QLineEdit* m_searchField = nullptr;
    QToolButton* m_clearButton = nullptr;
    QStackedWidget* m_listArea = nullptr;
    QListView* m_list = nullptr;
    QWidget* m_emptyState = nullptr;
    QLabel* m_emptySymbol = nullptr;
    QLabel* m_emptyText = nullptr;
    bool m_wasShown = false;
};

}  // namespace vorn
