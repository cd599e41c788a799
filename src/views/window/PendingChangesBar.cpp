/*
 * Keeps a bar laid over the bottom of the tab content in step with the edit buffer, the tabs, the
 * session and the accent colour. Changes in the buffer, the tabs or the commit state all lead to
 * refresh(), which updates the row, shows or hides the bar and then calls place(). That last step
 * reads the visibility just set, computes the geometry from the area and passes the covered height
 * to the shared room object. Moves and resizes of the area reach place() through an event filter,
 * while palette and accent changes go to applyColours(). The row has to be built before either
 * update runs, as both use its widgets.
 */
#include "views/window/PendingChangesBar.h"

#include "views/browser/TableStatusBar.h"
#include "views/components/BarButton.h"
#include "views/components/DividerLine.h"
#include "views/tabs/BottomBarRoom.h"
#include "views/tabs/TabModel.h"
#include "views/components/WarningIcon.h"
#include "models/AppSettings.h"
#include "models/EditBuffer.h"
#include "services/DatabaseSession.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QVBoxLayout>

namespace vorn {

namespace {
// NativeText spells the keys the way the platform does, such as "Ctrl+Shift+S" on Windows and
// Linux or symbols on macOS. The result is only label text; it binds no shortcut.
QString keyText(QKeyCombination key)
{
    return QKeySequence(key).toString(QKeySequence::NativeText);
}
}  // namespace

PendingChangesBar::PendingChangesBar(EditBuffer& editBuffer, TabModel& tabModel, DatabaseSession& session,
                                     AppSettings& settings, QWidget* area, BottomBarRoom& room, QWidget* parent)
    : QWidget(parent), m_editBuffer(editBuffer), m_tabModel(tabModel), m_session(session), m_settings(settings), m_area(area), m_room(room)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeDividerLine(this));
    layout->addWidget(buildRow());
    layout->addWidget(makeDividerLine(this));

    connect(&m_editBuffer, &EditBuffer::changed, this, &PendingChangesBar::refresh);
    connect(&m_tabModel, &TabModel::tableStateChanged, this, &PendingChangesBar::refresh);
    connect(&m_tabModel, &TabModel::openTabsChanged, this, &PendingChangesBar::refresh);
    connect(&m_tabModel, &TabModel::selectedTabChanged, this, &PendingChangesBar::refresh);
    connect(&m_session, &DatabaseSession::isCommittingChanged, this, &PendingChangesBar::refresh);
    connect(&m_settings, &AppSettings::accentColorNameChanged, this, &PendingChangesBar::applyColours);
    // No layout positions the bar over the area, so it has to watch the area's own events to
    // follow it.
    m_area->installEventFilter(this);
    applyColours();
    refresh();
}

QWidget* PendingChangesBar::buildRow()
{
    auto* row = new QWidget(this);
    row->setBackgroundRole(QPalette::Base);
    // The bar overlaps the tab content, which would show through an unfilled row.
    row->setAutoFillBackground(true);

    m_summary = new QLabel(row);
    QFont summaryFont = m_summary->font();
    summaryFont.setPixelSize(13);
    m_summary->setFont(summaryFont);
    m_summary->setForegroundRole(QPalette::PlaceholderText);

    m_preview = new BarButton(QStringLiteral("Preview"), row);
    m_preview->setToolTip(QStringLiteral("Preview SQL queries that will be executed"));
    m_warning = new WarningIcon(13, row);
    m_warning->setToolTip(QStringLiteral("No primary key: Updates and deletes will use all columns in WHERE clause"));

    const QString discardKey = keyText(Qt::CTRL | Qt::SHIFT | Qt::Key_D);
    m_discard = new BarButton(QStringLiteral("Discard (%1)").arg(discardKey), row);
    m_discard->setToolTip(QStringLiteral("Discard all unsaved changes (%1)").arg(discardKey));
    const QString saveKey = keyText(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    m_save = new BarButton(QStringLiteral("Save (%1)").arg(saveKey), row);
    m_save->setToolTip(QStringLiteral("Save all changes to the database (%1)").arg(saveKey));

    connect(m_preview, &BarButton::clicked, this, &PendingChangesBar::previewClicked);
    connect(m_discard, &BarButton::clicked, this, &PendingChangesBar::discardClicked);
    connect(m_save, &BarButton::clicked, this, &PendingChangesBar::saveClicked);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_discard);
    buttons->addWidget(m_save);

    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->addWidget(m_summary);
    layout->addWidget(m_preview);
    layout->addWidget(m_warning);
    layout->addStretch(1);
    layout->addLayout(buttons);
    return row;
}

// Looks at the state of every table tab, not just the selected one, because the edits of all tabs
// share the bar. A table without a key counts only once it has unsaved edits, and with no states
// the answer is false.
bool PendingChangesBar::hasTablesWithoutPrimaryKey() const
{
    const QHash<QString, TableTabState>& states = m_tabModel.tableStates();
    return std::any_of(states.cbegin(), states.cend(),
                       [](const TableTabState& state) { return state.hasUnsavedEdits && !state.hasPrimaryKey; });
}

bool PendingChangesBar::selectedTabHasStatusBar() const
{
    const std::optional<DatabaseTab>& selected = m_tabModel.selectedTab();
    return selected
        && (selected->kind() == DatabaseTab::Kind::query || selected->kind() == DatabaseTab::Kind::table);
}

// A query tab's status bar is as high as a table tab's.
int PendingChangesBar::bottomPadding() const
{
    return selectedTabHasStatusBar() ? TableStatusBar::fullHeight() : 0;
}

void PendingChangesBar::refresh()
{
    m_summary->setText(m_editBuffer.changeSummary());
    m_warning->setVisible(hasTablesWithoutPrimaryKey());
    const bool committing = m_session.isCommitting();
    // Save is blocked while a commit runs; isCommittingChanged brings control back here to enable
    // it again.
    m_save->setEnabled(!committing);
    m_save->setBusy(committing);
    // Visibility must be settled before place(), which reports no height for a hidden bar.
    setVisible(m_editBuffer.hasChanges());
    place();
}

// The buttons are handed colour values, not palette roles, so this has to run again whenever the
// palette or the accent changes.
void PendingChangesBar::applyColours()
{
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    QColor outline = secondary;
    outline.setAlphaF(0.2f);
    const BarButton::Colours quiet{secondary, palette().color(QPalette::Base), outline};
    m_preview->setColours(quiet);
    m_discard->setColours(quiet);
    m_save->setColours({m_settings.getAccentContrastColor(), m_settings.getAccentColor(), QColor()});
}

void PendingChangesBar::place()
{
    // isHidden() is true only if the bar itself is hidden, whereas isVisible() would also be false
    // while the window is not yet shown. The bar can thus be placed, and its room reserved, before
    // the first show.
    if (isHidden()) {
        m_room.setHeight(0);
        return;
    }
    const QRect area = m_area->geometry();
    const int height = sizeHint().height();
    // QRect::bottom() is top + height - 1, hence the + 1. With an area at top 40 and height 600, a
    // padding of 24 and a bar height of 45, the bar starts at 640 - 24 - 45 = 571 and ends where
    // the status bar begins.
    setGeometry(area.left(), area.bottom() + 1 - bottomPadding() - height, area.width(), height);
    // The room counts from the area's bottom edge, so it includes the status bar below: 45 + 24 =
    // 69 in the same example.
    m_room.setHeight(height + bottomPadding());
    // Siblings created later would otherwise be stacked above the bar.
    raise();
}

bool PendingChangesBar::eventFilter(QObject* watched, QEvent* event)
{
    // Both events arrive after the area's geometry has changed, so place() reads the new values.
    // The event is then passed on, leaving the area to handle it as usual.
    if (watched == m_area && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        place();
    return QWidget::eventFilter(watched, event);
}

void PendingChangesBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

}  // namespace vorn
