/*
 * Builds the editor of a new-table tab and keeps the edit buffer in step with its design. Typing
 * in the name field or the grid changes the binding's state, and the binding's changed signal
 * leads to onStateChanged, which refreshes the panel and syncs if the design differs from the last
 * synced one. Syncing starts with the first showing, which sets m_syncedDesign. While the session
 * commits, a sync is only noted and then made up for when the commit ends.
 */
#include "views/structure/NewTableEditorView.h"

#include "models/AppSettings.h"
#include "models/EditBuffer.h"
#include "services/DatabaseSession.h"
#include "views/components/DividerLine.h"
#include "views/components/ReadableColor.h"
#include "views/structure/NewTableColumnsTableView.h"
#include "views/structure/NewTableDesign.h"
#include "views/tabs/NewTableTabBinding.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace vorn {

namespace {

constexpr int panelFontSize = 13;
constexpr int focusDelayMs = 100;

// The font comes in by value, so the widget's family and other traits are kept and the caller's
// font stays as it was.
QFont panelFont(QFont font, QFont::Weight weight = QFont::Normal)
{
    font.setPixelSize(panelFontSize);
    font.setWeight(weight);
    return font;
}

// A background of its own, as a palette role or a blend of two.
void fill(QWidget* widget, const QColor& color)
{
    // Starting from the widget's own palette keeps its other colors. The auto fill is needed
    // because a plain child widget does not paint its Window color by itself.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QColor blend(const QColor& under, const QColor& over, qreal opacity)
{
    return QColor::fromRgbF(under.redF() + (over.redF() - under.redF()) * opacity,
                            under.greenF() + (over.greenF() - under.greenF()) * opacity,
                            under.blueF() + (over.blueF() - under.blueF()) * opacity);
}

QWidget* sectionHeader(const QString& title, QWidget* parent)
{
    auto* header = new QWidget(parent);
    fill(header, parent->palette().color(QPalette::Base));
    auto* label = new QLabel(title, header);
    label->setFont(panelFont(label->font(), QFont::DemiBold));
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addWidget(label);
    layout->addStretch(1);
    return header;
}

// The background is passed in because the label's palette does not know the color its parent is
// filled with, and the text color is picked against it.
QLabel* secondaryLabel(const QString& text, const QColor& background, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(panelFont(label->font()));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, readableOn(palette.color(QPalette::PlaceholderText), background));
    label->setPalette(palette);
    return label;
}

// Leaves the id out: only a change of the name or the columns is a reason to queue the edit anew.
bool sameDesign(const NewTableTabState& a, const NewTableTabState& b)
{
    return a.tableName == b.tableName && a.columns == b.columns;
}

}  // namespace

NewTableEditorView::NewTableEditorView(NewTableTabBinding* binding, std::shared_ptr<DatabaseSession> session,
                                       EditBuffer& editBuffer, AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_binding(binding), m_session(std::move(session)), m_editBuffer(editBuffer), m_settings(settings)
{
    // As a child of the view, the binding is deleted together with it.
    m_binding->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTablePanel());
    layout->addWidget(makeDividerLine(this));
    layout->addWidget(buildColumnsSection(), 1);

    // Both calls use the grid and the panel's fields, so they come after the two build methods.
    // m_syncedDesign is still empty here, so onStateChanged fills the fields without touching the
    // edit buffer.
    applySettings();
    onStateChanged();
    connect(m_binding, &NewTableTabBinding::changed, this, &NewTableEditorView::onStateChanged);
    // textEdited fires for typing but not for setText, so the text that onStateChanged puts into
    // the field does not come back here as another edit.
    connect(m_tableName, &QLineEdit::textEdited, this, [this](const QString& name) {
        NewTableTabState state = m_binding->state();
        state.tableName = name;
        m_binding->setState(state);
    });
    connect(&m_settings, &AppSettings::settingsChanged, this, &NewTableEditorView::applySettings);
    // The type list comes from the session, so a changed connection needs the same refresh as
    // changed settings.
    connect(m_session.get(), &DatabaseSession::connectionChanged, this, &NewTableEditorView::applySettings);
    connect(m_session.get(), &DatabaseSession::isCommittingChanged, this, &NewTableEditorView::onCommittingChanged);
    // A commit is about to read the buffer: a name or default being typed
    // in the grid goes in first.
    connect(&m_editBuffer, &EditBuffer::pendingEditsRequested, this, [this] {
        // During a commit the open editor is left alone; a sync at that point would only be
        // deferred.
        if (!m_session->isCommitting())
            m_grid->finishEditing();
    });
}

QWidget* NewTableEditorView::buildTablePanel()
{
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(sectionHeader(QStringLiteral("Table"), panel));
    layout->addWidget(makeDividerLine(panel));

    auto* properties = new QWidget(panel);
    const QColor background = blend(palette().color(QPalette::Window), palette().color(QPalette::Base), 0.3);
    fill(properties, background);
    auto* row = new QHBoxLayout(properties);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(24);

    auto* nameGroup = new QHBoxLayout;
    nameGroup->setSpacing(8);
    nameGroup->addWidget(secondaryLabel(QStringLiteral("Name"), background, properties));
    m_tableName = new QLineEdit(properties);
    m_tableName->setPlaceholderText(QStringLiteral("Table name"));
    m_tableName->setFont(panelFont(m_tableName->font()));
    m_tableName->setFixedWidth(200);
    nameGroup->addWidget(m_tableName);
    row->addLayout(nameGroup);

    auto* divider = new QFrame(properties);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    divider->setFixedHeight(20);
    row->addWidget(divider);

    auto* keyGroup = new QHBoxLayout;
    keyGroup->setSpacing(8);
    keyGroup->addWidget(secondaryLabel(QStringLiteral("Primary Key"), background, properties));
    m_primaryKey = new QLabel(properties);
    // Column names are free text, so one such as <b> must show as typed and not be read as markup.
    m_primaryKey->setTextFormat(Qt::PlainText);
    m_primaryKey->setTextInteractionFlags(Qt::TextSelectableByMouse);
    keyGroup->addWidget(m_primaryKey);
    row->addLayout(keyGroup);
    row->addStretch(1);

    layout->addWidget(properties);
    return panel;
}

QWidget* NewTableEditorView::buildColumnsSection()
{
    auto* section = new QWidget(this);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(sectionHeader(QStringLiteral("Columns"), section));
    layout->addWidget(makeDividerLine(section));
    m_grid = new NewTableColumnsTableView(*m_binding, section);
    layout->addWidget(m_grid, 1);
    return section;
}

void NewTableEditorView::applySettings()
{
    m_grid->setAvailableTypes(m_session->getDataTypes());
    // Rounds to the nearest pixel, so 23.6 becomes 24 where a bare cast would give 23.
    m_grid->setRowHeight(int(std::lround(m_settings.dataRowLineHeight())));
    m_grid->setGridFont(m_settings.getDataRowNSFont());
    m_grid->setAlternatingRows(m_settings.showAlternatingRows());
}

// Runs at every showing, but the work below is done once: m_syncedDesign is set there and stops
// later calls.
void NewTableEditorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_syncedDesign)
        return;
    // The first showing of this view: a first row, the focus in the name
    // field, and the first sync. A tab without a stored state gets one now,
    // so the id of its edit stays the same from here on.
    NewTableTabState state = m_binding->state();
    if (state.columns.isEmpty())
        state.columns.append(NewTableColumn{});
    // Set before setState so that, when the change is reported, onStateChanged finds the same
    // design and returns. The one first sync is the call below.
    m_syncedDesign = state;
    if (!m_binding->isStored() || !sameDesign(state, m_binding->state()))
        m_binding->setState(state);
    syncToEditBuffer();
    // The delay leaves time for the field to go away or the tab to be hidden, so the pointer is
    // guarded and visibility is checked before the focus moves.
    const QPointer<QLineEdit> field(m_tableName);
    QTimer::singleShot(focusDelayMs, this, [field] {
        if (field && field->isVisible())
            field->setFocus(Qt::OtherFocusReason);
    });
}

void NewTableEditorView::onStateChanged()
{
    const NewTableTabState state = m_binding->state();
    // Setting equal text would still move the cursor to the end, which would disturb typing in the
    // middle of the name, since each keystroke comes back through here.
    if (m_tableName->text() != state.tableName)
        m_tableName->setText(state.tableName);
    showPrimaryKey(state.columns);
    // Before the first showing nothing is queued. After it, an unchanged design returns here, so
    // the edit keeps its place in the pending list.
    if (!m_syncedDesign || sameDesign(*m_syncedDesign, state))
        return;
    m_syncedDesign = state;
    syncToEditBuffer();
}

void NewTableEditorView::showPrimaryKey(const QList<NewTableColumn>& columns)
{
    const QStringList names = NewTableDesign::primaryKeyColumns(columns);
    // Taken fresh from the view each time, so the muted color of "None" does not stick once key
    // columns appear.
    QPalette palette = this->palette();
    if (names.isEmpty()) {
        m_primaryKey->setText(QStringLiteral("None"));
        QFont font = panelFont(this->font());
        font.setItalic(true);
        m_primaryKey->setFont(font);
        palette.setColor(QPalette::WindowText,
                         readableOn(palette.color(QPalette::PlaceholderText), palette.color(QPalette::Window)));
    } else {
        m_primaryKey->setText(names.join(QStringLiteral(", ")));
        m_primaryKey->setFont(panelFont(QFontDatabase::systemFont(QFontDatabase::FixedFont)));
    }
    m_primaryKey->setPalette(palette);
}

// Replaces the pending edit of this tab by one built from the current state. It reads the binding
// anew, so several changes deferred during one commit end in a single sync.
void NewTableEditorView::syncToEditBuffer()
{
    if (m_session->isCommitting()) {
        m_syncDeferred = true;
        return;
    }
    m_syncDeferred = false;
    const NewTableTabState state = m_binding->state();
    // Lives until the end of the function and so spans both the removal and the adding.
    const EditBuffer::ChangeBatch batch(m_editBuffer);
    m_editBuffer.removeCreateTable(state.id);
    // With a blank table name or no named column there is no edit, and only the withdrawal above
    // takes effect.
    if (std::shared_ptr<const CreateTableEdit> edit = NewTableDesign::createTableEdit(state, m_session->editSchema()))
        m_editBuffer.addEdit(std::move(edit));
}

// Called at the start and the end of a commit; only the end, with a sync left over, does anything.
void NewTableEditorView::onCommittingChanged()
{
    if (!m_session->isCommitting() && m_syncDeferred)
        syncToEditBuffer();
}

}  // namespace vorn
