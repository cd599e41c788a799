#pragma once

#include <QString>

namespace vorn {

// The file of trusted root certificates every TLS connection verifies the
// server against. One setting for the whole process; tests point it at
// their own CA.
class TlsSettings {
public:
    static QString trustedRootsFile();
    static void setTrustedRootsFile(const QString& path);
    static QString systemBundle();
};

}  // namespace vorn
