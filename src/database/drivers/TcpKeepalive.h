#pragma once

namespace vorn {

// TCP keepalive on every server connection, so a peer that vanished is
// noticed while a connection waits: the first probe after 30 idle seconds,
// then one every 10 seconds; 3 unanswered ones end the connection. A server
// that is busy with a long statement answers them, so nothing is cut short.
struct TcpKeepalive {
    static constexpr int idleSeconds = 30;
    static constexpr int intervalSeconds = 10;
    static constexpr int probeCount = 3;

    // Turns keepalive on for a connected socket.
    static void enable(int socket);
};

}  // namespace vorn
