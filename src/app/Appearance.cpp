/*
 * Turns a mode text into an application style and palette. Appearance::apply first settles the
 * style, then takes a palette from darkPalette, from the style or from the desktop, and passes it
 * through withReadableText before setting it. The style has to come first because the light
 * palette is read from whichever style is current.
 */
#include "Appearance.h"

#include "views/components/ReadableColor.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace vorn {

namespace {
QPalette darkPalette()
{
    QPalette palette;
    const QColor window(0x2B, 0x2B, 0x2E);
    const QColor base(0x1E, 0x1E, 0x21);
    const QColor text(0xE8, 0xE8, 0xEA);
    const QColor dimmed(0x8C, 0x8C, 0x92);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x2A));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, dimmed);
    palette.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3E));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(0x3F, 0x51, 0xB5));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Light, QColor(0x4A, 0x4A, 0x4F));
    palette.setColor(QPalette::Midlight, QColor(0x3E, 0x3E, 0x43));
    palette.setColor(QPalette::Mid, QColor(0x38, 0x38, 0x3C));
    palette.setColor(QPalette::Dark, QColor(0x19, 0x19, 0x1B));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Link, QColor(0x8A, 0x9B, 0xF0));
    // Has to follow the calls above: setColor without a group writes to all groups, so in the
    // other order it would overwrite these disabled colours.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, dimmed);
    return palette;
}

// Dimmed texts and selected rows meet the minimum contrast on every
// background they are drawn on, whatever palette the desktop gives.
QPalette withReadableText(QPalette palette)
{
    // The Disabled group is left as it came, so its dimmed texts are not adjusted.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        QColor dimmed = palette.color(group, QPalette::PlaceholderText);
        // Each step takes the colour the previous one returned, so a single placeholder colour
        // comes out of the three backgrounds.
        for (const QPalette::ColorRole background : {QPalette::Window, QPalette::Base, QPalette::AlternateBase})
            dimmed = readableOn(dimmed, palette.color(group, background));
        palette.setColor(group, QPalette::PlaceholderText, dimmed);
        // The selection colour gives way, in its own hue, to its text.
        const QColor selectedText = palette.color(group, QPalette::HighlightedText);
        // The arguments trade places against the loop above: here the background is adjusted and
        // the text on it stays fixed.
        palette.setColor(group, QPalette::Highlight,
                         readableOn(palette.color(group, QPalette::Highlight), selectedText));
    }
    return palette;
}
}  // namespace

// The desktop's style name is stored on the first call and kept for the life of the program, so
// that call must come after the QApplication exists and before anything else sets a style. Later
// calls can then return from Fusion to the desktop's style.
void Appearance::apply(const QString& mode)
{
    // Our own palettes are drawn with Fusion, which follows a palette fully.
    static const QString desktopStyle = QApplication::style()->name();
    // The comparison is exact: "Dark" with a capital counts as neither and gets the desktop's
    // look.
    const bool ownPalette = mode == QLatin1String("light") || mode == QLatin1String("dark");
    const QString style = ownPalette ? QStringLiteral("fusion") : desktopStyle;
    // Setting a style makes Qt polish the widgets again, so it is skipped when the style already
    // fits. Case is ignored so that "Fusion" and "fusion" count as the same style.
    if (QApplication::style()->name().compare(style, Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(style));
    if (mode == QLatin1String("dark"))
        QApplication::setPalette(withReadableText(darkPalette()));
    else if (mode == QLatin1String("light"))
        QApplication::setPalette(withReadableText(QApplication::style()->standardPalette()));
    else
        QApplication::setPalette(withReadableText(QPalette()));  // the desktop's
}

}  // namespace vorn
