/*
 * Turns the environment variables exported for the tests into server addresses, file paths and
 * yes/no answers. Both server lookups go through one helper that builds the variable names from a
 * prefix, and nothing is cached, so each call reads the environment again.
 */
#include "support/TestEnvironment.h"

#include <QtGlobal>

// Declared in the namespace of QString, where GoogleTest finds it by argument-dependent lookup.
QT_BEGIN_NAMESPACE
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace vorn::test {

namespace {
QString env(const char* name)
{
    return qEnvironmentVariable(name);
}

std::optional<ServerAddress> server(const char* prefix, bool plain)
{
    const QString p = QString::fromLatin1(prefix);
    // "PG" with plain set reads VORN_TEST_PG_PLAIN_PORT, otherwise VORN_TEST_PG_PORT. An unset or
    // non-numeric value converts to 0 and so counts as no server.
    const int port = env(QStringLiteral("VORN_TEST_%1_%2").arg(p, plain ? QStringLiteral("PLAIN_PORT") : QStringLiteral("PORT")).toLatin1()).toInt();
    if (port <= 0)
        return std::nullopt;
    // Only the port differs between the plain and the TLS server; the other values are shared.
    return ServerAddress{env(QStringLiteral("VORN_TEST_%1_HOST").arg(p).toLatin1()), port,
                         env(QStringLiteral("VORN_TEST_%1_USER").arg(p).toLatin1()),
                         env(QStringLiteral("VORN_TEST_%1_PASSWORD").arg(p).toLatin1()),
                         env(QStringLiteral("VORN_TEST_%1_DATABASE").arg(p).toLatin1())};
}
}  // namespace

std::optional<ServerAddress> TestEnvironment::postgres(bool plain)
{
    return server("PG", plain);
}

std::optional<ServerAddress> TestEnvironment::mariadb(bool plain)
{
    return server("MARIADB", plain);
}

QString TestEnvironment::testCaFile()
{
    return env("VORN_TEST_CA");
}

QString TestEnvironment::otherCaFile()
{
    return env("VORN_TEST_OTHER_CA");
}

bool TestEnvironment::hasSecretService()
{
    return env("VORN_TEST_SECRET_SERVICE") == QLatin1String("1");
}

bool TestEnvironment::serversRequired()
{
    return env("CI") == QLatin1String("true");
}

}  // namespace vorn::test
