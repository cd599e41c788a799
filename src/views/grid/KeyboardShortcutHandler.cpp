/*
 * Turns the key events of one widget into at most one of three callbacks. Qt offers a key as a
 * ShortcutOverride first, which is accepted here, and then sends the KeyPress, on which the
 * callback runs. Both events go through the same lookup, so a claimed key is also the one acted
 * on. A key without an action passes on to the widget untouched.
 */
#include "views/grid/KeyboardShortcutHandler.h"

#include <QKeyEvent>
#include <QWidget>

namespace vorn {

KeyboardShortcutHandler::KeyboardShortcutHandler(QWidget* grid)
    : QObject(grid)
{
    grid->installEventFilter(this);
}

KeyboardShortcutHandler::Action KeyboardShortcutHandler::actionFor(const QKeyEvent* event) const
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        // Shift is not in this mask, so Shift+Delete still deletes rows when only plain deletes
        // are wanted.
        const Qt::KeyboardModifiers held = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        return m_plainDeleteOnly && (modifiers & held) ? Action::none : Action::deleteRows;
    }
    // Ctrl+Shift+A and Ctrl+Shift+Z are other keys; Alt or Meta may be held.
    if (!modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::ShiftModifier))
        return Action::none;
    if (key == Qt::Key_A)
        return Action::selectAll;
    // A read-only grid leaves Ctrl+Z to the rest of the application.
    if (key == Qt::Key_Z && !m_readOnly)
        return Action::undo;
    return Action::none;
}

void KeyboardShortcutHandler::run(Action action) const
{
    switch (action) {
    case Action::deleteRows:
        // Read-only is tested here rather than in the lookup, so Delete is still consumed in a
        // read-only grid and does nothing.
        if (!m_readOnly && m_onDelete)
            m_onDelete();
        break;
    case Action::selectAll:
        if (m_onSelectAll)
            m_onSelectAll();
        break;
    case Action::undo:
        if (m_onUndo)
            m_onUndo();
        break;
    case Action::none:
        break;
    }
}

bool KeyboardShortcutHandler::eventFilter(QObject* watched, QEvent* event)
{
    Q_UNUSED(watched);
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const Action action = actionFor(key);
    if (action == Action::none)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Claimed here, so the key press reaches the grid before any shortcut.
        key->accept();
        return true;
    }
    run(action);
    // Consumed even when no callback is set, so the grid's own key handling doesn't see it.
    return true;
}

}  // namespace vorn
