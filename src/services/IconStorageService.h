#pragma once

#include <QImage>
#include <QString>
#include <QUuid>
#include <optional>

namespace vorn {

struct Connection;

// Custom connection icons: PNG files named after the connection's id in
// upper-case text, in the folder "Vorn/ConnectionIcons" of the user's data
// folder. No operation throws; a failure gives no result.
class IconStorageService {
public:
    static IconStorageService& shared();

    // Converts the image file to PNG as the connection's icon, replacing its
    // old one; a file that is not a readable image leaves the old one as it
    // was. The result is the icon's file name.
    std::optional<QString> copyIcon(const QString& sourcePath, const QUuid& id) const;
    // The path of the icon file, when it exists.
    std::optional<QString> getIconURL(const QString& filename) const;
    // Copies the icon for a new connection; nothing when the file is missing
    // or the new connection has an icon file already.
    std::optional<QString> duplicateIcon(const QString& filename, const QUuid& newId) const;
    void deleteIcon(const QString& filename) const;
    // The connection's custom icon when it exists and loads, else the
    // application's picture of its database type (the resource
    // ":/icons/<type>.png", type as in "PostgreSQL"), else nothing.
    std::optional<QImage> loadImage(const Connection& connection) const;

    // Only a bare file name is taken from a stored record: a name with "/" or
    // ".." could reach outside the icon folder.
    static bool isBareFileName(const QString& filename);

private:
    IconStorageService() = default;

    // Empty when the platform reports no data folder.
    QString iconsDirectory() const;
    static QString iconFileName(const QUuid& id);
};

}  // namespace vorn
