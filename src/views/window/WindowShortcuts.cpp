#include "views/window/WindowShortcuts.h"

#include "views/window/MainDatabaseView.h"
#include "views/tabs/TabModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>

namespace vorn {

namespace {
constexpr QKeyCombination commandPaletteKey = Qt::CTRL | Qt::Key_K;
}  // namespace

WindowShortcuts::WindowShortcuts(MainDatabaseView& view)
    : QObject(&view), m_view(view)
{
    TabModel& tabs = view.tabModel();
    add(Qt::CTRL | Qt::Key_W, [this] { m_view.closeSelectedTabOrWindow(); });
    add(commandPaletteKey, [this] { m_view.requestCommandPalette(); });
    add(Qt::CTRL | Qt::Key_T, [&tabs] { tabs.createNewQueryTab(); });
    add(Qt::CTRL | Qt::SHIFT | Qt::Key_L, [&tabs] { tabs.openQueryLog(); });
    for (int number = 1; number <= 9; ++number)
        add(Qt::CTRL | Qt::Key(Qt::Key_0 + number), [&tabs, number] { tabs.switchToTab(number); });
    add(Qt::CTRL | Qt::Key_R, [this] { m_view.refreshCurrentTab(); });
    add(Qt::CTRL | Qt::Key_B, [this] { m_view.toggleSidebar(); });
    // The window's one Ctrl+Shift+S: two live shortcuts for one key in a
    // window cancel each other. saveAllChanges() asks the table tabs to
    // commit when the buffer holds nothing.
    add(Qt::CTRL | Qt::SHIFT | Qt::Key_S, [this] { m_view.saveAllChanges(); });
    add(Qt::CTRL | Qt::SHIFT | Qt::Key_D, [this] { m_view.discardAllChanges(); });
    qApp->installEventFilter(this);
}

WindowShortcuts::~WindowShortcuts()
{
    qApp->removeEventFilter(this);
}

template <class Action>
void WindowShortcuts::add(QKeyCombination key, Action action)
{
    auto* shortcut = new QShortcut(QKeySequence(key), &m_view);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, action);
}

bool WindowShortcuts::isInWindow(QObject* object) const
{
    return object->isWidgetType() && static_cast<QWidget*>(object)->window() == m_view.window();
}

bool WindowShortcuts::eventFilter(QObject* watched, QEvent* event)
{
    // A focused text field asks to keep Ctrl+K before the shortcut fires;
    // left unanswered, the shortcut gets it.
    if (event->type() == QEvent::ShortcutOverride && isInWindow(watched)
        && static_cast<QKeyEvent*>(event)->keyCombination() == commandPaletteKey) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vorn
