/*
 * Builds the settings window from small helpers that tie each control to one property of
 * AppSettings by name. The name is captured for writing when the user changes the control, and
 * kept as the control's object name, from which showStoredValues reads the property back. The
 * helpers also enter each control in a list for its kind, which is what showStoredValues walks.
 * The accent colour bar stays outside these lists, since it reads and writes its setting itself.
 */
#include "views/settings/SettingsView.h"

#include "models/AppSettings.h"
#include "views/settings/AccentColorBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace vorn {

namespace {
const QString fixedPitchFamily = QStringLiteral("SF Mono");

QString capitalised(const QString& name)
{
    // An empty name is returned as it is, because at(0) needs a character.
    return name.isEmpty() ? name : name.at(0).toUpper() + name.mid(1);
}

QList<std::pair<QString, QString>> fontChoices()
{
    QList<std::pair<QString, QString>> choices;
    for (const QString& family : AppSettings::availableFonts()) {
        // Only the label differs for this family; the value stored is still the family name.
        const QString label = family == fixedPitchFamily ? QStringLiteral("System Fixed-Width Font") : family;
        choices.append({label, family});
    }
    return choices;
}

QList<std::pair<QString, QString>> weightChoices()
{
    QList<std::pair<QString, QString>> choices;
    for (const AppSettings::NamedWeight& weight : AppSettings::availableWeights())
        choices.append({capitalised(weight.name), weight.name});
    return choices;
}

QLabel* sectionTitle(const QString& text)
{
    auto* title = new QLabel(text);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    return title;
}
}  // namespace

// Qt::Window makes this a window of its own even with a parent. The accent bar and the controls
// are created without a parent and get this one when the form joins the window's layout.
SettingsView::SettingsView(AppSettings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window), m_settings(settings), m_accentBar(new AccentColorBar(settings))
{
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("Settings"));
    // Closing destroys the window, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);

    form->addRow(sectionTitle(QStringLiteral("Appearance")));
    form->addRow(QStringLiteral("Appearance:"),
                 addChoiceBox("appearanceMode", {{QStringLiteral("System"), QStringLiteral("system")}, {QStringLiteral("Light"), QStringLiteral("light")}, {QStringLiteral("Dark"), QStringLiteral("dark")}}));
    m_accentBar->setObjectName(QStringLiteral("accentColorName"));
    form->addRow(QStringLiteral("Accent colour:"), m_accentBar);

    addFontRows(form, QStringLiteral("Data Grid"), {"dataRowFontFamily", "dataRowFontSize", "dataRowFontWeight"});
    form->addRow(QStringLiteral("Row height:"), addSizeBox("dataRowLineHeight", 10, 100));
    form->addRow(QString(), addSwitch("showAlternatingRows", QStringLiteral("Alternating row colours")));
    form->addRow(QString(), addSwitch("showRowNumbers", QStringLiteral("Row numbers")));
    form->addRow(QString(), addSwitch("useEstimatedRowCount", QStringLiteral("Show estimated row counts")));

    addFontRows(form, QStringLiteral("Interface"), {"uiFontFamily", "uiFontSize", "uiFontWeight"});
    form->addRow(QStringLiteral("Sidebar row padding:"), addSizeBox("sidebarRowVerticalPadding", 0, 20));
    form->addRow(QString(), addSwitch("openTableOnSingleClick", QStringLiteral("Open tables with a single click")));

    addFontRows(form, QStringLiteral("SQL Editor"),
                {"queryEditorFontFamily", "queryEditorFontSize", "queryEditorFontWeight"});

    form->addRow(sectionTitle(QStringLiteral("Connections")));
    form->addRow(QString(), addSwitch("enableKeepalive", QStringLiteral("Keep connections alive")));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->addLayout(form);
    layout->addStretch(1);

    // Bound to the window, so it works whichever control has the focus.
    auto* close = new QShortcut(QKeySequence::Close, this, this, &QWidget::close);
    close->setContext(Qt::WindowShortcut);
    // Comes last, because it fills only the controls already in the lists.
    showStoredValues();
}

// The three keys are given in the order family, size, weight; a mix-up would compile, as all of
// them are plain names.
void SettingsView::addFontRows(QFormLayout* form, const QString& title, FontKeys keys)
{
    form->addRow(sectionTitle(title));
    form->addRow(QStringLiteral("Font:"), addChoiceBox(keys.family, fontChoices()));
    form->addRow(QStringLiteral("Size:"), addSizeBox(keys.size, 8, 40));
    form->addRow(QStringLiteral("Weight:"), addChoiceBox(keys.weight, weightChoices()));
}

// The lambda keeps the bare pointer, so the key must outlive the box; the string literals passed
// here do. A misspelt key would raise no error, as Qt stores an unknown name as a dynamic
// property.
QSpinBox* SettingsView::addSizeBox(const char* key, int minimum, int maximum)
{
    auto* box = new QSpinBox;
    box->setObjectName(QLatin1String(key));
    box->setRange(minimum, maximum);
    box->setSuffix(QStringLiteral(" px"));
    // The box counts in whole numbers, but the setting is written as a double.
    connect(box, &QSpinBox::valueChanged, this,
            [this, key](int value) { m_settings.setProperty(key, double(value)); });
    m_sizeBoxes.append(box);
    return box;
}

QComboBox* SettingsView::addChoiceBox(const char* key, const QList<std::pair<QString, QString>>& choices)
{
    auto* box = new QComboBox;
    box->setObjectName(QLatin1String(key));
    for (const auto& [label, value] : choices)
        box->addItem(label, value);
    // activated comes only from a choice by the user, so filling the box or setting its index from
    // code writes nothing. The stored value is the item's data and not its label.
    connect(box, &QComboBox::activated, this,
            [this, box, key](int index) { m_settings.setProperty(key, box->itemData(index).toString()); });
    m_choiceBoxes.append(box);
    return box;
}

QCheckBox* SettingsView::addSwitch(const char* key, const QString& text)
{
    auto* box = new QCheckBox(text);
    box->setObjectName(QLatin1String(key));
    // toggled also fires when code changes the box, which is why showStoredValues blocks signals.
    connect(box, &QCheckBox::toggled, this, [this, key](bool on) { m_settings.setProperty(key, on); });
    m_switches.append(box);
    return box;
}

void SettingsView::showStoredValues()
{
    // The controls are set without their signals: showing writes nothing.
    for (QSpinBox* box : std::as_const(m_sizeBoxes)) {
        const QSignalBlocker blocker(box);
        const double stored = m_settings.property(box->objectName().toLatin1().constData()).toDouble();
        // Limited to the box's range while still a double, so that even a huge value fits an int
        // after rounding. In a box from 8 to 40, a stored 12.6 shows as 13 and 200 as 40; the
        // setting keeps its own value until the user changes the box.
        box->setValue(int(std::lround(std::clamp(stored, double(box->minimum()), double(box->maximum())))));
    }
    for (QComboBox* box : std::as_const(m_choiceBoxes)) {
        const QSignalBlocker blocker(box);
        const QString stored = m_settings.property(box->objectName().toLatin1().constData()).toString();
        // Searches the items' data, the stored form, and gives -1 if none matches.
        int index = box->findData(stored);
        if (index < 0) {
            // A family no longer installed, or a name of another version:
            // shown as stored, so nothing is lost by opening the window.
            box->insertItem(0, stored, stored);
            index = 0;
        }
        box->setCurrentIndex(index);
    }
    for (QCheckBox* box : std::as_const(m_switches)) {
        const QSignalBlocker blocker(box);
        box->setChecked(m_settings.property(box->objectName().toLatin1().constData()).toBool());
    }
}

}  // namespace vorn
