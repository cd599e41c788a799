#pragma once

#include "PostgresConnectionSettings.h"
#include "database/QueryResult.h"

#include <QByteArray>
#include <QList>
#include <atomic>
#include <memory>
#include <mutex>

typedef struct pg_conn PGconn;
typedef struct pg_cancel PGcancel;

namespace vorn {

// One libpq connection. Its libpq calls run on the driver's worker thread,
// one at a time; any thread may read the state it keeps after each call, and
// the GUI thread may ask it to stop (beginClose).
class PostgresConnection {
public:
    PostgresConnection() = default;
    ~PostgresConnection();

    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    // Worker thread. Throws DatabaseError::connectionFailed.
    void open(const PostgresConnectionSettings& settings);
    // Worker thread. Runs one statement with text parameters through the
    // extended protocol and reads its rows one by one. Throws PostgresError,
    // or DatabaseError::notConnected once the connection is closing.
    QueryResult execute(const QByteArray& sql, const QList<QByteArray>& parameters = {});
    // Worker thread.
    void close();

    // Any thread: the connection's state after its last call. The
    // transaction state keeps its last known value when the connection is lost.
    bool isOpen() const { return m_open; }
    bool isInTransaction() const { return m_inTransaction; }
    // Whether a backslash in '...' starts an escape (standard_conforming_strings off).
    bool backslashesEscape() const { return m_backslashesEscape; }

    // Any thread: refuses the statements that have not started yet and asks
    // the server to cancel the one that runs, without waiting for it.
    void beginClose();
    // Any thread: shuts the socket down, so a libpq call that waits on a
    // server that stopped answering returns at once with a lost connection.
    void cutOff();

private:
    void updateState();

    PGconn* m_connection = nullptr;
    std::atomic<bool> m_open = false;
    std::atomic<bool> m_inTransaction = false;
    std::atomic<bool> m_backslashesEscape = false;
    std::atomic<bool> m_closing = false;
    std::atomic<bool> m_busy = false;
    std::mutex m_cancelMutex;
    std::shared_ptr<PGcancel> m_cancel;
    // The connection's socket while libpq owns it, for cutOff().
    std::mutex m_socketMutex;
    int m_socket = -1;
};

}  // namespace vorn
