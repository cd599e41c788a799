/*
 * Builds the create-table form in code, keeps a list of column definitions in step with the row
 * widgets, and turns the list into either preview text or one pending edit. A row reports a change
 * or its deletion by signal, the matching list entry is found by id, and refresh() then works out
 * the button state and the preview again. Both outputs pass the list through validColumns() first,
 * so a half-filled row is left out of the preview and the edit alike. The three parts must be
 * built before the first column is added, because adding one uses widgets from the content and the
 * button bar.
 */
#include "views/structure/CreateTableDialog.h"

#include "database/DatabaseDriver.h"
#include "models/CreateTableEdit.h"
#include "models/EditBuffer.h"
#include "models/EditSqlText.h"
#include "services/DatabaseSession.h"
#include "views/components/CloseCircleButton.h"
#include "views/components/DividerLine.h"
#include "views/components/ReadableColor.h"
#include "views/components/SymbolPainter.h"
#include "views/structure/ColumnRow.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace vorn {

namespace {

constexpr int padding = 16;

// Doubles each quote inside the name before wrapping it, so that a quote can't end the identifier
// early: my"col becomes "my""col".
QString quotedName(QString name)
{
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Copies the columns that pass isValid() in their given order; the caller's list is left as it is.
QList<NewColumnDefinition> validColumns(const QList<NewColumnDefinition>& columns)
{
    QList<NewColumnDefinition> valid;
    std::copy_if(columns.cbegin(), columns.cend(), std::back_inserter(valid),
                 [](const NewColumnDefinition& column) { return column.isValid(); });
    return valid;
}

// Takes the muted tone from the palette's placeholder colour and passes it through readableOn()
// with the window colour behind it. The parent widget owns the label.
QLabel* secondaryLabel(const QString& text, QWidget* parent, int pixelSize = 12)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText,
                     readableOn(palette.color(QPalette::PlaceholderText), palette.color(QPalette::Window)));
    label->setPalette(palette);
    return label;
}

}  // namespace

CreateTableDialog::CreateTableDialog(std::shared_ptr<DatabaseSession> session, EditBuffer& editBuffer, QWidget* parent)
    : QDialog(parent), m_session(std::move(session)), m_editBuffer(editBuffer)
{
    setWindowTitle(QStringLiteral("Create Table"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(600, 500);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTitleBar());
    layout->addWidget(makeDividerLine(this));
    // The stretch of 1 gives the scrolled content all the height the two bars and dividers leave
    // of the fixed 500 pixels.
    layout->addWidget(buildContent(), 1);
    layout->addWidget(makeDividerLine(this));
    layout->addWidget(buildButtonBar());

    // Opens with one blank row. This needs m_rowLayout from buildContent() and m_addToChanges from
    // buildButtonBar(), so it can't move above the layout code.
    addColumn();
    // textEdited fires for typing but not for setText(), so code that sets the name itself gets no
    // refresh from this connection.
    connect(m_tableName, &QLineEdit::textEdited, this, &CreateTableDialog::refresh);
    refresh();
}

// Built on the first call and kept until the program ends, so the returned reference stays valid
// for every row.
const QStringList& CreateTableDialog::commonTypes()
{
    static const QStringList types = {
        QStringLiteral("TEXT"),
        QStringLiteral("INTEGER"),
        QStringLiteral("BIGINT"),
        QStringLiteral("BOOLEAN"),
        QStringLiteral("TIMESTAMP"),
        QStringLiteral("DATE"),
        QStringLiteral("NUMERIC"),
        QStringLiteral("DECIMAL"),
        QStringLiteral("VARCHAR(255)"),
        QStringLiteral("UUID"),
        QStringLiteral("JSON"),
        QStringLiteral("JSONB"),
    };
    return types;
}

QWidget* CreateTableDialog::buildTitleBar()
{
    auto* bar = new QWidget(this);
    auto* title = new QLabel(QStringLiteral("Create Table"), bar);
    QFont font = title->font();
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    auto* close = new CloseCircleButton(bar);
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &CloseCircleButton::clicked, this, &QDialog::reject);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(title);
    layout->addStretch(1);
    layout->addWidget(close, 0, Qt::AlignVCenter);
    return bar;
}

// Creates the name field, the row layout and the preview that the other methods reach through
// members. Everything sits in one scrolled widget, since the rows can outgrow the fixed dialog
// height.
QWidget* CreateTableDialog::buildContent()
{
    auto* scroll = new QScrollArea(this);
    // By default a scroll area leaves its widget's size alone; this lets the content follow the
    // viewport's width and grow as rows are added.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(16);

    auto* nameGroup = new QVBoxLayout;
    nameGroup->setSpacing(4);
    nameGroup->addWidget(secondaryLabel(QStringLiteral("Table Name"), content));
    m_tableName = new QLineEdit(content);
    m_tableName->setPlaceholderText(QStringLiteral("table_name"));
    nameGroup->addWidget(m_tableName);
    layout->addLayout(nameGroup);

    auto* columnsGroup = new QVBoxLayout;
    columnsGroup->setSpacing(8);
    auto* heading = new QHBoxLayout;
    heading->addWidget(secondaryLabel(QStringLiteral("Columns"), content));
    heading->addStretch(1);
    m_addColumn = new QPushButton(QStringLiteral("Add Column"), content);
    m_addColumn->setFlat(true);
    // Push buttons in a dialog are auto-default, so a focused one would take Return for itself.
    // Switched off here and on Cancel, Return stays with Add to Changes.
    m_addColumn->setAutoDefault(false);
    m_addColumn->setIcon(SymbolPainter::icon(Symbol::plus, palette().color(QPalette::ButtonText), 12));
    connect(m_addColumn, &QPushButton::clicked, this, &CreateTableDialog::addColumn);
    heading->addWidget(m_addColumn);
    columnsGroup->addLayout(heading);

    auto* titles = new QHBoxLayout;
    titles->setContentsMargins(4, 0, 4, 0);
    titles->setSpacing(8);
    // The widths sum to 390; four gaps of 8 and the side margins of 4 make 430 pixels, which fits
    // the 568 that remain of 600 after the padding. The stretch after the labels takes the rest.
    const struct {
        const char* text;
        int width;
        Qt::Alignment alignment;
    } headings[] = {{"Name", 120, Qt::AlignLeft}, {"Type", 100, Qt::AlignLeft}, {"PK", 30, Qt::AlignHCenter}, {"Nullable", 60, Qt::AlignHCenter}, {"Default", 80, Qt::AlignLeft}};
    for (const auto& title : headings) {
        QLabel* label = secondaryLabel(QString::fromLatin1(title.text), content, 11);
        label->setAlignment(title.alignment | Qt::AlignVCenter);
        // The column that may grow is picked by its heading text, so a new wording for "Default"
        // in the table above has to be repeated here.
        if (QLatin1String(title.text) == QLatin1String("Default"))
            label->setMinimumWidth(title.width);
        else
            label->setFixedWidth(title.width);
        titles->addWidget(label);
    }
    titles->addStretch(1);
    columnsGroup->addLayout(titles);
    // A layout of its own for the rows, so that those added later still land between the headings
    // and the preview.
    m_rowLayout = new QVBoxLayout;
    m_rowLayout->setSpacing(8);
    columnsGroup->addLayout(m_rowLayout);
    layout->addLayout(columnsGroup);

    // Holds the preview's heading and text together, so refresh() hides both with one call.
    m_previewGroup = new QWidget(content);
    auto* previewLayout = new QVBoxLayout(m_previewGroup);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->setSpacing(4);
    previewLayout->addWidget(secondaryLabel(QStringLiteral("Preview"), m_previewGroup));
    m_preview = new QLabel(m_previewGroup);
    // A label guesses its format by default, and a column name or default value that looks like
    // markup would be rendered instead of shown.
    m_preview->setTextFormat(Qt::PlainText);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(11);
    m_preview->setFont(mono);
    // The style sheet below selects by this name; change one without the other and the preview
    // loses its background and padding.
    m_preview->setObjectName(QStringLiteral("createTablePreview"));
    m_preview->setStyleSheet(QStringLiteral(
        "QLabel#createTablePreview { background: palette(base); color: palette(text); border-radius: 4px; padding: 8px; }"));
    previewLayout->addWidget(m_preview);
    layout->addWidget(m_previewGroup);
    layout->addStretch(1);

    scroll->setWidget(content);
    return scroll;
}

QWidget* CreateTableDialog::buildButtonBar()
{
    auto* bar = new QWidget(this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), bar);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_addToChanges = new QPushButton(QStringLiteral("Add to Changes"), bar);
    // Return in the name field presses this button, but only while refresh() has it enabled.
    m_addToChanges->setDefault(true);
    connect(m_addToChanges, &QPushButton::clicked, this, &CreateTableDialog::addToBuffer);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addStretch(1);
    layout->addWidget(m_cancel);
    layout->addWidget(m_addToChanges);
    return bar;
}

// The list entry and the row start from the same definition and so share its id, which
// replaceColumn() and deleteColumn() use to match them.
void CreateTableDialog::addColumn()
{
    const NewColumnDefinition column;
    m_columns.append(column);
    appendRow(column);
    refresh();
}

void CreateTableDialog::appendRow(const NewColumnDefinition& column)
{
    // The dialog is just the first parent: adding the row to m_rowLayout moves it under the
    // content widget. m_rows holds plain pointers for lookup.
    auto* row = new ColumnRow(column, commonTypes(), this);
    connect(row, &ColumnRow::columnChanged, this, &CreateTableDialog::replaceColumn);
    connect(row, &ColumnRow::deleteClicked, this, &CreateTableDialog::deleteColumn);
    m_rows.append(row);
    m_rowLayout->addWidget(row);
}

// Matches by id, not by position, and does not write back to the row widget, which already shows
// what was typed. An unknown id leaves the list unchanged.
void CreateTableDialog::replaceColumn(const NewColumnDefinition& column)
{
    for (NewColumnDefinition& existing : m_columns) {
        if (existing.id == column.id)
            existing = column;
    }
    refresh();
}

void CreateTableDialog::deleteColumn(const QUuid& id)
{
    // The last column stays, so the form always has a row to fill in.
    if (m_columns.size() < 2)
        return;
    m_columns.removeIf([&](const NewColumnDefinition& column) { return column.id == id; });
    // Runs from the end so that taking a row out doesn't shift the ones still to be checked.
    for (qsizetype at = m_rows.size() - 1; at >= 0; --at) {
        // The call can come from this row's own deleteClicked signal, so the widget must outlive
        // the emit; deleteLater() waits for the event loop.
        if (m_rows[at]->column().id == id)
            m_rows.takeAt(at)->deleteLater();
    }
    refresh();
}

// One named column is enough, and blank rows beside it don't count against it. Just the names are
// looked at here; validColumns() has the last word when the edit is made.
bool CreateTableDialog::isComplete() const
{
    return !m_tableName->text().isEmpty() && std::any_of(m_columns.cbegin(), m_columns.cend(), [](const NewColumnDefinition& column) { return !column.name.isEmpty(); });
}

// Has to run after every change to the name or the columns. While the form is incomplete the old
// preview text stays in the label, hidden with its group.
void CreateTableDialog::refresh()
{
    const bool complete = isComplete();
    m_addToChanges->setEnabled(complete);
    m_previewGroup->setVisible(complete);
    if (complete)
        m_preview->setText(generateSQL());
}

QString CreateTableDialog::generateSQL() const
{
    const std::shared_ptr<DatabaseDriver> driver = m_session->databaseDriver();
    // With no driver to ask, the preview is written in the PostgreSQL dialect with plain
    // backslashes.
    if (!driver)
        return generateSQL(m_tableName->text(), m_columns, SqlDialect::postgres, LiteralBackslashes::plain);
    return generateSQL(m_tableName->text(), m_columns, driver->dialect(), driver->literalBackslashes());
}

// For table users with a non-null key column id INTEGER and a nullable name TEXT, the entries are
// "id" INTEGER NOT NULL, then "name" TEXT, then PRIMARY KEY ("id"), each on its own indented line.
QString CreateTableDialog::generateSQL(const QString& tableName, const QList<NewColumnDefinition>& columns,
                                       SqlDialect dialect, LiteralBackslashes backslashes)
{
    const QList<NewColumnDefinition> valid = validColumns(columns);
    if (valid.isEmpty())
        return {};
    const EditSqlText text(dialect, backslashes);
    QStringList entries;
    QStringList keys;
    for (const NewColumnDefinition& column : valid) {
        // The type goes in as typed, without quotes, so that forms with arguments such as
        // VARCHAR(255) work.
        QString entry = quotedName(column.name) + QLatin1Char(' ') + column.type;
        if (!column.nullable)
            entry += QStringLiteral(" NOT NULL");
        // The literal the commit writes for the default, not the raw text.
        if (!column.defaultValue.isEmpty())
            entry += QStringLiteral(" DEFAULT ") + text.literal(EditValue::string(column.defaultValue));
        entries.append(entry);
        if (column.isPrimaryKey)
            keys.append(quotedName(column.name));
    }
    // One clause after the columns covers a key of several columns too: a and b give PRIMARY KEY
    // ("a", "b"), in column order.
    if (!keys.isEmpty())
        entries.append(QStringLiteral("PRIMARY KEY (") + keys.join(QStringLiteral(", ")) + QLatin1Char(')'));
    return QStringLiteral("CREATE TABLE ") + quotedName(tableName) + QStringLiteral(" (\n  ") + entries.join(QStringLiteral(",\n  ")) + QStringLiteral("\n);");
}

void CreateTableDialog::addToBuffer()
{
    const QList<NewColumnDefinition> valid = validColumns(m_columns);
    // With nothing to queue the dialog stays open and the buffer is not touched.
    if (valid.isEmpty())
        return;
    QList<ColumnDefinition> definitions;
    QStringList primaryKey;
    for (const NewColumnDefinition& column : valid) {
        ColumnDefinition definition;
        definition.name = column.name;
        definition.type = column.type;
        definition.nullable = column.nullable;
        // An empty field means no default, not a default of the empty string; the preview leaves
        // out DEFAULT in the same case.
        if (!column.defaultValue.isEmpty())
            definition.defaultValue = EditValue::string(column.defaultValue);
        definition.isPrimaryKey = column.isPrimaryKey;
        definitions.append(std::move(definition));
        // Reads from column because definition has just been moved from.
        if (column.isPrimaryKey)
            primaryKey.append(column.name);
    }
    // Names go in unquoted here, unlike in the preview text. A table without a key passes nullopt
    // rather than an empty list.
    m_editBuffer.addEdit(std::make_shared<CreateTableEdit>(
        DatabaseEdit::Header::fresh(m_tableName->text(), m_session->editSchema()), std::move(definitions),
        primaryKey.isEmpty() ? std::nullopt : std::optional(primaryKey), false));
    accept();
}

}  // namespace vorn
