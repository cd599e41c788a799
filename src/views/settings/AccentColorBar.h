#pragma once

#include <QWidget>

class QButtonGroup;
class QColorDialog;

namespace vorn {

class AppSettings;
class ColorSwatch;

// The accent colour choice: a swatch for each named colour of the settings,
// in their order, then one for a colour of one's own, picked in a colour
// dialog and stored as hex text. The swatch of the colour in use is marked; a
// stored hex text marks the last one, which then shows that colour.
class AccentColorBar : public QWidget {
    Q_OBJECT

public:
    explicit AccentColorBar(AppSettings& settings, QWidget* parent = nullptr);

    // The swatches in order; the custom one is last.
    QList<ColorSwatch*> swatches() const;
    ColorSwatch& customSwatch() const { return *m_custom; }
    // The open colour dialog of the custom swatch, if any.
    QColorDialog* colorDialog() const;

private:
    void showStoredChoice();
    void chooseCustomColor();

    AppSettings& m_settings;
    QButtonGroup* m_group;
    ColorSwatch* m_custom;
};

}  // namespace vorn
