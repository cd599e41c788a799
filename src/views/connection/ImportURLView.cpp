#include "views/connection/ImportURLView.h"

#include "views/connection/FieldMessage.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

ImportURLView::ImportURLView(QWidget* parent)
    : QWidget(parent), m_url(new QLineEdit(this)), m_message(makeFieldMessage(this)), m_import(new QPushButton(this))
{
    setObjectName(QStringLiteral("importURL"));
    auto* heading = new QLabel(QStringLiteral("Import from URL"), this);
    QFont headingFont = heading->font();
    headingFont.setPixelSize(18);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);

    m_url->setObjectName(QStringLiteral("url"));
    m_url->setPlaceholderText(QStringLiteral("postgres://user:password@host:5432/database"));
    m_url->setMinimumWidth(420);
    m_import->setText(QStringLiteral("Import"));
    m_import->setObjectName(QStringLiteral("import"));
    m_import->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("URL:"), m_url);
    form->addRow(QString(), m_message);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_import);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->addWidget(heading);
    layout->addSpacing(12);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(m_import, &QPushButton::clicked, this, &ImportURLView::import);
    connect(m_url, &QLineEdit::returnPressed, this, &ImportURLView::import);
    connect(m_url, &QLineEdit::textEdited, this, [this] { showFieldMessage(*m_message, {}); });
    connect(cancel, &QPushButton::clicked, this, &ImportURLView::cancelled);
}

void ImportURLView::import()
{
    const std::optional<ConnectionURL> url = ConnectionURL::parse(m_url->text().trimmed());
    if (!url) {
        showFieldMessage(*m_message, QStringLiteral("Not a connection URL (postgres://, postgresql://, mysql://, "
                                                    "mariadb:// or sqlite://)."));
        return;
    }
    Q_EMIT imported(*url);
}

}  // namespace vorn
