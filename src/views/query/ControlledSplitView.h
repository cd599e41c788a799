#pragma once

#include <QSplitter>

namespace vorn {

// A splitter with the panes stacked that puts its divider once, at
// initialTopHeight from the top, the first time it has a height; after that
// the divider stays where the user leaves it.
class ControlledSplitView : public QSplitter {
    Q_OBJECT

public:
    ControlledSplitView(int initialTopHeight, QWidget* top, QWidget* bottom, QWidget* parent = nullptr);

    bool hasSetInitialPosition() const { return m_hasSetInitialPosition; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_initialTopHeight;
    bool m_hasSetInitialPosition = false;
};

}  // namespace vorn
