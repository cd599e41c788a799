/*
 * Builds the dialog that reports a failed commit and makes sure its owner hears once that it was
 * closed. The constructor stacks header, divider, text sections and button row from top to bottom,
 * then measures the finished layout and fixes the window to that size. An OK click and reject()
 * both end in dismiss(), where m_dismissed keeps the signal from going out twice; showEvent()
 * clears that flag for the next showing.
 */
#include "views/browser/CommitErrorSheet.h"

#include "views/components/DividerLine.h"
#include "views/components/RoundedTextBox.h"
#include "models/AppSettings.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

namespace {
QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QLabel* secondaryLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(systemFont(11));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}
}  // namespace

CommitErrorSheet::CommitErrorSheet(QString error, std::optional<QString> sql, AppSettings& settings,
                                   QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Commit Failed"));
    setWindowModality(Qt::WindowModal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(sheetPadding, sheetPadding, sheetPadding, sheetPadding);
    layout->setSpacing(16);
    addHeader(layout);
    layout->addWidget(makeDividerLine(this));
    m_errorBox = addSection(layout, QStringLiteral("Error"), error, 0, 80);
    if (showsQuery(sql))
        m_queryBox = addSection(layout, QStringLiteral("Query"), *sql, 60, 200);
    addButtonRow(layout, settings);

    // Fonts and style sheet must be applied before measuring, or the height below would come from
    // size hints that still change.
    ensurePolished();
    // The width is settled first because wrapped text needs a different height at each width; a
    // layout that doesn't depend on width gives its plain size hint.
    setFixedSize(sheetWidth, layout->hasHeightForWidth() ? layout->totalHeightForWidth(sheetWidth) : layout->totalSizeHint().height());
    m_ok->setFocus();
}

QString CommitErrorSheet::errorText(const std::optional<QString>& commitError)
{
    return commitError.value_or(QStringLiteral("An unknown error occurred"));
}

bool CommitErrorSheet::showsQuery(const std::optional<QString>& sql)
{
    // The null check comes first, so trimmed() is reached only with a value; a string of spaces or
    // line breaks counts as no query.
    return sql && !sql->trimmed().isEmpty();
}

QTextEdit* CommitErrorSheet::errorTextView() const
{
    return m_errorBox->textView();
}

QTextEdit* CommitErrorSheet::queryTextView() const
{
    return m_queryBox ? m_queryBox->textView() : nullptr;
}

void CommitErrorSheet::addHeader(QVBoxLayout* layout)
{
    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("Commit Failed"), this);
    title->setFont(systemFont(13, QFont::DemiBold));
    header->addWidget(title);
    header->addWidget(secondaryLabel(QStringLiteral("The changes could not be saved to the database."), this));
    layout->addLayout(header);
}

RoundedTextBox* CommitErrorSheet::addSection(QVBoxLayout* layout, const QString& label, const QString& text,
                                             int minimumHeight, int maximumHeight)
{
    auto* section = new QVBoxLayout;
    section->setSpacing(6);
    section->addWidget(secondaryLabel(label, this));
    auto* box = new RoundedTextBox(6, 10, this);
    box->setPlainText(text);
    // The box gets the sheet width less the padding on both sides, 500 - 2 * 20 = 460, so it must
    // match the layout's margins.
    box->fitHeight(sheetWidth - 2 * sheetPadding, minimumHeight, maximumHeight);
    section->addWidget(box);
    layout->addLayout(section);
    return box;
}

void CommitErrorSheet::addButtonRow(QVBoxLayout* layout, AppSettings& settings)
{
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setFont(systemFont(13, QFont::Medium));
    m_ok->setCursor(Qt::PointingHandCursor);
    // The pressed colour is derived from the accent: darker(115) divides its HSV value by 1.15, so
    // 230 becomes 200.
    m_ok->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 6px;"
                                       " padding: 6px 16px; }"
                                       "QPushButton:pressed { background: %3; }")
                            .arg(settings.getAccentContrastColor().name(), settings.getAccentColor().name(),
                                 settings.getAccentColor().darker(115).name()));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &CommitErrorSheet::dismiss);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_ok);
    layout->addLayout(row);
}

void CommitErrorSheet::showEvent(QShowEvent* event)
{
    m_dismissed = false;
    QDialog::showEvent(event);
}

// QDialog calls this for Escape and for the window's close button; its own version would close
// without emitting dismissed().
void CommitErrorSheet::reject()
{
    dismiss();
}

void CommitErrorSheet::dismiss()
{
    if (m_dismissed)
        return;
    // Set before the signal, so a slot that closes the sheet again returns at the check above.
    m_dismissed = true;
    Q_EMIT dismissed();
    done(QDialog::Accepted);
}

}  // namespace vorn
