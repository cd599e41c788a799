/*
 * Stacks a warning symbol, a title, the error text and a retry button in a column, centred by
 * stretches at both ends. The panel does no reloading itself: a click on the button comes out as
 * retryClicked(), and the owner acts on it.
 */
#include "views/components/LoadErrorPanel.h"

#include "views/components/SymbolPainter.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

LoadErrorPanel::LoadErrorPanel(QWidget* parent)
    : LoadErrorPanel(QStringLiteral("Error loading data"), parent)
{
}

LoadErrorPanel::LoadErrorPanel(const QString& titleText, QWidget* parent)
    : QWidget(parent), m_message(new QLabel(this)), m_retry(new QPushButton(QStringLiteral("Retry"), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addStretch();

    auto* symbol = new QLabel(this);
    symbol->setPixmap(SymbolPainter::icon(Symbol::warningTriangle, QColor(Qt::red), 48).pixmap(48, 48));
    layout->addWidget(symbol, 0, Qt::AlignHCenter);

    auto* title = new QLabel(titleText, this);
    QFont headline = title->font();
    headline.setPixelSize(13);
    headline.setBold(true);
    title->setFont(headline);
    layout->addWidget(title, 0, Qt::AlignHCenter);

    // Error text may contain angle brackets, so it is shown literally and not read as markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_message->setForegroundRole(QPalette::PlaceholderText);
    QFont caption = m_message->font();
    caption.setPixelSize(11);
    m_message->setFont(caption);
    // Together with word wrap, the cap breaks a long error into lines instead of stretching it
    // across a wide view.
    m_message->setMaximumWidth(600);
    layout->addWidget(m_message, 0, Qt::AlignHCenter);

    layout->addWidget(m_retry, 0, Qt::AlignHCenter);
    layout->addStretch();

    // Forwarding the click lets owners connect to the panel without knowing about the button.
    connect(m_retry, &QPushButton::clicked, this, &LoadErrorPanel::retryClicked);
}

void LoadErrorPanel::setMessage(const QString& message)
{
    m_message->setText(message);
}

QString LoadErrorPanel::message() const
{
    return m_message->text();
}

}  // namespace vorn
