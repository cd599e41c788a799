#pragma once

#include <QWidget>

class QLabel;

namespace vorn {

class AppSettings;
class BarButton;
class BottomBarRoom;
class DatabaseSession;
class EditBuffer;
class TabModel;
class WarningIcon;

// The bar that lies over the bottom edge of the tab content while the
// window's buffer holds pending edits: the change summary, the Preview
// button, a warning while a table with local edits has no primary key, and
// the Discard and Save buttons. It sits above the status bar of a query or
// table tab. The buttons only report their clicks; the window acts.
class PendingChangesBar : public QWidget {
    Q_OBJECT

public:
    // The bar is laid over `area`, which must be a sibling within the bar's
    // parent, and tells `room` how much of the area's bottom it takes.
    PendingChangesBar(EditBuffer& editBuffer, TabModel& tabModel, DatabaseSession& session, AppSettings& settings,
                      QWidget* area, BottomBarRoom& room, QWidget* parent);

    // Whether any table state has unsaved edits and no primary key.
    bool hasTablesWithoutPrimaryKey() const;
    // Whether the selected tab is a query or a table tab, which have a status bar.
    bool selectedTabHasStatusBar() const;
    // The space left below the bar, over the selected tab's status bar.
    int bottomPadding() const;

    QLabel& summaryLabel() const { return *m_summary; }
    BarButton& previewButton() const { return *m_preview; }
    BarButton& discardButton() const { return *m_discard; }
    BarButton& saveButton() const { return *m_save; }
    WarningIcon& warningIcon() const { return *m_warning; }

Q_SIGNALS:
    void previewClicked();
    void discardClicked();
    void saveClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildRow();
    void refresh();
    void applyColours();
    void place();

    EditBuffer& m_editBuffer;
    TabModel& m_tabModel;
    DatabaseSession& m_session;
    AppSettings& m_settings;
    QWidget* m_area;
    BottomBarRoom& m_room;
    QLabel* m_summary = nullptr;
    BarButton* m_preview = nullptr;
    WarningIcon* m_warning = nullptr;
    BarButton* m_discard = nullptr;
    BarButton* m_save = nullptr;
};

}  // namespace vorn
