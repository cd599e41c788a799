#pragma once

#include <QObject>

namespace vorn {

class MainDatabaseView;

// The database window's keyboard shortcuts. They belong to the window's
// content, so they act only while that window is the active one, with or
// without open tabs. Ctrl+K opens the quick-open palette wherever the focus
// is: text fields would otherwise take it as "delete to the end of the line".
class WindowShortcuts : public QObject {
    Q_OBJECT

public:
    explicit WindowShortcuts(MainDatabaseView& view);
    ~WindowShortcuts() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class Action>
    void add(QKeyCombination key, Action action);
    bool isInWindow(QObject* object) const;

    MainDatabaseView& m_view;
};

}  // namespace vorn
