/*
 * Shows a table's name and primary key in one row and turns an edited name into a queued rename.
 * Return and loss of focus in the name field both lead to submitTableRename, which withdraws the
 * pending rename and remembers the id of the new edit. When the edit buffer reports that id as
 * committed, the panel adopts the new name, so the next rename starts from it. Columns come in
 * from outside through setColumns and affect just the key label.
 */
#include "views/browser/TablePropertiesPanel.h"

#include "models/EditBuffer.h"
#include "models/RenameTableEdit.h"
#include "services/DatabaseSession.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace vorn {

namespace {
QFont systemFont(QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(13);
    font.setWeight(weight);
    return font;
}

QLabel* secondaryLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(systemFont());
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}
}  // namespace

TablePropertiesPanel::TablePropertiesPanel(std::shared_ptr<DatabaseSession> session, EditBuffer& editBuffer,
                                           QString tableName, QWidget* parent)
    : QWidget(parent)
    , m_session(std::move(session))
    , m_editBuffer(editBuffer)
    , m_tableName(std::move(tableName))
    , m_primaryKey(new QLabel(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(24);

    auto* nameGroup = new QHBoxLayout;
    nameGroup->setSpacing(8);
    nameGroup->addWidget(secondaryLabel(QStringLiteral("Name"), this));
    // The choice is made once, at construction: without a driver or the alterTable feature the
    // name becomes a plain label and m_nameField stays null, which the methods below have to allow
    // for.
    if (m_session->databaseDriver() && m_session->supportedFeatures().contains(DatabaseFeatures::alterTable)) {
        m_nameField = new QLineEdit(m_tableName, this);
        m_nameField->setPlaceholderText(QStringLiteral("Table name"));
        m_nameField->setFont(systemFont());
        m_nameField->setFixedWidth(200);
        m_nameField->installEventFilter(this);
        connect(m_nameField, &QLineEdit::returnPressed, this, &TablePropertiesPanel::submitTableRename);
        nameGroup->addWidget(m_nameField);
    } else {
        auto* name = new QLabel(m_tableName, this);
        name->setTextFormat(Qt::PlainText);
        name->setFont(systemFont(QFont::Medium));
        nameGroup->addWidget(name);
    }
    row->addLayout(nameGroup);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    divider->setFixedHeight(20);
    row->addWidget(divider);

    auto* keyGroup = new QHBoxLayout;
    keyGroup->setSpacing(8);
    keyGroup->addWidget(secondaryLabel(QStringLiteral("Primary Key"), this));
    m_primaryKey->setTextFormat(Qt::PlainText);
    keyGroup->addWidget(m_primaryKey);
    row->addLayout(keyGroup);
    row->addStretch();

    // Until columns are loaded the key label reads "None" in italics.
    setColumns({});
    connect(&m_editBuffer, &EditBuffer::editsCommitted, this, &TablePropertiesPanel::onEditsCommitted);
}

void TablePropertiesPanel::setColumns(const QList<ColumnInfo>& columns)
{
    m_columns = columns;
    // Key names keep the order of the column list: with id and region marked among id, name,
    // region the label reads "id, region".
    const QStringList keys = currentPKColumns();
    if (keys.isEmpty()) {
        QFont font = systemFont();
        font.setItalic(true);
        m_primaryKey->setFont(font);
        m_primaryKey->setForegroundRole(QPalette::PlaceholderText);
        m_primaryKey->setText(QStringLiteral("None"));
    } else {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(13);
        m_primaryKey->setFont(font);
        m_primaryKey->setForegroundRole(QPalette::WindowText);
        m_primaryKey->setText(keys.join(QStringLiteral(", ")));
    }
}

QStringList TablePropertiesPanel::currentPKColumns() const
{
    QStringList names;
    for (const ColumnInfo& column : m_columns) {
        if (column.isPrimaryKey)
            names << column.name;
    }
    return names;
}

void TablePropertiesPanel::submitTableRename()
{
    if (!m_nameField)
        return;
    const QString name = m_nameField->text().trimmed();
    if (name.isEmpty()) {
        m_nameField->setText(m_tableName);
        return;
    }
    // The old rename is withdrawn before the comparison, so typing the current name back cancels a
    // queued rename and adds none. Return followed by loss of focus runs this twice, and the
    // second run replaces the edit of the first.
    m_editBuffer.removePendingRename(m_tableName);
    m_queuedRename.reset();
    if (name == m_tableName)
        return;
    // An empty schema name goes into the edit as no schema at all.
    const QString& schema = m_session->currentSchema();
    auto rename = std::make_shared<RenameTableEdit>(
        DatabaseEdit::Header::fresh(m_tableName, schema.isEmpty() ? std::nullopt : std::optional(schema)), name);
    // The id has to be read before the pointer is moved into the buffer below.
    m_queuedRename = QueuedRename{rename->id, name};
    m_editBuffer.addEdit(std::move(rename));
}

// The table now has the new name: the field leaving focus afterwards must not
// queue the same rename again, which could only fail.
void TablePropertiesPanel::onEditsCommitted(const QSet<QUuid>& ids)
{
    if (!m_queuedRename || !ids.contains(m_queuedRename->id))
        return;
    m_tableName = std::exchange(m_queuedRename, std::nullopt)->newName;
    // The field exists here, because m_queuedRename is set only in submitTableRename, past its
    // null check.
    m_nameField->setText(m_tableName);
}

bool TablePropertiesPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The event is observed and then passed on, so the line edit still does its own focus
    // handling.
    if (watched == m_nameField && event->type() == QEvent::FocusOut)
        submitTableRename();
    return QWidget::eventFilter(watched, event);
}

}  // namespace vorn
