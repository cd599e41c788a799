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

    // Moves the store to an INI file of its own (tests); an empty path goes
    // back to the user's store.
    static void setFilePath(const QString& path);
};

}  // namespace vorn
