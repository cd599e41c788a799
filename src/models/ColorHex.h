#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace vorn {

// Colours as hexadecimal text: how the settings store a custom accent colour.
class ColorHex {
public:
    // "RRGGBB" or "AARRGGBB" (alpha first), with or without "#" or "0x";
    // nothing when the text, trimmed of non-alphanumeric characters at both
    // ends, is not six or eight characters long.
    static std::optional<QColor> fromHex(const QString& text);

    // Six upper-case hexadecimal digits, red first, no prefix; "000000" for an
    // invalid colour.
    static QString toHex(const QColor& color);
};

}  // namespace vorn
