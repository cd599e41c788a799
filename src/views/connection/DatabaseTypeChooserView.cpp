/*
 * Builds one row of buttons, one for each type that allDatabaseTypes() returns, with import and
 * cancel at the bottom. It keeps no state and does not close itself: a click only emits a signal,
 * and the receiver decides which page comes next.
 */
#include "views/connection/DatabaseTypeChooserView.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorn {

DatabaseTypeChooserView::DatabaseTypeChooserView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("typeChooser"));
    auto* heading = new QLabel(QStringLiteral("New Connection"), this);
    QFont headingFont = heading->font();
    headingFont.setPixelSize(18);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    auto* hint = new QLabel(QStringLiteral("Choose the kind of database."), this);

    auto* types = new QGridLayout;
    types->setSpacing(12);
    int column = 0;
    for (DatabaseType type : allDatabaseTypes()) {
        auto* button = new QToolButton(this);
        // One name serves as object name, label and icon file, so a new type needs an icon
        // resource named exactly as toString() spells it.
        button->setObjectName(toString(type));
        button->setText(toString(type));
        button->setIcon(QIcon(QStringLiteral(":/icons/%1.png").arg(toString(type))));
        button->setIconSize(QSize(48, 48));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setMinimumSize(120, 96);
        button->setAutoRaise(false);
        // The type is captured by value, as the loop variable is gone by the time a click arrives.
        connect(button, &QToolButton::clicked, this, [this, type] { Q_EMIT typeChosen(type); });
        types->addWidget(button, 0, column++);
    }

    auto* import = new QPushButton(QStringLiteral("Import from URL…"), this);
    import->setObjectName(QStringLiteral("importFromURL"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(import, &QPushButton::clicked, this, &DatabaseTypeChooserView::importRequested);
    connect(cancel, &QPushButton::clicked, this, &DatabaseTypeChooserView::cancelled);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(import);
    buttons->addStretch();
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->addStretch();
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    layout->addWidget(hint, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    // The grid has no parent until it is added here. The stretches before the heading and after
    // the grid share the spare height, which centres the block above the bottom buttons.
    layout->addLayout(types);
    layout->addStretch();
    layout->addLayout(buttons);
}

}  // namespace vorn
