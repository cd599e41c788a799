/*
 * Relays TCP between clients on a loopback port and a real server, and can be told to go silent
 * without closing anything. The constructor opens the listener and starts the thread, which then
 * owns every relayed socket in a list local to its loop. The other threads reach that loop only
 * through two atomic flags, one that stops the copying and one that ends the loop. The destructor
 * sets the second, waits for the thread and closes the listener last.
 */
#include "support/FreezingProxy.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace vorn::test {

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    return address;
}

// Moves what is readable on `from` to `to`; false once either side ended.
bool forward(int from, int to)
{
    char buffer[16384];
    const ssize_t received = ::recv(from, buffer, sizeof buffer, 0);
    if (received <= 0)
        return false;
    // send may take fewer bytes than offered, so the rest is offered again until the whole chunk
    // is out.
    for (ssize_t sent = 0; sent < received;) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; a SIGPIPE would end
        // the test program.
        const ssize_t written = ::send(to, buffer + sent, size_t(received - sent), MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        sent += written;
    }
    return true;
}

}  // namespace

FreezingProxy::FreezingProxy(int serverPort)
    : m_serverPort(serverPort)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the kernel pick a free port, which getsockname reads back for port().
    sockaddr_in address = loopback(0);
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listener, 16);
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // Started last, because relay() uses m_listener from its first pass.
    m_thread = std::thread([this] { relay(); });
}

FreezingProxy::~FreezingProxy()
{
    m_stopping = true;
    m_thread.join();
    ::close(m_listener);
}

void FreezingProxy::relay()
{
    struct Pair {
        int client;
        int server;
    };
    std::vector<Pair> pairs;
    while (!m_stopping) {
        if (m_frozen) {
            ::usleep(10000);
            continue;
        }
        // Entry 0 is the listener, and pair i sits at 1 + 2i (client) and 2 + 2i (server): pair 1
        // is at 3 and 4.
        std::vector<pollfd> watched{{m_listener, POLLIN, 0}};
        for (const Pair& pair : pairs) {
            watched.push_back({pair.client, POLLIN, 0});
            watched.push_back({pair.server, POLLIN, 0});
        }
        // The 10 ms limit bounds how late m_stopping is noticed. m_frozen is read again because
        // freeze() may have been called during the wait.
        if (::poll(watched.data(), watched.size(), 10) <= 0 || m_frozen)
            continue;
        std::vector<Pair> open;
        for (size_t i = 0; i < pairs.size(); ++i) {
            const pollfd& client = watched[1 + 2 * i];
            const pollfd& server = watched[2 + 2 * i];
            bool alive = true;
            // A hangup or error also goes through forward(), where recv reports the end and the
            // pair is closed.
            if (client.revents & (POLLIN | POLLHUP | POLLERR))
                alive = forward(pairs[i].client, pairs[i].server);
            if (alive && (server.revents & (POLLIN | POLLHUP | POLLERR)))
                alive = forward(pairs[i].server, pairs[i].client);
            if (alive) {
                open.push_back(pairs[i]);
            } else {
                ::close(pairs[i].client);
                ::close(pairs[i].server);
            }
        }
        pairs = std::move(open);
        // New pairs join only after the loop above, since `watched` has no entries for them in
        // this pass.
        if (watched[0].revents & POLLIN) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in address = loopback(m_serverPort);
            if (client >= 0 && ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                pairs.push_back({client, server});
            } else {
                ::close(client);
                ::close(server);
            }
        }
    }
    for (const Pair& pair : pairs) {
        ::close(pair.client);
        ::close(pair.server);
    }
}

}  // namespace vorn::test
