/*
 * Makes error labels that stay hidden until showFieldMessage() gives them text, and hides them
 * again when the text is empty.
 */
#include "views/connection/FieldMessage.h"

#include "views/components/ReadableColor.h"

#include <QLabel>

namespace vorn {

QLabel* makeFieldMessage(QWidget* parent)
{
    auto* message = new QLabel(parent);
    message->setTextFormat(Qt::PlainText);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message->setVisible(false);
    message->setPalette(errorTextPalette(message->palette()));
    return message;
}

QPalette errorTextPalette(QPalette palette)
{
    // The contrast is worked out once, against the Window colour the palette has at the time of
    // the call.
    palette.setColor(QPalette::WindowText, readableOn(QColor(0xD3, 0x2F, 0x2F), palette.color(QPalette::Window)));
    return palette;
}

void showFieldMessage(QLabel& message, const QString& text)
{
    message.setText(text);
    message.setVisible(!text.isEmpty());
}

}  // namespace vorn
