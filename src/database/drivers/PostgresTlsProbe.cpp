/*
 * Resolves the host, then connects to its addresses in turn, sends the request and reads one byte,
 * until an address answers. The sockets are non-blocking and the waits share one deadline, so a
 * slow address leaves less time for the next. A failure at any step counts as no answer, and the
 * caller then gets false, the same as for a server that offers TLS.
 */
#include "PostgresTlsProbe.h"

#include <QByteArray>
#include <cerrno>
#include <netdb.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vorn {

namespace {

using Clock = std::chrono::steady_clock;

// The protocol's SSLRequest: length 8, request code 80877103, big-endian.
constexpr char sslRequest[] = {0, 0, 0, 8, 0x04, char(0xD2), 0x16, 0x2F};

class Socket {
public:
    explicit Socket(int descriptor)
        : m_descriptor(descriptor) {}
    ~Socket()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int descriptor() const { return m_descriptor; }

private:
    int m_descriptor;
};

bool waitFor(int descriptor, short events, Clock::time_point deadline)
{
    for (;;) {
        // Recomputed on each pass, so a signal that interrupts poll() does not extend the wait.
        // Less than a millisecond left rounds down to 0 and counts as expired.
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (remaining <= 0)
            return false;
        pollfd entry{descriptor, events, 0};
        const int ready = ::poll(&entry, 1, int(remaining));
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0 && (entry.revents & events);
    }
}

// The server's one-byte answer at this address, or nothing when it could not be asked.
std::optional<char> askAddress(const addrinfo& address, Clock::time_point deadline)
{
    Socket socket(::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol));
    if (socket.descriptor() < 0)
        return std::nullopt;
    if (::connect(socket.descriptor(), address.ai_addr, address.ai_addrlen) < 0 && errno != EINPROGRESS)
        return std::nullopt;
    if (!waitFor(socket.descriptor(), POLLOUT, deadline))
        return std::nullopt;
    int error = 0;
    socklen_t length = sizeof error;
    // A socket can also turn writable because the connection failed; SO_ERROR tells the two cases
    // apart.
    if (::getsockopt(socket.descriptor(), SOL_SOCKET, SO_ERROR, &error, &length) < 0 || error != 0)
        return std::nullopt;
    // MSG_NOSIGNAL makes a connection closed by the peer an error return instead of a SIGPIPE,
    // which would end the process by default.
    if (::send(socket.descriptor(), sslRequest, sizeof sslRequest, MSG_NOSIGNAL) != ssize_t(sizeof sslRequest))
        return std::nullopt;
    if (!waitFor(socket.descriptor(), POLLIN, deadline))
        return std::nullopt;
    char answer = 0;
    if (::recv(socket.descriptor(), &answer, 1, 0) != 1)
        return std::nullopt;
    return answer;
}

}  // namespace

bool PostgresTlsProbe::serverRefusesTls(const QString& host, int port, std::chrono::milliseconds timeout)
{
    // Unix-domain sockets never use TLS, so there is nothing to refuse.
    if (host.isEmpty() || host.startsWith(QLatin1Char('/')))
        return false;
    const auto deadline = Clock::now() + timeout;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &addresses) != 0)
        return false;
    std::optional<char> answer;
    // Whatever byte comes back ends the search, not just 'N'.
    for (const addrinfo* address = addresses; address && !answer; address = address->ai_next)
        answer = askAddress(*address, deadline);
    ::freeaddrinfo(addresses);
    // An empty optional is unequal to 'N', so no answer gives false.
    return answer == 'N';
}

}  // namespace vorn
