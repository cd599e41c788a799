/*
 * Stacks a larger semi-bold title over a muted note, both shown as plain text. The labels belong
 * to the widget and are not kept as members, so the texts are fixed once it is constructed.
 */
#include "views/components/PlaceholderCaption.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vorn {

PlaceholderCaption::PlaceholderCaption(const QString& title, const QString& note, QWidget* parent)
    : QWidget(parent)
{
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setTextFormat(Qt::PlainText);
    QFont titleFont = titleLabel->font();
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::DemiBold);
    titleLabel->setFont(titleFont);

    auto* noteLabel = new QLabel(note, this);
    noteLabel->setTextFormat(Qt::PlainText);
    // A palette role instead of a fixed colour lets the note follow theme changes.
    noteLabel->setForegroundRole(QPalette::PlaceholderText);
    noteLabel->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->addWidget(titleLabel);
    layout->addWidget(noteLabel);
}

}  // namespace vorn
