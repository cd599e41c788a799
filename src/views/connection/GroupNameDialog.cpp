#include "views/connection/GroupNameDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

GroupNameDialog::GroupNameDialog(const QString& title, const QString& name, QWidget* parent)
    : QDialog(parent), m_field(new QLineEdit(name, this))
{
    setWindowTitle(title);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), m_field);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    m_field->setMinimumWidth(260);
    m_field->selectAll();

    const auto refresh = [this] { m_ok->setEnabled(!this->name().isEmpty()); };
    connect(m_field, &QLineEdit::textChanged, this, refresh);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (!this->name().isEmpty())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    refresh();
}

QString GroupNameDialog::name() const
{
    return m_field->text().trimmed();
}

}  // namespace vorn
