#pragma once

#include <QKeySequence>
#include <QMenuBar>
#include <functional>

namespace vorn {

// The menu bar of the connection and the database windows. New Connection and
// Create Table are posted as notifications; Create Table is in database
// windows only, and Close Window (Ctrl+W) in the connection window only, as a
// database window's Ctrl+W is a window shortcut of its own.
class AppMenuBar : public QMenuBar {
    Q_OBJECT

public:
    enum class WindowKind { connection,
                            database };
    struct Commands {
        std::function<void()> showSettings;
        std::function<void()> quit;
    };

    AppMenuBar(WindowKind kind, Commands commands, QWidget* parent = nullptr);

    // The platform's keys for the command, else the fallback (Qt's generic
    // desktop has no Preferences key, and some platforms no Quit key).
    static QList<QKeySequence> standardKeysOr(QKeySequence::StandardKey key, const QKeySequence& fallback);

    // The command of that text, else null.
    QAction* command(const QString& text) const;

private:
    QAction* addCommand(QMenu* menu, const QString& text, const QList<QKeySequence>& keys, std::function<void()> run);
};

}  // namespace vorn
