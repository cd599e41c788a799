/*
 * Lays out a key cap and its description side by side and keeps both in the user's interface font.
 * applyFonts() runs once during construction and again whenever the settings signal a change. The
 * texts live only in the two labels, and the getters read them back from there.
 */
#include "views/components/ShortcutRow.h"

#include "views/components/KeyCapLabel.h"
#include "models/AppSettings.h"

#include <QHBoxLayout>
#include <QLabel>

namespace vorn {

ShortcutRow::ShortcutRow(const QString& key, const QString& description, AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_keyCap(new KeyCapLabel(key, this)), m_description(new QLabel(description, this))
{
    m_description->setTextFormat(Qt::PlainText);
    m_description->setForegroundRole(QPalette::PlaceholderText);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(m_keyCap, 0, Qt::AlignVCenter);
    layout->addWidget(m_description, 0, Qt::AlignVCenter);
    // Takes up the spare width so that the cap and the text stay together at the left.
    layout->addStretch();

    // The signal covers later changes only, so the first fonts are set directly.
    applyFonts();
    connect(&m_settings, &AppSettings::settingsChanged, this, &ShortcutRow::applyFonts);
}

QString ShortcutRow::key() const
{
    return m_keyCap->text();
}

QString ShortcutRow::description() const
{
    return m_description->text();
}

void ShortcutRow::applyFonts()
{
    const QFont font = m_settings.getUIFont();
    QFont keyFont = font;
    // The weight is changed on a copy, which leaves the description at the font's own weight.
    keyFont.setWeight(QFont::Medium);
    m_keyCap->setFont(keyFont);
    m_description->setFont(font);
}

}  // namespace vorn
