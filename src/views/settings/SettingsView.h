#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QSpinBox;

namespace vorn {

class AccentColorBar;
class AppSettings;

// The settings window (objectName "settings"): a control for each user
// setting, named after its key. Each change writes its key at once; showing
// the window writes nothing, and a stored value the controls cannot show
// (a size out of range, an unknown name) shows the nearest choice and stays
// stored as it is until the control is changed.
class SettingsView : public QWidget {
    Q_OBJECT

public:
    explicit SettingsView(AppSettings& settings, QWidget* parent = nullptr);

    AccentColorBar& accentColorBar() const { return *m_accentBar; }

private:
    struct FontKeys {
        const char* family;
        const char* size;
        const char* weight;
    };

    void addFontRows(QFormLayout* form, const QString& title, FontKeys keys);
    QSpinBox* addSizeBox(const char* key, int minimum, int maximum);
    QComboBox* addChoiceBox(const char* key, const QList<std::pair<QString, QString>>& choices);
    QCheckBox* addSwitch(const char* key, const QString& text);
    void showStoredValues();

    AppSettings& m_settings;
    QList<QSpinBox*> m_sizeBoxes;
    QList<QComboBox*> m_choiceBoxes;
    QList<QCheckBox*> m_switches;
    AccentColorBar* m_accentBar;
};

}  // namespace vorn
