#pragma once

#include <QSettings>
#include <QString>
#include <memory>

namespace vorn {

// The user preferences store: the QSettings of organisation and application
// "Vorn". Readers open it at every access, so a value written by one part of
// the program is what every other part reads next.
class PreferencesStore {
public:
    static std::unique_ptr<QSettings> open();

    // A Boolean as the store keeps it (true, or the text "true" or "false");
    // anything else reads as the fallback.
    static bool boolValue(const QSettings& store, const QString& key, bool fallback);

    // Moves the store to an INI file of its own (tests); an empty path goes
    // back to the user's store.
    static void setFilePath(const QString& path);
    // The file set by setFilePath(); empty for the user's store.
    static QString filePath();
};

}  // namespace vorn
