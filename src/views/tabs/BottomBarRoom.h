#pragma once

#include <QObject>

class QWidget;

namespace vorn {

// The room at the bottom of a window's tab content that the pending-changes
// bar lies over: its height from the content's bottom edge up to the bar's
// top, 0 while the bar is hidden. Tab views keep that room free, so the bar
// covers none of their content; views with a status bar keep it above the
// status bar, which the bar leaves uncovered.
class BottomBarRoom : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    int height() const { return m_height; }
    void setHeight(int height);

    // Keeps the room free below the content of a view without a status bar,
    // from now on.
    void keepFreeBelow(QWidget* view);

Q_SIGNALS:
    void heightChanged(int height);

private:
    int m_height = 0;
};

}  // namespace vorn
