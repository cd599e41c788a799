#pragma once

#include <QString>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

QT_BEGIN_NAMESPACE
void PrintTo(const QString& text, std::ostream* out);
QT_END_NAMESPACE

namespace vorn::test {

// A test server's address, as the test script exports it.
struct ServerAddress {
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString database;
};

class TestEnvironment {
public:
    // The servers with TLS (plain = false) or without (plain = true).
    static std::optional<ServerAddress> postgres(bool plain = false);
    static std::optional<ServerAddress> mariadb(bool plain = false);
    // The CA that signed the servers' certificate, and an unrelated one.
    static QString testCaFile();
    static QString otherCaFile();
    static bool hasSecretService();
    // Under CI=true a missing server is a failure, never a skip.
    static bool serversRequired();
};

}  // namespace vorn::test

// Skips the test when the server is missing, or fails it under CI.
#define VORN_REQUIRE(available, what)                                                    \
    do {                                                                                 \
        if (!(available)) {                                                              \
            if (::vorn::test::TestEnvironment::serversRequired())                        \
                FAIL() << what << " is not available, and CI requires it";               \
            GTEST_SKIP() << what << " is not available (start scripts/test-servers.sh)"; \
        }                                                                                \
    } while (false)
