/*
 * Keeps a row of swatches in step with one stored text, the accent colour name. A click or an
 * accepted dialog writes the setting, and showStoredChoice then derives all marks from what is
 * stored. The button group serves as an ordered list of the swatches, and the code relies on that
 * order.
 */
#include "views/settings/AccentColorBar.h"

#include "models/AppSettings.h"
#include "models/ColorHex.h"
#include "views/settings/ColorSwatch.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QHBoxLayout>

namespace vorn {

AccentColorBar::AccentColorBar(AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_group(new QButtonGroup(this)), m_custom(new ColorSwatch(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The marks follow the setting, not the clicks: the custom swatch stays
    // unmarked until a colour is really chosen.
    m_group->setExclusive(false);
    for (const AppSettings::NamedColor& named : AppSettings::availableColors()) {
        auto* swatch = new ColorSwatch(this);
        swatch->setObjectName(QStringLiteral("accent-") + named.name);
        swatch->setColor(named.color);
        // Turns a name such as "blue" into "Blue"; at(0) needs the name not to be empty.
        swatch->setToolTip(named.name.at(0).toUpper() + named.name.mid(1));
        swatch->setAccessibleName(swatch->toolTip());
        const QString name = named.name;
        // The click has already toggled the swatch's own mark, so clicking the one in use would
        // unmark it. The marks are therefore set again here, without counting on a change signal
        // when the name stays the same.
        connect(swatch, &QAbstractButton::clicked, this, [this, name] {
            m_settings.setAccentColorName(name);
            showStoredChoice();
        });
        m_group->addButton(swatch);
        layout->addWidget(swatch);
    }
    m_custom->setObjectName(QStringLiteral("accent-custom"));
    m_custom->setToolTip(QStringLiteral("Custom Colour…"));
    m_custom->setAccessibleName(QStringLiteral("Custom Colour"));
    connect(m_custom, &QAbstractButton::clicked, this, &AccentColorBar::chooseCustomColor);
    // Added last, because showStoredChoice matches the other swatches to the named colours by
    // position.
    m_group->addButton(m_custom);
    layout->addWidget(m_custom);
    layout->addStretch(1);
    connect(&m_settings, &AppSettings::accentColorNameChanged, this, &AccentColorBar::showStoredChoice);
    showStoredChoice();
}

QList<ColorSwatch*> AccentColorBar::swatches() const
{
    QList<ColorSwatch*> swatches;
    // The cast holds because only ColorSwatch buttons are ever added to the group.
    for (QAbstractButton* button : m_group->buttons())
        swatches.append(static_cast<ColorSwatch*>(button));
    return swatches;
}

QColorDialog* AccentColorBar::colorDialog() const
{
    // No pointer to the dialog is kept: it is a direct child of this widget and deletes itself on
    // closing, so the search finds none afterwards.
    return findChild<QColorDialog*>(QString(), Qt::FindDirectChildrenOnly);
}

void AccentColorBar::showStoredChoice()
{
    const QString stored = m_settings.accentColorName();
    const QColor accent = m_settings.getAccentColor();
    bool named = false;
    const QList<ColorSwatch*> all = swatches();
    // Stops before the last swatch, the custom one, which has no entry in availableColors().
    for (qsizetype i = 0; i + 1 < all.size(); ++i) {
        const bool current = AppSettings::availableColors().at(i).name == stored;
        all.at(i)->setChecked(current);
        named = named || current;
    }
    // A stored text that names no colour is a hex text, or unreadable and
    // then shown as the indigo it reads as.
    const bool custom = !named && ColorHex::fromHex(stored).has_value();
    m_custom->setChecked(custom);
    // An invalid colour brings back the colour wheel when the custom colour is no longer in use.
    m_custom->setColor(custom ? accent : QColor());
    if (!named && !custom && !all.isEmpty())
        all.first()->setChecked(true);
}

void AccentColorBar::chooseCustomColor()
{
    // Undoes the mark the click has just toggled, so cancelling the dialog leaves the stored
    // choice marked.
    showStoredChoice();
    if (colorDialog())
        return colorDialog()->raise();
    auto* dialog = new QColorDialog(m_settings.getAccentColor(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Accent Colour"));
    dialog->setWindowModality(Qt::WindowModal);
    // Sent only when the dialog is accepted. The marks follow through accentColorNameChanged.
    connect(dialog, &QColorDialog::colorSelected, this,
            [this](const QColor& color) { m_settings.setAccentColorName(ColorHex::toHex(color)); });
    dialog->open();
}

}  // namespace vorn
