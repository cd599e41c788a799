/*
 * Opens the user's preferences from the native store or from an INI file, depending on one
 * process-wide path that setFilePath() changes for later open() calls.
 */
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

bool PreferencesStore::boolValue(const QSettings& store, const QString& key, bool fallback)
{
    const QVariant value = store.value(key);
    // The stored type is checked before converting, because QVariant::toBool() would read a text
    // such as "yes" as true instead of leaving it to the fallback.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("false"))
            return false;
    }
    return fallback;
}

void PreferencesStore::setFilePath(const QString& path)
{
    overridePath() = path;
}

QString PreferencesStore::filePath()
{
    return overridePath();
}

}  // namespace vorn
