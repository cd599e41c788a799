#include "PreferencesStore.h"

namespace vorn {

namespace {
QString& overridePath()
{
    static QString path;
    return path;
}
}  // namespace

std::unique_ptr<QSettings> PreferencesStore::open()
{
    if (!overridePath().isEmpty())
        return std::make_unique<QSettings>(overridePath(), QSettings::IniFormat);
    return std::make_unique<QSettings>(QStringLiteral("Vorn"), QStringLiteral("Vorn"));
}

void PreferencesStore::setFilePath(const QString& path)
{
    overridePath() = path;
}

}  // namespace vorn
