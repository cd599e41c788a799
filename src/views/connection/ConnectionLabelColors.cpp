/*
 * Maps a fixed connection label to its constant RGB colour; a value that matches no case leaves
 * the switch and yields a default-constructed, invalid QColor.
 */
#include "views/connection/ConnectionLabelColors.h"

namespace vorn {

QColor connectionLabelColor(ConnectionLabel label)
{
    switch (label) {
    case ConnectionLabel::production:
        return QColor(0xE5, 0x48, 0x4D);
    case ConnectionLabel::staging:
        return QColor(0xF5, 0x9E, 0x0B);
    case ConnectionLabel::development:
        return QColor(0x3E, 0x8E, 0xD0);
    case ConnectionLabel::testing:
        return QColor(0x8E, 0x4E, 0xC6);
    case ConnectionLabel::local:
        return QColor(0x30, 0xA4, 0x6C);
    }
    return {};
}

}  // namespace vorn
