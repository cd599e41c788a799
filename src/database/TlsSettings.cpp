/*
 * Keeps one path in a function-local static, which starts as the system bundle on first use and
 * changes through the reference trustedRoots returns.
 */
#include "TlsSettings.h"

namespace vorn {

namespace {
QString& trustedRoots()
{
    static QString path = TlsSettings::systemBundle();
    return path;
}
}  // namespace

QString TlsSettings::trustedRootsFile()
{
    return trustedRoots();
}

void TlsSettings::setTrustedRootsFile(const QString& path)
{
    trustedRoots() = path;
}

QString TlsSettings::systemBundle()
{
    return QStringLiteral("/etc/ssl/certs/ca-certificates.crt");
}

}  // namespace vorn
