/*
 * Draws one checkable button per result tab in a row that can be wider than the window. setTabs
 * rebuilds the whole row for a new run, updateTab rewrites one button as its statement's state
 * changes, and setSelectedIndex moves the checked look. A click only emits tabChosen; the owner
 * decides on the selection and hands it back through setSelectedIndex.
 */
#include "views/query/QueryResultStrip.h"

#include "models/AppSettings.h"
#include "views/components/SymbolPainter.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>

namespace vorn {

namespace {

// The red warning mark of a failed statement.
QIcon stateMark(const QueryTab& tab)
{
    // A running tab has no mark, even if it holds an error.
    return !tab.isExecuting && tab.error ? SymbolPainter::icon(Symbol::warningTriangle, QColor(0xE5, 0x39, 0x35), 12)
                                         : QIcon();
}

// "Query n", then "…" while it runs and a tick once it succeeded.
QString label(int index, const QueryTab& tab)
{
    QString text = QStringLiteral("Query %1").arg(index + 1);
    if (tab.isExecuting)
        text += QStringLiteral("  …");
    else if (!tab.error)
        text += QStringLiteral("  ✓");
    return text;
}

}  // namespace

QueryResultStrip::QueryResultStrip(AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_row(new QHBoxLayout)
{
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    auto* content = new QWidget;
    content->setLayout(m_row);
    m_row->setContentsMargins(12, 8, 12, 8);
    m_row->setSpacing(0);
    // The stretch stays last, as setTabs inserts buttons at 0, 1, 2 before it, and so keeps them
    // packed to the left.
    m_row->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setBackgroundRole(QPalette::Button);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    setFixedHeight(m_row->contentsMargins().top() + m_row->contentsMargins().bottom() + fontMetrics().height() + 16);
}

void QueryResultStrip::setTabs(const QList<QueryTab>& tabs, int selectedIndex)
{
    // Deleting a button also removes it from m_row, so only the stretch remains and insertion can
    // begin at 0 again.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    for (int index = 0; index < tabs.size(); ++index) {
        auto* button = new QToolButton;
        button->setAutoRaise(true);
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setFont(m_settings.getUINSFont());
        button->setFocusPolicy(Qt::NoFocus);
        // The captured index stays right because buttons are never moved or removed singly, only
        // replaced together.
        connect(button, &QToolButton::clicked, this, [this, index] { Q_EMIT tabChosen(index); });
        m_row->insertWidget(index, button);
        m_buttons.append(button);
        updateTab(index, tabs[index]);
    }
    setSelectedIndex(selectedIndex);
}

void QueryResultStrip::updateTab(int index, const QueryTab& tab)
{
    // An index without a button gives null and is ignored, as when the row was set empty.
    if (QToolButton* button = m_buttons.value(index)) {
        button->setText(label(index, tab));
        button->setIcon(stateMark(tab));
    }
}

void QueryResultStrip::setSelectedIndex(int index)
{
    // An index outside the row leaves every button unchecked. setChecked does not emit clicked, so
    // this cannot loop back into tabChosen.
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(i == index);
}

}  // namespace vorn
