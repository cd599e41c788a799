// Feeds arbitrary text to the connection URL reader. It may not crash, and a
// URL that reads, written out and read again, gives the same connection
// (but for a password without a user name, which is never written).
#include "models/Connection.h"
#include "models/ConnectionURL.h"

#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace vorn;

namespace {

void fail(const char* what, const QString& first, const QString& second)
{
    std::fprintf(stderr, "%s\n[%s]\n[%s]\n", what, first.toUtf8().toHex(' ').constData(), second.toUtf8().toHex(' ').constData());
    std::abort();
}

bool sameConnection(const ConnectionURL& a, const ConnectionURL& b)
{
    return a.type == b.type && a.host == b.host && a.port == b.port && a.database == b.database
        && a.username == b.username && a.password == b.password && a.filePath == b.filePath;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    std::optional<ConnectionURL> read = ConnectionURL::parse(text);
    if (!read)
        return 0;
    if (read->username.isEmpty())
        read->password.clear();
    Connection connection;
    connection.type = read->type;
    connection.host = read->host;
    connection.port = read->port;
    connection.database = read->database;
    connection.username = read->username;
    connection.filePath = read->filePath;
    const QString written = ConnectionURL::write(connection, read->password);
    const std::optional<ConnectionURL> again = ConnectionURL::parse(written);
    if (!again)
        fail("a written URL does not read", text, written);
    if (!sameConnection(*read, *again))
        fail("a written URL reads as another connection", text, written);
    return 0;
}
