// Which authentication methods a MySQL connection without TLS answers: a
// rogue server on 127.0.0.1, offering no TLS, asks for the password by each
// method and records every byte the driver sends it.
#include "database/DatabaseError.h"
#include "database/drivers/MySQL.h"
#include "support/AwaitTask.h"
#include "support/TestEnvironment.h"

#include <QByteArray>
#include <QMutex>
#include <gtest/gtest.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace vorn;
using vorn::test::await;

namespace {

// One MySQL handshake, as a server that asks for the password by
// `greetingMethod` and then, when `switchMethod` is set, switches to that.
struct Script {
    QByteArray greetingMethod;
    QByteArray switchMethod;
    QByteArray switchData;
};

class RogueMySQLServer {
public:
    explicit RogueMySQLServer(Script script)
        : m_script(std::move(script))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 4);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~RogueMySQLServer()
    {
        m_stopping = true;
        m_thread.join();
        ::close(m_listener);
    }

    int port() const { return m_port; }
    QByteArray received() const
    {
        QMutexLocker lock(&m_mutex);
        return m_received;
    }

private:
    void serve()
    {
        while (!m_stopping) {
            pollfd listener{m_listener, POLLIN, 0};
            if (::poll(&listener, 1, 20) <= 0)
                continue;
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0)
                converse(client);
            ::close(client);
        }
    }

    void converse(int client)
    {
        send(client, 0, greeting());
        if (!readPacket(client))
            return;
        quint8 sequence = 2;
        if (!m_script.switchMethod.isEmpty()) {
            send(client, sequence, '\xfe' + m_script.switchMethod + '\0' + m_script.switchData);
            if (!readPacket(client))
                return;
            sequence += 2;
        }
        send(client, sequence, QByteArray("\xff\x15\x04#28000", 9) + "Access denied by the rogue server");
    }

    QByteArray greeting() const
    {
        // Protocol 41, secure connection and plugin authentication; no TLS.
        const quint32 capabilities = 0x1 | 0x2 | 0x4 | 0x8 | 0x200 | 0x2000 | 0x8000 | 0x20000 | 0x80000 | 0x200000;
        QByteArray packet("\x0a");
        packet += QByteArray("5.5.5-10.11.0-rogue") + '\0';
        packet += QByteArray("\x01\x00\x00\x00", 4);
        packet += QByteArray("abcdefgh") + '\0';
        packet += char(capabilities & 0xff);
        packet += char((capabilities >> 8) & 0xff);
        packet += char(45);
        packet += QByteArray("\x02\x00", 2);
        packet += char((capabilities >> 16) & 0xff);
        packet += char((capabilities >> 24) & 0xff);
        packet += char(21);
        packet += QByteArray(10, '\0');
        packet += QByteArray("ijklmnopqrst") + '\0';
        packet += m_script.greetingMethod + '\0';
        return packet;
    }

    static void send(int client, quint8 sequence, const QByteArray& payload)
    {
        QByteArray packet;
        packet += char(payload.size() & 0xff);
        packet += char((payload.size() >> 8) & 0xff);
        packet += char((payload.size() >> 16) & 0xff);
        packet += char(sequence);
        packet += payload;
        ::send(client, packet.constData(), size_t(packet.size()), MSG_NOSIGNAL);
    }

    // Reads one packet into what was received; false when the client ended.
    bool readPacket(int client)
    {
        char header[4];
        if (!readExactly(client, header, 4))
            return false;
        const size_t length = size_t(quint8(header[0])) | size_t(quint8(header[1])) << 8
            | size_t(quint8(header[2])) << 16;
        QByteArray payload(qsizetype(length), '\0');
        if (!readExactly(client, payload.data(), length))
            return false;
        QMutexLocker lock(&m_mutex);
        m_received += payload;
        return true;
    }

    static bool readExactly(int client, char* buffer, size_t length)
    {
        for (size_t done = 0; done < length;) {
            pollfd readable{client, POLLIN, 0};
            if (::poll(&readable, 1, 5000) <= 0)
                return false;
            const ssize_t received = ::recv(client, buffer + done, length - done, 0);
            if (received <= 0)
                return false;
            done += size_t(received);
        }
        return true;
    }

    Script m_script;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable QMutex m_mutex;
    QByteArray m_received;
    std::thread m_thread;
};

const QString refusal = QStringLiteral(
    "Connection failed: The server asked for the password by an authentication method that sends it readable "
    "(mysql_clear_password, dialog or sha256_password), which is refused on a connection without TLS. Connect with "
    "TLS to use it.");

}  // namespace

TEST(MySQLAuthenticationIntegrationTest, WithoutTlsNoMethodThatSendsThePasswordReadableIsAnswered)
{
    const QByteArray password = "Rogue-Test-Secret-4711";
    const QString denied = QStringLiteral("Connection failed: Server error: Access denied by the rogue server");
    struct Case {
        const char* name;
        Script script;
        SSLMode mode;
        QString expected;
    };
    const QList<Case> cases = {
        {"clear text from the start", {"mysql_clear_password", {}, {}}, SSLMode::disable, refusal},
        {"switch to clear text", {"mysql_native_password", "mysql_clear_password", {}}, SSLMode::disable, refusal},
        {"switch to clear text, TLS preferred", {"mysql_native_password", "mysql_clear_password", {}}, SSLMode::prefer, refusal},
        {"switch to dialog", {"mysql_native_password", "dialog", "\x04Password: "}, SSLMode::disable, refusal},
        {"switch to sha256", {"mysql_native_password", "sha256_password", QByteArray("01234567890123456789") + '\0'}, SSLMode::disable, refusal},
        {"switch to native", {"mysql_native_password", "mysql_native_password", QByteArray("01234567890123456789") + '\0'}, SSLMode::disable, denied},
        {"switch to ed25519", {"mysql_native_password", "client_ed25519", QByteArray(32, 'x')}, SSLMode::disable, denied},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RogueMySQLServer server(test.script);
        auto driver = std::make_shared<MySQL>();
        try {
            await(driver->connect(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("db"),
                                  QStringLiteral("vorn"), QString::fromLatin1(password), std::nullopt, test.mode));
            ADD_FAILURE() << "connected";
        } catch (const DatabaseError& error) {
            EXPECT_EQ(error.description(), test.expected);
        }
        EXPECT_FALSE(server.received().contains(password));
    }
}
