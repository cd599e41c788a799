#pragma once

#include "MySQLConnectionParams.h"
#include "database/QueryResult.h"

#include <QByteArrayList>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

typedef struct st_mysql MYSQL;
typedef struct st_mysql_res MYSQL_RES;
typedef struct st_mysql_stmt MYSQL_STMT;

namespace vorn {

class MySQLFailure;

// One open Connector/C connection. Its client calls (open, query, close) run
// on the driver's worker thread, or on a thread of their own for the short
// kill connection; they throw MySQLFailure. The status readers and
// isAlive() may be called from any thread and never call the library.
class MySQLConnection {
public:
    static std::shared_ptr<MySQLConnection> open(const MySQLConnectionParams& params);
    ~MySQLConnection();

    MySQLConnection(const MySQLConnection&) = delete;
    MySQLConnection& operator=(const MySQLConnection&) = delete;

    // Runs one statement with the text protocol and reads all of its rows.
    QueryResult query(const QByteArray& sql);
    // Runs a prepared statement with text parameters and reads the integer in
    // the first column of the first row; absent for no row or NULL.
    std::optional<qint64> queryInteger(const QByteArray& sql, const QByteArrayList& parameters);
    void close();

    // Ends the statement running on the connection `threadId`, from a second
    // short-lived connection.
    static void killQuery(const MySQLConnectionParams& params, unsigned long threadId);

    // From any thread.
    unsigned long threadId() const { return m_threadId; }
    bool isMariaDB() const { return m_isMariaDB; }
    unsigned long serverVersion() const { return m_serverVersion; }
    bool isInTransaction() const;
    // Whether a backslash in '...' starts an escape: the session's sql_mode
    // lacks NO_BACKSLASH_ESCAPES, as the last statement's status says.
    bool backslashesEscape() const;
    // False once the connection is closed or known lost. While the worker is
    // idle a readable socket means the server has ended the session.
    bool isAlive() const;
    // Queued statements that have not started fail from now on.
    void beginClosing() { m_closing = true; }
    bool isBusy() const { return m_busy; }
    // Shuts the socket down, so a client call that waits on a server that
    // stopped answering returns at once with a lost connection.
    void cutOff();

private:
    explicit MySQLConnection(MYSQL* mysql);
    static std::shared_ptr<MySQLConnection> openOnce(const MySQLConnectionParams& params, bool useTls);

    // Held by the worker while it uses the handle.
    class Use;

    void rememberStatus();
    void readRows(MYSQL_RES* rows, QueryResult& result);
    void discardFurtherResults();
    [[noreturn]] void fail();
    [[noreturn]] void failStatement(MYSQL_STMT* statement);
    [[noreturn]] void raise(const MySQLFailure& failure);

    MYSQL* m_mysql;
    int m_socket = -1;
    unsigned long m_threadId = 0;
    bool m_isMariaDB = true;
    unsigned long m_serverVersion = 0;
    mutable std::mutex m_useMutex;
    // Guards m_socket against close() for cutOff(), which runs while the
    // handle is in use.
    std::mutex m_socketMutex;
    mutable std::atomic<bool> m_open{true};
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_closing{false};
    std::atomic<unsigned int> m_serverStatus{0};
};

}  // namespace vorn
