/*
 * Assembles the log tab from a model, a stack holding the list and the empty state, and a footer.
 * Additions and removals reach the list through the model, while this view listens to the log only
 * to choose the page of the stack.
 */
#include "views/querylog/QueryLogView.h"

#include "database/QueryLog.h"
#include "views/components/ContentPlaceholder.h"
#include "views/components/DividerLine.h"
#include "views/querylog/QueryLogEntryDelegate.h"
#include "views/querylog/QueryLogFooter.h"
#include "views/querylog/QueryLogListModel.h"
#include "views/querylog/QueryLogListView.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace vorn {

// The stack has to exist before the list and the placeholder, which take it as their parent. The
// list keeps just a reference to its delegate, so the delegate is made a child of this view.
QueryLogView::QueryLogView(QueryLog& log, AppSettings& settings, QWidget* parent)
    : QWidget(parent)
    , m_log(log)
    , m_model(new QueryLogListModel(log, this))
    , m_stack(new QStackedWidget(this))
    , m_list(new QueryLogListView(*new QueryLogEntryDelegate(settings, this), m_stack))
    , m_placeholder(new ContentPlaceholder(settings, m_stack))
    , m_footer(new QueryLogFooter(log, settings, this))
{
    setObjectName(QStringLiteral("queryLog"));
    m_list->setModel(m_model);
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_placeholder);
    // The width wanted by the pages is ignored, so they cannot force the tab wider.
    m_stack->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_stack, 1);
    layout->addWidget(makeDividerLine(this));
    layout->addWidget(m_footer);

    connect(&log, &QueryLog::entriesChanged, this, &QueryLogView::showListOrEmptyState);
    // The log may already hold entries, for which no signal will come.
    showListOrEmptyState();
}

bool QueryLogView::showsEmptyState() const
{
    return m_stack->currentWidget() == m_placeholder;
}

void QueryLogView::showListOrEmptyState()
{
    m_stack->setCurrentWidget(m_log.entries().isEmpty() ? static_cast<QWidget*>(m_placeholder) : m_list);
}

}  // namespace vorn
