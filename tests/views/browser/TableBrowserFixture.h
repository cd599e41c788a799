/*
 * Runs a table view on a session and lets tests wait for its loads and read the SQL that was sent.
 * A test constructs the fixture, calls connect(), then open() or makeView(), and acts on the view.
 * The wait functions keep the event loop running so that results can arrive. The SQL is taken from
 * the shared query log, less the entries already seen.
 */
#pragma once

#include "models/AppSettings.h"
#include "models/EditBuffer.h"
#include "services/ConnectionManager.h"
#include "services/DatabaseSession.h"
#include "database/QueryLog.h"
#include "views/browser/PageSizeBinding.h"
#include "views/tabs/TabModel.h"
#include "views/browser/TableBrowserView.h"
#include "views/tabs/TableTabBinding.h"

#include "support/AwaitTask.h"
#include "support/TemporaryPreferences.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace vorn::test {

// A table tab's browser over a real session, with the window parts it
// talks to: the tab model, the edit buffer and the page-size binding.
class TableBrowserFixture {
public:
    explicit TableBrowserFixture(const Connection& connection)
        : session(std::make_shared<DatabaseSession>(connection))
        , tabModel(&editBuffer)
        , pageSize(session, manager)
    {
        manager.saveConnection(connection);
        // The log is shared by the whole process. This marks the older entries as seen, so the
        // next call returns only later ones.
        takeStatements();
    }

    void connect() { await(session->connect()); }

    // A browser for the table, its first load finished.
    TableBrowserView& open(const QString& table)
    {
        view = makeView(table);
        view->resize(900, 500);
        view->show();
        QApplication::setActiveWindow(view.get());
        waitForLoad();
        return *view;
    }

    std::unique_ptr<TableBrowserView> makeView(const QString& table)
    {
        return std::make_unique<TableBrowserView>(new TableTabBinding(tabModel, table, pageSize),
                                                  TabViewContext{session, &editBuffer, &AppSettings::shared(),
                                                                 &tabModel, &pageSize});
    }

    // Also true before a load has begun, so call it after the step that starts one. False means
    // that 10 seconds went by.
    bool waitForLoad() const
    {
        return QTest::qWaitFor([&] { return !view->binding().isLoading(); }, 10000);
    }
    bool waitForCount() const
    {
        return QTest::qWaitFor([&] { return view->binding().totalRowCount().has_value(); }, 10000);
    }

    // The statements sent since the last call, oldest first.
    QStringList takeStatements()
    {
        QStringList statements;
        const QList<QueryLogEntry>& entries = QueryLog::shared().entries();
        // The newest entry is at index 0, so each new one shifts the others. That is why ids are
        // remembered and not positions.
        for (qsizetype i = entries.size() - 1; i >= 0; --i) {
            if (seenEntries.contains(entries[i].id))
                continue;
            seenEntries.insert(entries[i].id);
            statements << entries[i].query;
        }
        return statements;
    }

    TemporaryPreferences preferences;
    ConnectionManager manager;
    // Order matters from here on: tabModel takes the address of editBuffer, pageSize uses session
    // and manager, and view, declared after all of them, is destroyed before them.
    std::shared_ptr<DatabaseSession> session;
    EditBuffer editBuffer;
    TabModel tabModel;
    PageSizeBinding pageSize;
    std::unique_ptr<TableBrowserView> view;
    QSet<QUuid> seenEntries;
};

inline bool anyContains(const QStringList& statements, const QString& part)
{
    for (const QString& statement : statements) {
        if (statement.contains(part))
            return true;
    }
    return false;
}

}  // namespace vorn::test
