/*
 * Builds sample records and drives a real ConnectionListView with synthetic mouse, drag and
 * context menu events, so that tests can compare what it shows as plain text. Tests put records
 * into the store through the manager and then call showList(), which has to come before the
 * helpers that read rows or send events, since the list is null until then. Those helpers find a
 * row by its text, turn it into a point of the viewport and send the event there.
 */
#pragma once

#include "models/Connection.h"
#include "models/ConnectionGroup.h"
#include "services/ConnectionManager.h"
#include "views/connection/ConnectionListModel.h"
#include "views/connection/ConnectionListView.h"

#include "support/TemporaryPreferences.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <memory>

namespace vorn::test {

// Only builds the value; a test still has to hand it to a manager. Each call draws a new id, so
// two connections of the same name stay separate records.
inline Connection savedConnection(const QString& name, std::optional<QUuid> groupId, qint64 sortOrder)
{
    Connection connection;
    connection.id = QUuid::createUuid();
    connection.name = name;
    connection.type = DatabaseType::postgres;
    connection.host = QStringLiteral("db.example.com");
    connection.port = 5432;
    connection.database = name.toLower();
    connection.username = QStringLiteral("app");
    connection.createdAt = QDateTime(QDate(2025, 3, 1), QTime(12, 0), QTimeZone::utc());
    connection.pageSize = 1000;
    connection.groupId = groupId;
    connection.sortOrder = sortOrder;
    return connection;
}

inline ConnectionGroup savedGroup(const QString& name, qint64 sortOrder, bool isCollapsed = false)
{
    return ConnectionGroup{QUuid::createUuid(), name, isCollapsed,
                           QDateTime(QDate(2025, 3, 1), QTime(12, 0), QTimeZone::utc()), sortOrder};
}

// A connection list in a window of its own over a temporary preferences
// store; what the list opens is collected in `opened`.
class ConnectionListFixture : public ::testing::Test {
protected:
    // Makes the manager and the shown list over what the store holds now.
    void showList()
    {
        // Taken down from the inside out: the tester watches the list's model, the list refers to
        // the manager, and the window as parent would delete a list that the unique_ptr still
        // owns.
        tester.reset();
        list.reset();
        window.reset();
        manager = std::make_unique<ConnectionManager>();
        window = std::make_unique<QWidget>();
        window->resize(500, 900);
        list = std::make_unique<ConnectionListView>(
            *manager, [this](const Connection& connection) { opened.append(connection.name); }, window.get());
        list->resize(window->size());
        // Fatal mode aborts the whole run as soon as the model breaks the item model contract, for
        // example with row signals that don't match its rows.
        tester = std::make_unique<QAbstractItemModelTester>(&list->listModel(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        window->show();
        // A failed ASSERT leaves only showList(), not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    ConnectionListModel& model() const { return list->listModel(); }

    // The rows as text: a header as "[Name]" (with "+" when collapsed), a
    // connection by its name.
    QStringList rows() const
    {
        QStringList texts;
        for (int row = 0; row < model().rowCount(); ++row) {
            const QModelIndex index = model().index(row);
            const QString name = index.data().toString();
            if (!model().isHeader(row))
                texts << name;
            else
                texts << u'[' + name + u']' + (index.data(ConnectionListModel::isCollapsedRole).toBool() ? "+" : "");
        }
        return texts;
    }

    // Gives -1 when no row has the text, which tests use to check for absence. A collapsed header
    // is found only with its "+", as in "[Production]+".
    int rowOf(const QString& text) const { return int(rows().indexOf(text)); }
    QRect rectOf(const QString& text) const { return list->visualRect(model().index(rowOf(text))); }

    void click(const QPoint& point, Qt::MouseButton button = Qt::LeftButton) const
    {
        QTest::mouseClick(list->viewport(), button, {}, point);
    }

    // A drag of the text from elsewhere let go at the point of the viewport.
    bool drop(const QString& text, const QPoint& point) const
    {
        QMimeData data;
        data.setText(text);
        QWidget* viewport = list->viewport();
        // Qt passes the move and the drop on only to the widget that accepted the enter event, so
        // all three are sent in the order of a real drag.
        QDragEnterEvent enter(point, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(point, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
        QDropEvent dropped(QPointF(point), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &dropped);
        // A drop event starts out ignored, so this is true only if the view took the drop.
        return dropped.isAccepted();
    }

    // Opens the context menu at the point of the viewport.
    QMenu* menuAt(const QPoint& point) const
    {
        // Menus of earlier calls may still be children of the list; closing them leaves the new
        // one as the only visible menu.
        for (QMenu* open : list->findChildren<QMenu*>())
            open->close();
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, list->viewport()->mapToGlobal(point));
        QApplication::sendEvent(list->viewport(), &event);
        QMenu* shown = nullptr;
        for (QMenu* menu : list->findChildren<QMenu*>()) {
            if (menu->isVisible())
                shown = menu;
        }
        // Null when the event opened no menu.
        return shown;
    }
    static QStringList actionTexts(QMenu& menu)
    {
        QStringList texts;
        for (QAction* action : menu.actions()) {
            if (!action->isSeparator())
                texts << action->text();
        }
        return texts;
    }
    // The text must match exactly, including the "…" of items that have it. The menu is closed
    // before the action runs, as with a real choice.
    static void choose(QMenu* menu, const QString& text)
    {
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                menu->close();
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no menu item " << text.toStdString();
    }

    // Declared first so that it is in place before the manager is made and outlives it. The
    // members below are likewise destroyed in reverse: tester, list, window, manager.
    TemporaryPreferences preferences;
    std::unique_ptr<ConnectionManager> manager = std::make_unique<ConnectionManager>();
    std::unique_ptr<QWidget> window;
    std::unique_ptr<ConnectionListView> list;
    std::unique_ptr<QAbstractItemModelTester> tester;
    QStringList opened;
};

}  // namespace vorn::test
