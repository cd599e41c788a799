/*
 * Builds a fixed set of shortcut hints, one ShortcutRow per key combination, and centres them as a
 * block in whatever space the widget gets.
 */
#include "views/components/ContentPlaceholder.h"

#include "views/components/ShortcutRow.h"

#include <QKeySequence>
#include <QVBoxLayout>

namespace vorn {

namespace {
QString keyText(QKeyCombination key)
{
    // Native text follows the platform: Ctrl+B is spelled out on Windows and Linux but shown with
    // the Command symbol on macOS.
    return QKeySequence(key).toString(QKeySequence::NativeText);
}
}  // namespace

ContentPlaceholder::ContentPlaceholder(AppSettings& settings, QWidget* parent)
    : QWidget(parent)
{
    auto* hints = new QWidget(this);
    auto* rows = new QVBoxLayout(hints);
    rows->setSpacing(10);
    rows->addWidget(new ShortcutRow(keyText(Qt::CTRL | Qt::Key_B), QStringLiteral("Sidebar toggle"), settings, hints));
    rows->addWidget(new ShortcutRow(keyText(Qt::CTRL | Qt::Key_K), QStringLiteral("Command palette"), settings, hints));
    rows->addWidget(new ShortcutRow(keyText(Qt::CTRL | Qt::Key_T), QStringLiteral("New query"), settings, hints));

    auto* layout = new QVBoxLayout(this);
    // This stretch and its twin below the hints share the spare height equally.
    layout->addStretch();
    layout->addWidget(hints, 0, Qt::AlignHCenter);
    layout->addStretch();
}

}  // namespace vorn
