#include "ConnectionPasswordReader.h"

namespace vorn {

namespace {
ConnectionPasswordReader::Reader& installedReader()
{
    static ConnectionPasswordReader::Reader reader;
    return reader;
}
}  // namespace

void ConnectionPasswordReader::install(Reader reader)
{
    installedReader() = std::move(reader);
}

QCoro::Task<QString> ConnectionPasswordReader::read(QUuid id)
{
    // A copy, so a reader installed while this one waits does not pull it
    // from under the await.
    const Reader reader = installedReader();
    if (!reader)
        co_return QString();
    co_return co_await reader(id);
}

}  // namespace vorn
