/*
 * Renders the buffer's pending edits as read-only SQL and keeps that text current while the dialog
 * is open. texts() asks the buffer for statements in the driver's dialect and turns an exception
 * into a message; the text and the count are both derived from it. refresh() runs once at the end
 * of construction and again on each buffer or font size change, so the header and the editor must
 * exist by then. Copying generates the text anew from the buffer, and closing goes through
 * reject(), which notifies the owner.
 */
#include "views/window/SQLPreviewSheet.h"

#include "views/components/BarButton.h"
#include "views/components/DividerLine.h"
#include "database/DatabaseDriver.h"
#include "database/DatabaseErrorMessage.h"
#include "models/AppSettings.h"
#include "models/EditBuffer.h"
#include "views/query/SQLCodeEditor.h"
#include "views/query/SQLEditorTheme.h"
#include "views/query/SQLTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

namespace {
// The layout is installed on the row and owned by it, so the row must not have a layout yet.
QHBoxLayout* paddedRow(QWidget* row)
{
    auto* layout = new QHBoxLayout(row);
    const int padding = 16;
    layout->setContentsMargins(padding, padding, padding, padding);
    return layout;
}
}  // namespace

SQLPreviewSheet::SQLPreviewSheet(EditBuffer& editBuffer, std::shared_ptr<DatabaseDriver> driver,
                                 std::function<void()> onDismiss, AppSettings& settings, bool darkAppearance,
                                 QWidget* parent)
    : QDialog(parent), m_editBuffer(editBuffer), m_driver(std::move(driver)), m_onDismiss(std::move(onDismiss)), m_settings(settings)
{
    setWindowTitle(QStringLiteral("SQL Preview"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(700, 500);
    resize(900, 700);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(makeDividerLine(this));
    layout->addWidget(buildContent(darkAppearance), 1);
    layout->addWidget(makeDividerLine(this));
    layout->addWidget(buildFooter());

    connect(&m_editBuffer, &EditBuffer::changed, this, &SQLPreviewSheet::refresh);
    connect(&m_settings, &AppSettings::dataRowFontSizeChanged, this, &SQLPreviewSheet::refresh);
    refresh();
}

QWidget* SQLPreviewSheet::buildHeader()
{
    auto* header = new QWidget(this);
    auto* title = new QLabel(QStringLiteral("SQL Preview"), header);
    QFont titleFont = title->font();
    titleFont.setPixelSize(13);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    m_count = new QLabel(header);
    QFont countFont = m_count->font();
    countFont.setPixelSize(11);
    m_count->setFont(countFont);
    m_count->setForegroundRole(QPalette::PlaceholderText);

    QHBoxLayout* layout = paddedRow(header);
    layout->addWidget(title);
    layout->addStretch(1);
    layout->addWidget(m_count);
    return header;
}

// The theme is picked once from the flag given at construction; refresh() changes only the font
// and the text.
QWidget* SQLPreviewSheet::buildContent(bool darkAppearance)
{
    m_editor = new SQLCodeEditor(m_settings, this);
    m_editor->setTheme(darkAppearance ? SQLEditorTheme::dark() : SQLEditorTheme::light());
    m_editor->setEditable(false);
    m_editor->setWrapsText(false);
    return m_editor;
}

QWidget* SQLPreviewSheet::buildFooter()
{
    auto* footer = new QWidget(this);
    m_copy = new QPushButton(QStringLiteral("Copy"), footer);
    // Push buttons in a QDialog are auto-default, so without this Return could trigger Copy.
    m_copy->setAutoDefault(false);
    connect(m_copy, &QPushButton::clicked, this, &SQLPreviewSheet::copyToClipboard);

    m_close = new BarButton(QStringLiteral("Close"), footer);
    m_close->setColours({m_settings.getAccentContrastColor(), m_settings.getAccentColor(), QColor()});
    // Close takes the same path as Escape, which QDialog also sends to reject(), so the dismiss
    // callback runs either way.
    connect(m_close, &BarButton::clicked, this, &SQLPreviewSheet::reject);

    QHBoxLayout* layout = paddedRow(footer);
    layout->addWidget(m_copy);
    layout->addStretch(1);
    layout->addWidget(m_close);
    return footer;
}

// Writes to error only when generation throws, so callers pass in an empty string and test it
// afterwards. One failing edit empties the whole list, since the exception leaves generateSQL()
// before it returns anything. A missing driver gives an empty list and no error.
QList<EditStatements> SQLPreviewSheet::texts(QString* error) const
{
    if (!m_driver)
        return {};
    try {
        return m_editBuffer.generateSQL(*m_driver);
    } catch (const std::exception& failure) {
        *error = databaseErrorMessage(failure);
        return {};
    }
}

// Two edits with the texts A and B give "A;" and "B;" on separate lines, with no line break after
// the last. An edit made of several statements is still a single entry, and an empty list gives an
// empty string.
QString SQLPreviewSheet::sqlText(const QList<EditStatements>& texts)
{
    QStringList lines;
    for (const EditStatements& edit : texts)
        lines.append(edit.joinedText() + QLatin1Char(';'));
    return lines.join(QLatin1Char('\n'));
}

// Only 1 takes the singular, so an empty list reads "0 statements".
QString SQLPreviewSheet::statementCountText(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" statement") : QStringLiteral(" statements"));
}

// A failure appears in the editor as an SQL comment in place of the statements, so the reason is
// visible where the text was expected.
QString SQLPreviewSheet::sqlText() const
{
    QString error;
    const QList<EditStatements> current = texts(&error);
    return error.isEmpty() ? sqlText(current) : QStringLiteral("-- ") + error;
}

// The error is dropped here because sqlText() already shows it; the count then reads "0
// statements".
QString SQLPreviewSheet::statementCountText() const
{
    QString error;
    return statementCountText(texts(&error).size());
}

// The text and the count each generate the statements separately, so both must be set in the same
// call to agree.
void SQLPreviewSheet::refresh()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The cast drops any fraction of the setting: 13.5 becomes 13 pixels.
    font.setPixelSize(int(m_settings.dataRowFontSize()));
    font.setWeight(QFont::Normal);
    m_editor->setEditorFont(font);
    m_editor->setText(sqlText());
    m_count->setText(statementCountText());
}

SQLTextView& SQLPreviewSheet::editor() const
{
    return m_editor->textView();
}

void SQLPreviewSheet::copyToClipboard() const
{
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(sqlText());
}

// The base class closes the dialog first, so it is already hidden when the callback runs. The
// callback may be empty, and calling an empty std::function would throw.
void SQLPreviewSheet::reject()
{
    QDialog::reject();
    if (m_onDismiss)
        m_onDismiss();
}

}  // namespace vorn
