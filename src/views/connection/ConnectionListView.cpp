/*
 * Shows the saved connections and turns clicks, keys, menus and drags into calls on the manager or
 * on the connect and edit callbacks. The view does not alter its model: a change goes to the
 * manager, whose signals make the model reset, and rememberCurrent() and restoreCurrent() carry
 * the current row across that. Drags bypass the item view's own support; dropTargetAt() serves
 * both the indicator and the drop, so both follow the same reading of the pointer. Dialogs open
 * without blocking and finish in lambdas, while password and URL work runs in coroutines.
 */
#include "views/connection/ConnectionListView.h"

#include "services/ConnectionManager.h"
#include "services/IconStorageService.h"
#include "services/KeychainError.h"
#include "services/KeychainService.h"
#include "views/connection/ConnectionListModel.h"
#include "views/connection/ConnectionRowDelegate.h"
#include "views/connection/GroupNameDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>

namespace vorn {

ConnectionListView::ConnectionListView(ConnectionManager& manager, ConnectionAction onConnect, QWidget* parent)
    : QListView(parent)
    , m_manager(manager)
    , m_model(new ConnectionListModel(manager, this))
    , m_onConnect(std::move(onConnect))
{
    setObjectName(QStringLiteral("connectionList"));
    setModel(m_model);
    setItemDelegate(new ConnectionRowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(false);
    setDragEnabled(false);  // drags start in mouseMoveEvent, as plain text
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);

    connect(this, &QAbstractItemView::clicked, this, &ConnectionListView::rowClicked);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // Headers already toggle on a click, and openRow() would toggle them once more.
        if (!m_model->isHeader(index.row()))
            openRow(index.row());
    });
    // Connected after setModel(), so that the view's own handler of modelReset runs first: it
    // clears the current index, which restoreCurrent() then sets again.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &ConnectionListView::rememberCurrent);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ConnectionListView::restoreCurrent);
    addShortcuts();
}

void ConnectionListView::setOnEdit(ConnectionAction onEdit)
{
    m_onEdit = std::move(onEdit);
}

void ConnectionListView::addShortcuts()
{
    // Window shortcuts of a child: Qt makes them live only while the list is
    // shown.
    for (int number = 1; number <= ConnectionListModel::shortcutCount; ++number) {
        auto* shortcut = new QShortcut(QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(Qt::Key_0 + number))),
                                       this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, number] {
            // Looked up when the key is pressed, since each rebuild hands out the numbers anew.
            const int row = m_model->rowOfShortcut(number);
            if (row >= 0)
                openRow(row);
        });
    }
}

// Shared by double click, Enter and the shortcuts. A connection goes to the callback, a header
// folds or unfolds its section, and a row out of range does nothing.
void ConnectionListView::openRow(int row)
{
    if (const std::optional<Connection> connection = m_model->connectionAt(row))
        m_onConnect(*connection);
    else if (m_model->isHeader(row))
        m_manager.toggleGroupCollapsed(m_model->sectionId(row));
}

// A click on a connection only selects it; opening takes a double click, Enter or its shortcut.
void ConnectionListView::rowClicked(const QModelIndex& index)
{
    if (m_model->isHeader(index.row()))
        m_manager.toggleGroupCollapsed(m_model->sectionId(index.row()));
}

void ConnectionListView::keyPressEvent(QKeyEvent* event)
{
    // With no current row the key goes on to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        openRow(currentIndex().row());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

// Runs before the rows are replaced, while the row number still leads to an id. The number itself
// would not do: collapsing a group of three further up turns row 7 into row 4.
void ConnectionListView::rememberCurrent()
{
    // Without a current index this is -1, which is no header and gives a null id, so
    // restoreCurrent() has nothing to do.
    const int row = currentIndex().row();
    m_currentIsHeader = m_model->isHeader(row);
    m_currentBeforeReset = m_currentIsHeader ? m_model->sectionId(row)
                                             : m_model->index(row).data(ConnectionListModel::connectionIdRole).toUuid();
}

void ConnectionListView::restoreCurrent()
{
    if (m_currentBeforeReset.isNull())
        return;
    const int row = m_currentIsHeader ? m_model->rowOfHeader(m_currentBeforeReset)
                                      : m_model->rowOfConnection(m_currentBeforeReset);
    // The row may be gone because its connection was deleted or its section collapsed; the current
    // index then stays as the reset left it.
    if (row >= 0)
        setCurrentIndex(m_model->index(row));
}

// Drags

void ConnectionListView::mousePressEvent(QMouseEvent* event)
{
    // A press on empty space gives -1 as well, so it starts no drag, just like a press of another
    // button.
    m_pressedRow = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()).row() : -1;
    m_pressPosition = event->position().toPoint();
    QListView::mousePressEvent(event);
}

void ConnectionListView::mouseMoveEvent(QMouseEvent* event)
{
    // The distance is the horizontal plus the vertical way: if the platform asks for 10, a move by
    // 6 and 4 is enough.
    const bool dragging = (event->buttons() & Qt::LeftButton) && m_pressedRow >= 0 && (event->position().toPoint() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance();
    // The ungrouped header has no drag text, so it cannot be dragged and the move goes to the base
    // class.
    if (dragging && !m_model->dragText(m_pressedRow).isEmpty()) {
        const int row = m_pressedRow;
        // Cleared before the drag, which runs an event loop of its own, so that a later move does
        // not start a second one from the same press.
        m_pressedRow = -1;
        startRowDrag(row);
        return;
    }
    QListView::mouseMoveEvent(event);
}

void ConnectionListView::startRowDrag(int row)
{
    // The drag takes ownership of the data, and Qt deletes the drag when it is over, so neither is
    // freed here.
    auto* data = new QMimeData;
    data->setText(m_model->dragText(row));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // Allocated in device pixels: a row of 200 by 40 at a ratio of 2 gets 400 by 80, and the ratio
    // set next makes it appear at its normal size.
    QPixmap picture(visualRect(m_model->index(row)).size() * devicePixelRatioF());
    picture.setDevicePixelRatio(devicePixelRatioF());
    picture.fill(Qt::transparent);
    // The region limits the drawing to this row and places its corner at the picture's origin.
    viewport()->render(&picture, QPoint(), QRegion(visualRect(m_model->index(row))));
    drag->setPixmap(picture);
    // Keeps the picture under the pointer where the row was gripped: a press at (30, 95) on a row
    // starting at (0, 80) gives (30, 15).
    drag->setHotSpot(m_pressPosition - visualRect(m_model->index(row)).topLeft());
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

ConnectionDropTarget ConnectionListView::dropTargetAt(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return {ConnectionDropTarget::Place::belowRows, ConnectionGroup::noGroupId, {}};
    const int row = index.row();
    if (m_model->isHeader(row))
        return {ConnectionDropTarget::Place::header, m_model->sectionId(row), {}};
    // The upper half means before, the lower half after. A row from y 100 to 139 has its centre at
    // 119, and 119 itself counts as after.
    const bool after = point.y() >= visualRect(index).center().y();
    // connectionAt() has a value here, since the row is valid and headers have returned above.
    return {after ? ConnectionDropTarget::Place::afterRow : ConnectionDropTarget::Place::beforeRow,
            m_model->sectionId(row), m_model->connectionAt(row)->id};
}

// Turns a target into the rectangle to paint: a line two pixels high where something would be
// inserted, or the inset outline of a header when a connection would go into its section. A null
// rectangle means no indicator.
QRect ConnectionListView::dropIndicator(const QString& text, const ConnectionDropTarget& target) const
{
    const std::optional<ConnectionListDrop::Dragged> dragged = ConnectionListDrop::parse(text);
    const int rows = m_model->rowCount();
    if (!dragged || rows == 0)
        return {};
    const auto line = [this](int row, bool below) {
        const QRect rect = visualRect(m_model->index(row));
        // The line straddles the edge: for a row from 40 to 79 it starts at 39 above and at 79
        // below. The next row starts at 80, so its upper line is the same one.
        return QRect(rect.left(), (below ? rect.bottom() + 1 : rect.top()) - 1, rect.width(), 2);
    };
    using Place = ConnectionDropTarget::Place;
    if (dragged->kind == ConnectionListDrop::Kind::group) {
        // A dragged group goes before a whole section, so only the section under the pointer
        // counts and not the row. Below the rows means just above the ungrouped header.
        const QUuid before = target.place == Place::belowRows ? ConnectionGroup::noGroupId : target.sectionId;
        const int row = m_model->rowOfHeader(before);
        // If the header is not shown, the line goes under the last row.
        return row >= 0 ? line(row, false) : line(rows - 1, true);
    }
    switch (target.place) {
    case Place::header:
        return visualRect(m_model->index(m_model->rowOfHeader(target.sectionId))).adjusted(1, 1, -1, -1);
    case Place::beforeRow:
    case Place::afterRow:
        return line(m_model->rowOfConnection(target.connectionId), target.place == Place::afterRow);
    case Place::belowRows:
        return line(rows - 1, true);
    }
    return {};
}

void ConnectionListView::showDropIndicator(const QRect& indicator)
{
    // Move events come in quick succession, so only a changed indicator causes a repaint.
    if (indicator == m_dropIndicator)
        return;
    m_dropIndicator = indicator;
    // Updates the whole viewport, which wipes the old indicator as well as drawing the new one.
    viewport()->update();
}

void ConnectionListView::dragEnterEvent(QDragEnterEvent* event)
{
    // Parsing checks only the form of the text; whether the id is saved is settled by apply() at
    // the drop.
    if (event->mimeData()->hasText() && ConnectionListDrop::parse(event->mimeData()->text()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ConnectionListView::dragMoveEvent(QDragMoveEvent* event)
{
    const QString text = event->mimeData()->text();
    if (!ConnectionListDrop::parse(text)) {
        event->ignore();
        return;
    }
    showDropIndicator(dropIndicator(text, dropTargetAt(event->position().toPoint())));
    event->acceptProposedAction();
}

void ConnectionListView::dragLeaveEvent(QDragLeaveEvent* event)
{
    showDropIndicator({});
    event->accept();
}

void ConnectionListView::dropEvent(QDropEvent* event)
{
    // A drop is not followed by a leave event, so the indicator has to be cleared here too.
    showDropIndicator({});
    const QString text = event->mimeData()->hasText() ? event->mimeData()->text() : QString();
    // The target is worked out before apply() runs, so it refers to the rows the user saw and not
    // to those after the reset.
    if (ConnectionListDrop::apply(m_manager, text, dropTargetAt(event->position().toPoint())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ConnectionListView::paintEvent(QPaintEvent* event)
{
    // The rows are painted first, so that the indicator lies on top of them.
    QListView::paintEvent(event);
    if (m_dropIndicator.isNull())
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor highlight = palette().color(QPalette::Highlight);
    if (m_dropIndicator.height() <= 2) {
        painter.fillRect(m_dropIndicator, highlight);
    } else {
        painter.setPen(QPen(highlight, 2));
        painter.drawRoundedRect(QRectF(m_dropIndicator), 4, 4);
    }
}

// Menus

void ConnectionListView::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid())
        setCurrentIndex(index);
    // With -1 neither lookup in makeMenu() finds anything, which leaves New Group alone; the
    // ungrouped header ends the same way.
    QMenu* menu = makeMenu(index.isValid() ? index.row() : -1);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

QMenu* ConnectionListView::makeMenu(int row)
{
    auto* menu = new QMenu(this);
    if (const std::optional<Connection> connection = m_model->connectionAt(row)) {
        addConnectionActions(*menu, *connection);
        menu->addSeparator();
    } else if (const std::optional<ConnectionGroup> group = m_model->groupAt(row)) {
        addGroupActions(*menu, *group);
        menu->addSeparator();
    }
    menu->addAction(QStringLiteral("New Group…"), this, &ConnectionListView::newGroup);
    return menu;
}

void ConnectionListView::addConnectionActions(QMenu& menu, const Connection& connection)
{
    // The actions hold copies of the connection, because a reset may replace the model's rows
    // while the menu is open.
    menu.addAction(QStringLiteral("Connect"), this, [this, connection] { m_onConnect(connection); });
    if (m_onEdit)
        menu.addAction(QStringLiteral("Edit…"), this, [this, connection] { m_onEdit(connection); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Duplicate"), this,
                   [this, connection] { duplicate(QPointer<ConnectionManager>(&m_manager), connection); });
    menu.addAction(QStringLiteral("Copy as URL"), this, [connection] { copyURL(connection); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Delete…"), this, [this, connection] { askToDelete(connection); });
}

void ConnectionListView::addGroupActions(QMenu& menu, const ConnectionGroup& group)
{
    menu.addAction(QStringLiteral("Rename Group…"), this, [this, group] {
        askForGroupName(QStringLiteral("Rename Group"), group.name, [this, id = group.id](const QString& name) {
            // The group as stored now: it may have been collapsed meanwhile.
            const QList<ConnectionGroup>& groups = m_manager.groups();
            const auto stored = std::find_if(groups.begin(), groups.end(),
                                             [&](const ConnectionGroup& g) { return g.id == id; });
            // A group deleted while the dialog was open is not saved again.
            if (stored == groups.end())
                return;
            // Copies the stored group and changes only its name, so its other fields are kept.
            ConnectionGroup renamed = *stored;
            renamed.name = name;
            m_manager.saveGroup(renamed);
        });
    });
    menu.addAction(QStringLiteral("Delete Group"), this, [this, group] { m_manager.deleteGroup(group); });
}

// Returns as soon as the dialog is open. The name arrives later through onName, which is not
// called when the dialog is cancelled or the name is empty.
void ConnectionListView::askForGroupName(const QString& title, const QString& name,
                                         std::function<void(const QString&)> onName)
{
    auto* dialog = new GroupNameDialog(title, name, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QDialog::accepted, this, [dialog, onName = std::move(onName)] {
        if (!dialog->name().isEmpty())
            onName(dialog->name());
    });
    dialog->open();
}

void ConnectionListView::newGroup()
{
    askForGroupName(QStringLiteral("New Group"), QString(), [this](const QString& name) {
        // Starting at -1 gives the first group 0; with 0, 1 and 5 in use the new one gets 6 and so
        // sorts last.
        qint64 last = -1;
        for (const ConnectionGroup& group : m_manager.groups())
            last = std::max(last, group.sortOrder);
        ConnectionGroup group;
        group.id = QUuid::createUuid();
        group.name = name;
        group.createdAt = QDateTime::currentDateTimeUtc();
        group.sortOrder = last + 1;
        m_manager.saveGroup(group);
    });
}

void ConnectionListView::askToDelete(const Connection& connection)
{
    auto* question = new QMessageBox(QMessageBox::Warning, QStringLiteral("Delete Connection"),
                                     QStringLiteral("Delete “%1”? Its saved password and icon go too.").arg(connection.name),
                                     QMessageBox::NoButton, this);
    // A name with markup characters is shown as typed instead of being rendered.
    question->setTextFormat(Qt::PlainText);
    QPushButton* remove = question->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    QPushButton* cancel = question->addButton(QMessageBox::Cancel);
    // Enter and Escape both lead to Cancel, so deleting takes a deliberate choice of the other
    // button.
    question->setDefaultButton(cancel);
    question->setEscapeButton(cancel);
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setWindowModality(Qt::WindowModal);
    connect(question, &QMessageBox::buttonClicked, this, [this, remove, connection](QAbstractButton* button) {
        if (button == remove)
            m_manager.deleteConnection(connection);
    });
    question->open();
}

// Takes its arguments by value, because the coroutine can outlive both the call and the menu
// action that started it. The manager comes as a QPointer, which turns null if it is destroyed
// during a wait.
QCoro::Task<void> ConnectionListView::duplicate(QPointer<ConnectionManager> manager, Connection original)
{
    Connection copy = original;
    copy.id = QUuid::createUuid();
    copy.name = original.name + QStringLiteral(" Copy");
    copy.createdAt = QDateTime::currentDateTimeUtc();
    // The copy must not share the original's icon file, so the name is cleared and a duplicate is
    // requested under the new id.
    copy.customIconFilename.reset();
    if (original.customIconFilename)
        copy.customIconFilename = IconStorageService::shared().duplicateIcon(*original.customIconFilename, copy.id);
    // The password is dealt with before the connection is saved, so it is settled by the time the
    // copy appears in the list.
    try {
        QCoro::Task<QString> load = KeychainService::loadPassword(original.id);
        const QString password = co_await std::move(load);
        QCoro::Task<void> save = KeychainService::savePassword(password, copy.id);
        co_await std::move(save);
    } catch (const KeychainError&) {
        // No saved password, or none could be stored: the copy has none.
    }
    // Checked after the last wait; from here to the end nothing suspends, so the pointer stays
    // good.
    if (!manager)
        co_return;
    // Read after the waits, so that connections added meanwhile count. Only the copy's own group
    // matters, and two missing group ids compare equal, which covers the ungrouped ones: with 0
    // and 3 in use the copy gets 4.
    qint64 last = -1;
    for (const Connection& connection : manager->connections()) {
        if (connection.groupId == copy.groupId)
            last = std::max(last, connection.sortOrder);
    }
    copy.sortOrder = last + 1;
    manager->saveConnection(copy);
}

// Holds its own copy of the connection and touches no member of the view, so it can finish after
// the view is gone.
QCoro::Task<void> ConnectionListView::copyURL(Connection connection)
{
    QCoro::Task<QString> url = connection.toConnectionURL();
    const QString text = co_await std::move(url);
    QGuiApplication::clipboard()->setText(text);
}

}  // namespace vorn
