/*
 * Keeps a query editor and the tab's stored query text in step: edits are written through the
 * binding, and its change signal refreshes the editor.
 */
#include "views/tabs/PlaceholderQueryView.h"

#include "views/components/PlaceholderCaption.h"
#include "views/tabs/QueryTabBinding.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace vorn {

PlaceholderQueryView::PlaceholderQueryView(QueryTabBinding* binding, QWidget* parent)
    : QWidget(parent), m_binding(binding), m_editor(new QPlainTextEdit(this))
{
    m_binding->setParent(this);
    m_editor->setPlaceholderText(QStringLiteral("SQL"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new PlaceholderCaption(QStringLiteral("Query"),
                                             QStringLiteral("Running queries is not available yet."), this));
    layout->addWidget(m_editor, 1);

    // Filled before textChanged is connected, so the first text is not written back.
    showQueryText();
    connect(m_binding, &QueryTabBinding::changed, this, &PlaceholderQueryView::showQueryText);
    connect(m_editor, &QPlainTextEdit::textChanged, this,
            [this] { m_binding->setQueryText(m_editor->toPlainText()); });
}

void PlaceholderQueryView::showQueryText()
{
    const QString text = m_binding->queryText();
    // setPlainText() emits textChanged and resets the cursor and undo history, so equal text is
    // skipped; this also ends the write-and-refresh loop.
    if (m_editor->toPlainText() != text)
        m_editor->setPlainText(text);
}

}  // namespace vorn
