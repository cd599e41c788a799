#pragma once

#include "utilities/PreferencesStore.h"

#include <QTemporaryDir>

namespace vorn::test {

// Moves the preferences store to a fresh file for the life of the object, so
// a test never reads or writes the user's own preferences. Nested ones
// restore the file of the one around them.
class TemporaryPreferences {
public:
    TemporaryPreferences()
        : m_previousPath(PreferencesStore::filePath()) { PreferencesStore::setFilePath(filePath()); }
    ~TemporaryPreferences() { PreferencesStore::setFilePath(m_previousPath); }
    TemporaryPreferences(const TemporaryPreferences&) = delete;
    TemporaryPreferences& operator=(const TemporaryPreferences&) = delete;

    QString filePath() const { return m_folder.filePath(QStringLiteral("Vorn.conf")); }

private:
    QTemporaryDir m_folder;
    QString m_previousPath;
};

}  // namespace vorn::test
