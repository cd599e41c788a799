/*
 * Builds the input widgets for one column definition and keeps m_column in step with them. Each
 * widget's change signal calls edit with a small function that sets one field; edit applies it to
 * a copy, stores the result and emits columnChanged if something differs. The primary key box also
 * drives the nullable box, whose own signal then records the second change.
 */
#include "views/structure/ColumnRow.h"

#include "views/components/MinusCircleButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>

namespace vorn {

namespace {

// A check box centred in a slot of the given width.
QWidget* centred(QCheckBox* box, int width, QWidget* parent)
{
    // The slot becomes the box's parent once the layout takes it in. Its fixed width keeps the
    // boxes of different rows in line.
    auto* slot = new QWidget(parent);
    slot->setFixedWidth(width);
    auto* layout = new QHBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box, 0, Qt::AlignCenter);
    return slot;
}

}  // namespace

ColumnRow::ColumnRow(const NewColumnDefinition& column, const QStringList& commonTypes, QWidget* parent)
    : QWidget(parent)
    , m_column(column)
    , m_name(new QLineEdit(column.name, this))
    , m_type(new QComboBox(this))
    , m_primaryKey(new QCheckBox(this))
    , m_nullable(new QCheckBox(this))
    , m_default(new QLineEdit(column.defaultValue, this))
    , m_delete(new MinusCircleButton(this))
{
    m_name->setPlaceholderText(QStringLiteral("column_name"));
    m_name->setFixedWidth(120);
    m_type->addItems(commonTypes);
    m_type->setCurrentText(column.type);
    m_type->setFixedWidth(100);
    m_primaryKey->setChecked(column.isPrimaryKey);
    m_primaryKey->setAccessibleName(QStringLiteral("Primary key"));
    m_nullable->setChecked(column.nullable);
    m_nullable->setEnabled(!column.isPrimaryKey);
    m_nullable->setAccessibleName(QStringLiteral("Nullable"));
    m_default->setPlaceholderText(QStringLiteral("default"));
    m_default->setMinimumWidth(80);
    m_delete->setToolTip(QStringLiteral("Remove Column"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_name);
    layout->addWidget(m_type);
    layout->addWidget(centred(m_primaryKey, 30, this));
    layout->addWidget(centred(m_nullable, 60, this));
    layout->addWidget(m_default, 1);
    layout->addWidget(m_delete);

    // Connected after the fields are filled: addItems makes the first type current, and an earlier
    // connection would write that type into m_column.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        edit([&](NewColumnDefinition& row) { row.name = text; });
    });
    connect(m_type, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        edit([&](NewColumnDefinition& row) { row.type = text; });
    });
    connect(m_default, &QLineEdit::textEdited, this, [this](const QString& text) {
        edit([&](NewColumnDefinition& row) { row.defaultValue = text; });
    });
    connect(m_nullable, &QCheckBox::toggled, this, [this](bool on) {
        edit([&](NewColumnDefinition& row) { row.nullable = on; });
    });
    connect(m_primaryKey, &QCheckBox::toggled, this, [this](bool on) {
        // Ticking the key of a nullable column emits columnChanged twice: first with the key set
        // and nullable still true, then, through the nullable box's toggled signal, with nullable
        // false. If nullable was already unticked, setChecked changes nothing and the second
        // signal does not come.
        m_nullable->setEnabled(!on);
        edit([&](NewColumnDefinition& row) { row.isPrimaryKey = on; });
        // A key column is never nullable.
        if (on)
            m_nullable->setChecked(false);
    });
    // The id is read at the time of the click, from the definition held then.
    connect(m_delete, &MinusCircleButton::clicked, this, [this] { Q_EMIT deleteClicked(m_column.id); });
}

// The change is made on a copy so that old and new can be compared, and a change to the same value
// emits nothing.
void ColumnRow::edit(const std::function<void(NewColumnDefinition&)>& change)
{
    NewColumnDefinition column = m_column;
    change(column);
    if (column == m_column)
        return;
    // Stored before the signal, so a listener that calls column() sees the new values.
    m_column = column;
    Q_EMIT columnChanged(m_column);
}

}  // namespace vorn
