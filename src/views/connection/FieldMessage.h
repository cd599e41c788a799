#pragma once

#include <QPalette>
#include <QString>

class QLabel;
class QWidget;

namespace vorn {

// The line under a form field that says what is wrong with it; hidden while
// there is nothing to say.
QLabel* makeFieldMessage(QWidget* parent);
void showFieldMessage(QLabel& message, const QString& text);
// The palette with its text in a red that reads on its window colour.
QPalette errorTextPalette(QPalette palette);

}  // namespace vorn
