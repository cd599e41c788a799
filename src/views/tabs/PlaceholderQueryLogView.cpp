/*
 * Lays out a fixed caption for the log tab, with a stretch below that holds it at the top; no tab
 * state is read.
 */
#include "views/tabs/PlaceholderQueryLogView.h"

#include "views/components/PlaceholderCaption.h"

#include <QVBoxLayout>

namespace vorn {

PlaceholderQueryLogView::PlaceholderQueryLogView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new PlaceholderCaption(QStringLiteral("Log"),
                                             QStringLiteral("The log of statements sent is not available yet."), this));
    layout->addStretch();
}

}  // namespace vorn
