#pragma once

#include <QWidget>

class QLabel;

namespace vorn {

class AppSettings;
class KeyCapLabel;

// One keyboard hint: a key cap, then what the key does, 12 pixels apart.
class ShortcutRow : public QWidget {
    Q_OBJECT

public:
    ShortcutRow(const QString& key, const QString& description, AppSettings& settings, QWidget* parent = nullptr);

    QString key() const;
    QString description() const;

private:
    void applyFonts();

    AppSettings& m_settings;
    KeyCapLabel* m_keyCap;
    QLabel* m_description;
};

}  // namespace vorn
