#pragma once

#include "views/tabs/DatabaseTab.h"

#include <QFont>
#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

class QMenu;
class QMimeData;
class QVariantAnimation;

namespace vorn {

class AppSettings;
class EditBuffer;
class TabModel;

// The strip of tab buttons above the tab content: one button per open tab in
// the model's order, showing the tab's kind, its title (italic for the preview
// tab) and a close control that turns into a dot while a table tab has unsaved
// changes. A click selects, a double click makes a preview permanent; a right
// click offers new, close, close others and close to the right; a tab dragged
// onto another takes its place. The row scrolls sideways when the tabs do not
// fit and brings a newly selected tab to its centre. It owns no tab data: it
// reads and drives the TabModel. Hidden while no tab is open.
class DatabaseTabBar : public QWidget {
    Q_OBJECT

public:
    DatabaseTabBar(TabModel& model, EditBuffer& editBuffer, AppSettings& settings, QWidget* parent = nullptr);
    ~DatabaseTabBar() override;

    static QString title(const DatabaseTab& tab);

    // The row of buttons; a one-pixel divider runs under it.
    static constexpr int rowHeight = 36;
    static constexpr int maximumTitleWidth = 300;

    // Buttons in tab order, in the bar's coordinates (scrolling applied).
    int count() const { return int(m_buttons.size()); }
    QRect tabRect(int index) const;
    QRect closeControlRect(int index) const;
    std::optional<int> indexAt(const QPoint& position) const;
    // How far the row is scrolled, in pixels from its left end.
    int scrollOffset() const { return m_scrollOffset; }

    // What a button shows.
    enum class CloseMark { none,
                           cross,
                           unsavedDot };
    CloseMark closeMark(int index) const;
    QString shownTitle(int index) const;
    QFont titleFont(int index) const;
    QString toolTipAt(const QPoint& position) const;

    // The tab being dragged (dimmed), and the tab a drag hovers over.
    const std::optional<DatabaseTab>& draggingTab() const { return m_draggingTab; }
    const std::optional<DatabaseTab>& dropTargetTab() const { return m_dropTargetTab; }
    const std::optional<DatabaseTab>& hoveredTab() const { return m_hoveredTab; }

    // The context menu of a tab; the caller shows it.
    QMenu* makeContextMenu(const DatabaseTab& tab);
    // What a dragged tab carries: its id as plain text.
    static std::unique_ptr<QMimeData> dragData(const DatabaseTab& tab);

Q_SIGNALS:
    void draggingTabChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // One tab's button: where it lies in the unscrolled row and its title.
    struct Button {
        DatabaseTab tab;
        int left = 0;
        int width = 0;
        QString title;
        QString shownTitle;
    };
    // Sizes of the parts of a button, from the interface font.
    struct Metrics {
        QFont font;
        QFont italicFont;
        int iconSide = 0;
        int height = 0;
    };

    void syncButtons();
    void layOutButtons();
    Metrics metrics() const;
    int contentWidth() const;
    QRect buttonRect(const Button& button) const;
    QRect closeRect(const Button& button) const;
    QRect titleRect(const Button& button) const;
    const Button* buttonAt(const QPoint& position) const;
    int indexOf(const DatabaseTab& tab) const;

    void paintButton(QPainter& painter, const Button& button) const;
    void paintBackground(QPainter& painter, const Button& button) const;
    void paintCloseControl(QPainter& painter, const Button& button) const;
    CloseMark closeMark(const Button& button) const;
    QColor secondaryColour() const;

    void setScrollOffset(int offset);
    int clampedOffset(int offset) const;
    void scrollToSelectedTab();
    void pressAt(const QPoint& position);
    void updateHover(const QPoint& position);
    void refreshHover();

    void startDrag(const DatabaseTab& tab);
    void setDraggingTab(const std::optional<DatabaseTab>& tab);
    void setDropTarget(const std::optional<DatabaseTab>& tab);
    void performDrop(const DatabaseTab& target, const QMimeData& data);
    static std::optional<QString> droppedText(const QMimeData& data);

    TabModel& m_model;
    EditBuffer& m_editBuffer;
    AppSettings& m_settings;
    QList<Button> m_buttons;
    Metrics m_metrics;
    int m_scrollOffset = 0;
    QVariantAnimation* m_scrollAnimation;

    // Where the pointer last moved over the bar, while it is over it.
    std::optional<QPoint> m_pointer;
    std::optional<DatabaseTab> m_hoveredTab;
    std::optional<DatabaseTab> m_closeHoveredTab;
    std::optional<DatabaseTab> m_dropTargetTab;
    std::optional<DatabaseTab> m_draggingTab;

    // The press that may become a click, a close or a drag.
    std::optional<DatabaseTab> m_pressedTab;
    QPoint m_pressPosition;
    bool m_pressOnCloseControl = false;
};

}  // namespace vorn
