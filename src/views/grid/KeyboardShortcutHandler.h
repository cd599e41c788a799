#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

namespace vorn {

// The keys every grid answers itself: Delete and Backspace delete the
// selected rows, Ctrl+A selects all and Ctrl+Z undoes. It filters the keys
// of one grid only, so they act only while that grid has the keyboard focus:
// never in a hidden tab, and never while a cell editor, a text field or the
// SQL editor has it. It claims these keys ahead of window shortcuts.
class KeyboardShortcutHandler : public QObject {
    Q_OBJECT

public:
    explicit KeyboardShortcutHandler(QWidget* grid);

    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    // Delete and Backspace held with Ctrl, Alt or Meta are left alone.
    void setPlainDeleteOnly(bool on) { m_plainDeleteOnly = on; }
    // A missing action is skipped; its key is taken all the same.
    void setOnSelectAll(std::function<void()> action) { m_onSelectAll = std::move(action); }
    void setOnDelete(std::function<void()> action) { m_onDelete = std::move(action); }
    void setOnUndo(std::function<void()> action) { m_onUndo = std::move(action); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Action { none,
                        deleteRows,
                        selectAll,
                        undo };
    Action actionFor(const QKeyEvent* event) const;
    void run(Action action) const;

    bool m_readOnly = false;
    bool m_plainDeleteOnly = false;
    std::function<void()> m_onSelectAll;
    std::function<void()> m_onDelete;
    std::function<void()> m_onUndo;
};

}  // namespace vorn
