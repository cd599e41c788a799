#pragma once

#include <QString>
#include <chrono>

namespace vorn {

// Asks a PostgreSQL server whether it offers TLS, the way a client does
// before a TLS handshake: an SSLRequest that the server answers with 'S' or
// 'N'. Blocking; runs on the driver's worker thread.
class PostgresTlsProbe {
public:
    // True only when the server answered that it does not support TLS.
    static bool serverRefusesTls(const QString& host, int port, std::chrono::milliseconds timeout);
};

}  // namespace vorn
