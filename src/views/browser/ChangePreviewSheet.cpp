/*
 * Turns copies of a table page's local edits into SQL text and shows it in colour. The constructor
 * builds the widgets and fills them once: sqlStatements() collects the statements, displayText()
 * joins them, highlightedSQL() finds the colour runs and showStatements() inserts the text run by
 * run. The edit buffer holds cells of inserted and of loaded rows alike, and m_newRows tells the
 * two apart. The session and the settings are held by reference and must outlive the sheet.
 */
#include "views/browser/ChangePreviewSheet.h"

#include "views/components/CloseCircleButton.h"
#include "views/components/DividerLine.h"
#include "views/components/RoundedTextBox.h"
#include "models/AppSettings.h"
#include "services/DatabaseSession.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace vorn {

namespace {
constexpr int defaultPadding = 16;

const QColor& keywordColour()
{
    static const QColor colour = QColor::fromRgbF(0.8f, 0.3f, 0.6f);
    return colour;
}

const QColor& stringColour()
{
    static const QColor colour = QColor::fromRgbF(0.4f, 0.7f, 0.4f);
    return colour;
}

const QColor& identifierColour()
{
    static const QColor colour = QColor::fromRgbF(0.4f, 0.6f, 0.9f);
    return colour;
}

using Colours = std::vector<QColor>;

// Overwrites one entry per UTF-16 unit, so the last call to touch a place wins. The span must lie
// inside colours.
void paint(Colours& colours, qsizetype start, qsizetype length, const QColor& colour)
{
    std::fill_n(colours.begin() + start, length, colour);
}

// Every occurrence, inside longer words too.
void colourKeywords(const QString& sql, Colours& colours)
{
    static const QStringList keywords{"INSERT", "INTO", "VALUES", "DELETE", "FROM", "UPDATE",
                                      "SET", "WHERE", "AND", "IS", "NULL"};
    for (const QString& keyword : keywords) {
        // The search is case-sensitive, so lower-case words stay plain, and it resumes after the
        // whole match.
        for (qsizetype at = sql.indexOf(keyword); at >= 0; at = sql.indexOf(keyword, at + keyword.size()))
            paint(colours, at, keyword.size(), keywordColour());
    }
}

// Each span from an opening quote to the next quote, both included; an
// opening quote without a closing one stays as it is.
void colourQuotedSpans(const QString& sql, QChar quote, const QColor& colour, Colours& colours)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype open = sql.indexOf(quote, from);
        // A quote in the very last place can have no partner, so the search ends there too.
        if (open < 0 || open == sql.size() - 1)
            return;
        const qsizetype close = sql.indexOf(quote, open + 1);
        if (close < 0)
            return;
        paint(colours, open, close - open + 1, colour);
        // In 'a''b' the first span covers 0 to 2 and the search resumes at 3, so a doubled quote
        // gives two adjoining spans, which runsOf() merges into one.
        from = close + 1;
    }
}

QList<ChangePreviewSheet::ColouredRange> runsOf(const Colours& colours)
{
    QList<ChangePreviewSheet::ColouredRange> runs;
    qsizetype start = 0;
    while (start < qsizetype(colours.size())) {
        qsizetype end = start + 1;
        while (end < qsizetype(colours.size()) && colours[end] == colours[start])
            ++end;
        // A default-constructed QColor is invalid and marks text that no pass has painted; such a
        // run gets no range.
        if (colours[start].isValid())
            runs.append({start, end - start, colours[start]});
        start = end;
    }
    return runs;
}

QString withSemicolon(const QString& statement)
{
    return statement + QLatin1Char(';');
}
}  // namespace

ChangePreviewSheet::ChangePreviewSheet(const DatabaseSession& session, QString tableName,
                                       QHash<CellEdit, QString> editBuffer, QSet<int> deletedRows,
                                       QMap<int, DataGridEditState::NewRow> newRows, QueryResult queryResult,
                                       AppSettings& settings, QWidget* parent)
    : QDialog(parent), m_session(session), m_tableName(std::move(tableName)), m_editBuffer(std::move(editBuffer)), m_deletedRows(std::move(deletedRows)), m_newRows(std::move(newRows)), m_queryResult(std::move(queryResult)), m_settings(settings)
{
    setWindowTitle(QStringLiteral("SQL Preview"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(700, 500);
    resize(700, 500);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The header and the statement box must be built before the calls at the end of the
    // constructor, which use m_count and m_statements.
    layout->addWidget(buildHeader());
    layout->addWidget(makeDividerLine(this));
    buildStatementBox(layout);

    // Connected as well as called once below, so a sheet that is already open follows a change of
    // the UI font.
    connect(&m_settings, &AppSettings::settingsChanged, this, &ChangePreviewSheet::applyCountFont);
    applyCountFont();
    showStatements();
}

QWidget* ChangePreviewSheet::buildHeader()
{
    auto* header = new QWidget(this);
    auto* title = new QLabel(QStringLiteral("SQL Preview"), header);
    QFont titleFont = title->font();
    titleFont.setPixelSize(17);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    m_count = new QLabel(changeCountText(), header);
    m_count->setForegroundRole(QPalette::PlaceholderText);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(title);
    titles->addWidget(m_count);

    m_close = new CloseCircleButton(header);
    m_close->setToolTip(QStringLiteral("Close"));
    // The button goes through the overridden reject(), as Escape does, so both share its guard
    // against a second cancelled().
    connect(m_close, &CloseCircleButton::clicked, this, &ChangePreviewSheet::reject);

    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(defaultPadding, defaultPadding, defaultPadding, defaultPadding);
    row->addLayout(titles);
    row->addStretch(1);
    row->addWidget(m_close, 0, Qt::AlignVCenter);
    return header;
}

void ChangePreviewSheet::buildStatementBox(QVBoxLayout* layout)
{
    // A small inset keeps the scroll bar inside the rounded corners; the
    // text still starts the default padding from the box's edge.
    const int inset = 4;
    m_statements = new RoundedTextBox(8, inset, this);
    // The margin is 16 - 4 = 12, which together with the inset makes up the full 16.
    m_statements->textView()->document()->setDocumentMargin(defaultPadding - inset);
    auto* frame = new QVBoxLayout;
    frame->setContentsMargins(defaultPadding, defaultPadding, defaultPadding, defaultPadding);
    frame->addWidget(m_statements);
    layout->addLayout(frame, 1);
}

void ChangePreviewSheet::applyCountFont()
{
    m_count->setFont(m_settings.getUIFont());
}

void ChangePreviewSheet::showStatements()
{
    const QString text = displayText();
    QTextEdit* view = statementView();
    view->clear();
    QTextCursor cursor(view->document());
    // End of the text inserted so far. This relies on ranges that are in order and do not overlap:
    // with a first range at 7 of length 4, units 0 to 6 go in plain, 7 to 10 coloured, and shown
    // becomes 11.
    qsizetype shown = 0;
    for (const ColouredRange& range : highlightedSQL(text)) {
        // The explicit empty format keeps the colour of the run before from carrying over into
        // plain text.
        cursor.insertText(text.mid(shown, range.start - shown), QTextCharFormat());
        QTextCharFormat format;
        format.setForeground(range.colour);
        cursor.insertText(text.mid(range.start, range.length), format);
        shown = range.start + range.length;
    }
    cursor.insertText(text.mid(shown), QTextCharFormat());
    // Returns the view to the first statement after the text has been inserted.
    view->moveCursor(QTextCursor::Start);
}

QTextEdit* ChangePreviewSheet::statementView() const
{
    return m_statements->textView();
}

QList<int> ChangePreviewSheet::keyColumns() const
{
    QList<int> keys;
    for (int column = 0; column < m_queryResult.columnCount(); ++column) {
        if (m_queryResult.columns[column].isPrimaryKey)
            keys.append(column);
    }
    // Without a key column, the whole row has to identify itself: three columns give 0, 1, 2.
    if (keys.isEmpty()) {
        for (int column = 0; column < m_queryResult.columnCount(); ++column)
            keys.append(column);
    }
    return keys;
}

ChangePreviewSheet::RowChanges ChangePreviewSheet::changesByRow() const
{
    RowChanges changes;
    for (auto edit = m_editBuffer.cbegin(); edit != m_editBuffer.cend(); ++edit) {
        // Cells of inserted rows are skipped because insertStatement() reads them from the buffer
        // itself. The nested QMaps also put the unordered hash entries into row and column order,
        // so the statements come out in a stable order.
        if (!m_newRows.contains(edit.key().rowIndex))
            changes[edit.key().rowIndex].insert(edit.key().columnIndex, edit.value());
    }
    return changes;
}

bool ChangePreviewSheet::isLoadedRow(int row) const
{
    // Callers check this before rowConditions(), which reads the page's cells at that row.
    return row >= 0 && row < m_queryResult.rowCount();
}

QList<WhereCondition> ChangePreviewSheet::rowConditions(int row, const QList<int>& keyColumns) const
{
    QList<WhereCondition> conditions;
    for (const int column : keyColumns) {
        const ColumnInfo& info = m_queryResult.columns[column];
        // The value comes from the loaded page and not from the edit buffer, so a row whose key
        // was edited from 5 to 6 is still looked up by 5.
        conditions.append({info.name, m_queryResult.cellText(row, column), info.type});
    }
    return conditions;
}

std::optional<QString> ChangePreviewSheet::insertStatement(int row, const NewRow& values) const
{
    QList<ColumnValue> columns;
    // Only the size of values matters here, since the texts come from the edit buffer. Taking the
    // smaller width keeps the index within the page's columns.
    const qsizetype width = std::min<qsizetype>(values.size(), m_queryResult.columnCount());
    for (int column = 0; column < width; ++column) {
        const auto text = m_editBuffer.constFind(CellEdit{row, column});
        // A cell that was not edited, or was edited to an empty text, is left out of the column
        // list.
        if (text == m_editBuffer.cend() || text->isEmpty())
            continue;
        const ColumnInfo& info = m_queryResult.columns[column];
        columns.append({info.name, *text, info.type});
    }
    // An inserted row with no filled cell yields no statement, although changeCount() still counts
    // it.
    if (columns.isEmpty())
        return std::nullopt;
    return m_session.buildInsertStatement(m_tableName, columns);
}

std::optional<QString> ChangePreviewSheet::updateStatement(int row, const QMap<int, QString>& changes,
                                                           const QList<int>& keyColumns) const
{
    QList<ColumnValue> updates;
    for (auto change = changes.cbegin(); change != changes.cend(); ++change) {
        // A cell of a column the page does not have cannot be written.
        if (change.key() < 0 || change.key() >= m_queryResult.columnCount())
            continue;
        const ColumnInfo& info = m_queryResult.columns[change.key()];
        updates.append({info.name, change.value(), info.type});
    }
    // Reached with nothing left when every edit of the row was for a column outside the page.
    if (updates.isEmpty())
        return std::nullopt;
    return m_session.buildUpdateStatement(m_tableName, updates, rowConditions(row, keyColumns));
}

QStringList ChangePreviewSheet::sqlStatements() const
{
    // Worked out once, because the deletes and the updates find their rows by the same columns.
    const QList<int> keys = keyColumns();
    QStringList statements;
    for (auto row = m_newRows.cbegin(); row != m_newRows.cend(); ++row) {
        if (const std::optional<QString> insert = insertStatement(row.key(), row.value()))
            statements.append(withSemicolon(*insert));
    }

    // A QSet has no defined order, so the rows are sorted to make the deletes ascending and
    // repeatable.
    QList<int> deleted(m_deletedRows.cbegin(), m_deletedRows.cend());
    std::sort(deleted.begin(), deleted.end());
    for (const int row : deleted) {
        if (!isLoadedRow(row))
            continue;
        const std::optional<QString> deletion = m_session.buildDeleteStatement(m_tableName, rowConditions(row, keys));
        if (deletion)
            statements.append(withSemicolon(*deletion));
    }

    const RowChanges changes = changesByRow();
    for (auto row = changes.cbegin(); row != changes.cend(); ++row) {
        // Edits of a deleted row are dropped: the DELETE comes earlier in the list, so an UPDATE
        // would look for a row that is already gone.
        if (m_deletedRows.contains(row.key()) || !isLoadedRow(row.key()))
            continue;
        if (const std::optional<QString> update = updateStatement(row.key(), row.value(), keys))
            statements.append(withSemicolon(*update));
    }
    return statements;
}

int ChangePreviewSheet::changeCount() const
{
    // Counts edits, not statements: two deleted rows, one inserted row and three edited cells in
    // one loaded row make 2 + 1 + 3 = 6, though those three cells share one UPDATE. Cells of an
    // inserted row are covered by the row itself.
    qsizetype count = m_deletedRows.size() + m_newRows.size();
    for (auto edit = m_editBuffer.cbegin(); edit != m_editBuffer.cend(); ++edit) {
        if (!m_newRows.contains(edit.key().rowIndex))
            ++count;
    }
    return int(count);
}

QString ChangePreviewSheet::changeCountText() const
{
    return changeCountText(changeCount());
}

QString ChangePreviewSheet::changeCountText(int count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" change") : QStringLiteral(" changes"));
}

QString ChangePreviewSheet::displayText() const
{
    QStringList trimmed;
    for (const QString& statement : sqlStatements())
        trimmed.append(statement.trimmed());
    return trimmed.join(QStringLiteral("\n\n"));
}

QList<ChangePreviewSheet::ColouredRange> ChangePreviewSheet::highlightedSQL(const QString& sql)
{
    // One entry per UTF-16 unit, unpainted at first. The order of the passes matters: in 'IS NULL'
    // the two keywords are painted first and then covered by the string colour.
    Colours colours(sql.size());
    colourKeywords(sql, colours);
    colourQuotedSpans(sql, QLatin1Char('\''), stringColour(), colours);
    colourQuotedSpans(sql, QLatin1Char('"'), identifierColour(), colours);
    return runsOf(colours);
}

void ChangePreviewSheet::showEvent(QShowEvent* event)
{
    // Cleared at each showing, so a sheet that is opened again can be cancelled again.
    m_cancelled = false;
    QDialog::showEvent(event);
}

void ChangePreviewSheet::reject()
{
    if (m_cancelled)
        return;
    // Set before the signal, so a slot that calls reject() again returns at once instead of
    // emitting a second time. The slots run before QDialog::reject() hides the sheet.
    m_cancelled = true;
    Q_EMIT cancelled();
    QDialog::reject();
}

}  // namespace vorn
