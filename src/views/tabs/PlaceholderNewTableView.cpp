/*
 * Ties a table name field to the tab's stored record: typing writes through the binding, and the
 * binding's change signal refreshes the field.
 */
#include "views/tabs/PlaceholderNewTableView.h"

#include "views/tabs/NewTableTabBinding.h"
#include "views/components/PlaceholderCaption.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace vorn {

PlaceholderNewTableView::PlaceholderNewTableView(NewTableTabBinding* binding, QWidget* parent)
    : QWidget(parent), m_binding(binding), m_tableName(new QLineEdit(this))
{
    m_binding->setParent(this);
    m_tableName->setPlaceholderText(QStringLiteral("Table name"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new PlaceholderCaption(QStringLiteral("New Table"),
                                             QStringLiteral("Designing new tables is not available yet."), this));
    layout->addWidget(m_tableName);
    layout->addStretch();

    showTableName();
    connect(m_binding, &NewTableTabBinding::changed, this, &PlaceholderNewTableView::showTableName);
    // textEdited fires for typing but not for setText(). The record is read first because
    // setState() replaces it whole, and its id and columns must survive.
    connect(m_tableName, &QLineEdit::textEdited, this, [this](const QString& name) {
        NewTableTabState state = m_binding->state();
        state.tableName = name;
        m_binding->setState(state);
    });
}

void PlaceholderNewTableView::showTableName()
{
    const QString name = m_binding->state().tableName;
    // Typing comes back here through changed(); setting equal text again would move the cursor to
    // the end.
    if (m_tableName->text() != name)
        m_tableName->setText(name);
}

}  // namespace vorn
