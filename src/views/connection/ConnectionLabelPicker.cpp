/*
 * Combines a drop-down and a text field into one label editor. The rows are None first, then the
 * fixed labels, then Custom, and the current row decides which of label() and customLabel() can
 * return a value. Only the fixed rows carry item data, which tells them apart from the two ends.
 * The user's changes are announced through changed(), while setSelection() fills both widgets
 * silently.
 */
#include "views/connection/ConnectionLabelPicker.h"

#include "views/connection/ConnectionLabelColors.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

namespace vorn {

namespace {
QIcon swatch(const QColor& colour)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(pixmap.rect().adjusted(1, 1, -1, -1));
    return QIcon(pixmap);
}
}  // namespace

ConnectionLabelPicker::ConnectionLabelPicker(QWidget* parent)
    : QWidget(parent), m_choices(new QComboBox(this)), m_custom(new QLineEdit(this))
{
    m_choices->setObjectName(QStringLiteral("labelChoices"));
    m_custom->setObjectName(QStringLiteral("customLabel"));
    m_choices->addItem(QStringLiteral("None"));
    for (ConnectionLabel label : allConnectionLabels())
        m_choices->addItem(swatch(connectionLabelColor(label)), toString(label), int(label));
    m_choices->addItem(QStringLiteral("Custom…"));
    m_custom->setPlaceholderText(QStringLiteral("Label text"));
    m_custom->setVisible(false);
    m_choices->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_choices);
    layout->addWidget(m_custom, 1);
    layout->addStretch();

    connect(m_choices, &QComboBox::currentIndexChanged, this, [this] {
        showCustomField();
        // Asks whether the field would show along with this widget; isVisible() would be false
        // while the picker itself is not on screen.
        if (m_custom->isVisibleTo(this))
            m_custom->setFocus();
        Q_EMIT changed();
    });
    // textEdited comes from typing and not from setText(), so setSelection() can fill the field
    // without a signal.
    connect(m_custom, &QLineEdit::textEdited, this, &ConnectionLabelPicker::changed);
}

int ConnectionLabelPicker::customIndex() const
{
    // Holds because the constructor appends Custom last: with five fixed labels there are 7 rows
    // and this gives 6.
    return m_choices->count() - 1;
}

void ConnectionLabelPicker::showCustomField()
{
    m_custom->setVisible(m_choices->currentIndex() == customIndex());
}

void ConnectionLabelPicker::setSelection(std::optional<ConnectionLabel> label, const std::optional<QString>& customLabel)
{
    // This also mutes the index handler from the constructor, so showCustomField() has to be
    // called by hand at the end.
    const QSignalBlocker blocker(m_choices);
    // A fixed label wins over a custom text, as the list shows it.
    if (label)
        m_choices->setCurrentIndex(m_choices->findData(int(*label)));
    else if (customLabel)
        m_choices->setCurrentIndex(customIndex());
    else
        m_choices->setCurrentIndex(0);
    m_custom->setText(customLabel.value_or(QString()));
    showCustomField();
}

std::optional<ConnectionLabel> ConnectionLabelPicker::label() const
{
    const QVariant data = m_choices->currentData();
    // None and Custom were added without data, so both end here.
    if (!data.isValid())
        return std::nullopt;
    return ConnectionLabel(data.toInt());
}

std::optional<QString> ConnectionLabelPicker::customLabel() const
{
    const QString text = m_custom->text().trimmed();
    // The field keeps its text while hidden, so text alone does not mean that Custom is chosen.
    if (m_choices->currentIndex() != customIndex() || text.isEmpty())
        return std::nullopt;
    return text;
}

}  // namespace vorn
