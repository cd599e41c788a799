#pragma once

#include <atomic>
#include <thread>

namespace vorn::test {

// A TCP relay on 127.0.0.1 in front of a real server, for the behaviour of a
// server whose process was stopped: after freeze() the connections stay
// open and new ones are still taken by the kernel, but not a byte moves
// either way any more. Relays on a thread of its own.
class FreezingProxy {
public:
    explicit FreezingProxy(int serverPort);
    ~FreezingProxy();

    FreezingProxy(const FreezingProxy&) = delete;
    FreezingProxy& operator=(const FreezingProxy&) = delete;

    int port() const { return m_port; }
    void freeze() { m_frozen = true; }

private:
    void relay();

    int m_serverPort;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_frozen{false};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

}  // namespace vorn::test
