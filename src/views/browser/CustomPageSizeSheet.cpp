/*
 * Lets the user type a page size and passes it on only when it parses as a positive number. The
 * button and the Return key lead to applyCustomPageSize(), which runs the text through
 * parsePageSize() and emits applied(), or does nothing when the text is refused. Escape emits
 * cancelled(), and edits are reported as they happen, so the owner can keep the text and decide
 * when to close.
 */
#include "views/browser/CustomPageSizeSheet.h"

#include "models/AppSettings.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vorn {

namespace {
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString trimmedBlanks(const QString& text)
{
    // The range is half open, from first up to but not including last. Text made of blanks alone
    // ends with both equal and gives an empty string.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

QFont systemFont(QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(13);
    font.setWeight(weight);
    return font;
}
}  // namespace

CustomPageSizeSheet::CustomPageSizeSheet(QString input, AppSettings& settings, QWidget* parent)
    : QFrame(parent), m_input(new QLineEdit(std::move(input), this))
{
    setFixedWidth(200);
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* label = new QLabel(QStringLiteral("Limit"), this);
    label->setFont(systemFont(QFont::Medium));
    row->addWidget(label);
    m_input->setPlaceholderText(QStringLiteral("Limit"));
    m_input->setFont(systemFont());
    m_input->setFixedWidth(80);
    m_input->setAlignment(Qt::AlignCenter);
    row->addWidget(m_input);
    row->addStretch();
    layout->addLayout(row);

    auto* button = new QPushButton(QStringLiteral("Set limit"), this);
    button->setFont(systemFont());
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border-radius: 6px; padding: 6px 12px; }")
                              .arg(settings.getAccentContrastColor().name(), settings.getAccentColor().name()));
    layout->addWidget(button);

    connect(button, &QPushButton::clicked, this, &CustomPageSizeSheet::applyCustomPageSize);
    connect(m_input, &QLineEdit::returnPressed, this, &CustomPageSizeSheet::applyCustomPageSize);
    // Connected after the field got its starting text, so only later edits are reported.
    connect(m_input, &QLineEdit::textChanged, this, &CustomPageSizeSheet::inputChanged);
    // The field is the timer's context object, so nothing runs if the form is destroyed within the
    // 100 ms.
    QTimer::singleShot(100, m_input, [input = m_input] { input->setFocus(Qt::PopupFocusReason); });
}

// Works in three stages: trim, check each character, convert. "\t+50 " gives 50, while "5 0" and
// "1,000" fail the character check. "-5" passes that check and is refused only by the sign test at
// the end.
std::optional<qint64> CustomPageSizeSheet::parsePageSize(const QString& text)
{
    const QString trimmed = trimmedBlanks(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    const qsizetype digitsStart = (trimmed[0] == u'+' || trimmed[0] == u'-') ? 1 : 0;
    // A lone "+" or "-" has no digits to convert.
    if (digitsStart == trimmed.size())
        return std::nullopt;
    for (qsizetype i = digitsStart; i < trimmed.size(); ++i) {
        if (trimmed[i] < u'0' || trimmed[i] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = QLocale::c().toLongLong(trimmed, &ok);
    // ok is false when the digits exceed 64 bits, as with 99999999999999999999.
    if (!ok || value <= 0)
        return std::nullopt;
    return value;
}

QString CustomPageSizeSheet::input() const
{
    return m_input->text();
}

void CustomPageSizeSheet::applyCustomPageSize()
{
    if (const std::optional<qint64> pageSize = parsePageSize(m_input->text()))
        Q_EMIT applied(*pageSize);
}

void CustomPageSizeSheet::keyPressEvent(QKeyEvent* event)
{
    // Accepting the event here keeps QWidget from closing a popup by itself, which would skip
    // cancelled().
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        Q_EMIT cancelled();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        event->accept();
        applyCustomPageSize();
        return;
    }
    QFrame::keyPressEvent(event);
}

}  // namespace vorn
