/*
 * Shows a caption in place of the table's rows and counts the loads, commits and discards its
 * binding requests. Whether the first load is due is read from the binding, so a view made for a
 * tab that has loaded starts with a load count of zero.
 */
#include "PlaceholderTableView.h"

#include "PlaceholderCaption.h"
#include "TableTabBinding.h"
#include "app/AppNotifications.h"

#include <QVBoxLayout>

namespace vorn {

PlaceholderTableView::PlaceholderTableView(TableTabBinding* binding, QWidget* parent)
    : QWidget(parent), m_binding(binding)
{
    // Makes the view the owner: the binding is destroyed with it and must not be deleted
    // elsewhere.
    m_binding->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new PlaceholderCaption(m_binding->tableName(),
                                             QStringLiteral("Browsing and editing table rows is not available yet."),
                                             this));
    layout->addStretch();

    // Like the grid: the shown table of the active window takes the focus.
    setFocusPolicy(Qt::StrongFocus);
    connect(&AppNotifications::shared(), &AppNotifications::focusTableView, this, [this] {
        if (isVisible() && isActiveWindow())
            setFocus(Qt::OtherFocusReason);
    });
    // A refresh always loads, whatever the loaded flag says.
    connect(m_binding, &TableTabBinding::refreshRequested, this, &PlaceholderTableView::load);
    connect(m_binding, &TableTabBinding::commitRequested, this, [this] { ++m_commitCount; });
    connect(m_binding, &TableTabBinding::discardRequested, this, [this] { ++m_discardCount; });
    if (!m_binding->hasLoaded()) {
        m_binding->setHasLoaded(true);
        load();
    }
}

void PlaceholderTableView::load()
{
    ++m_loadCount;
}

}  // namespace vorn
