/*
 * Builds one File menu whose entries depend on the kind of window, and wires each entry to a
 * function. Entries either post a notification, call one of the functions handed in by the owner,
 * or close the parent window. They all pass through addCommand, which sets keys and the
 * connection, and command() later finds them by their text.
 */
#include "AppMenuBar.h"

#include "views/AppNotifications.h"

#include <QMenu>

namespace vorn {

AppMenuBar::AppMenuBar(WindowKind kind, Commands commands, QWidget* parent)
    : QMenuBar(parent)
{
    // Menus of a window never act for another window.
    setNativeMenuBar(false);
    QMenu* file = addMenu(QStringLiteral("&File"));
    addCommand(file, QStringLiteral("New Connection"), QKeySequence::keyBindings(QKeySequence::New),
               [] { Q_EMIT AppNotifications::shared().showNewConnectionFlow(); });
    if (kind == WindowKind::database)
        addCommand(file, QStringLiteral("Create Table"), {}, [] { Q_EMIT AppNotifications::shared().createNewTable(); });
    file->addSeparator();
    addCommand(file, QStringLiteral("Settings…"), standardKeysOr(QKeySequence::Preferences, Qt::CTRL | Qt::Key_Comma),
               commands.showSettings);
    file->addSeparator();
    if (kind == WindowKind::connection) {
        // Without a parent the entry is still there but does nothing.
        QWidget* window = parent;
        addCommand(file, QStringLiteral("Close Window"), QKeySequence::keyBindings(QKeySequence::Close), [window] {
            if (window)
                window->close();
        });
    }
    addCommand(file, QStringLiteral("Quit"), standardKeysOr(QKeySequence::Quit, Qt::CTRL | Qt::Key_Q), commands.quit);
}

QList<QKeySequence> AppMenuBar::standardKeysOr(QKeySequence::StandardKey key, const QKeySequence& fallback)
{
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
    return bindings.isEmpty() ? QList<QKeySequence>{fallback} : bindings;
}

// The text must match exactly, with the ampersand of a mnemonic or the "…" of "Settings…"
// included, and the first match in menu order wins. It relies on every entry of the bar being a
// menu.
QAction* AppMenuBar::command(const QString& text) const
{
    for (QAction* menu : actions()) {
        for (QAction* action : menu->menu()->actions()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

QAction* AppMenuBar::addCommand(QMenu* menu, const QString& text, const QList<QKeySequence>& keys,
                                std::function<void()> run)
{
    QAction* action = menu->addAction(text);
    action->setShortcuts(keys);
    // The same keys exist in several windows at once; window scope lets the active window's entry
    // answer without ambiguity.
    action->setShortcutContext(Qt::WindowShortcut);
    // An empty function is allowed, so an owner may leave a command unset. The menu bar as context
    // ends the connection when it is destroyed.
    connect(action, &QAction::triggered, this, [run = std::move(run)] {
        if (run)
            run();
    });
    return action;
}

}  // namespace vorn
