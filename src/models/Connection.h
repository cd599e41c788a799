#pragma once

#include "ConnectionLabel.h"
#include "ConnectionURL.h"
#include "database/DatabaseType.h"
#include "database/SSLMode.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace vorn {

// A saved connection: everything remembered about one database except its
// password, which lives in the keychain under the connection's id.
struct Connection {
    QUuid id;  // never changes once the record exists
    QString name;
    DatabaseType type = DatabaseType::postgres;
    QString host;
    qint64 port = 0;
    // For SQLite the file path used when filePath is absent.
    QString database;
    QString username;
    std::optional<QString> filePath;
    // Kept and stored unchanged; this platform opens files by path.
    std::optional<QByteArray> bookmarkData;
    QDateTime createdAt;
    qint64 pageSize = 0;
    std::optional<QUuid> groupId;  // absent: ungrouped
    qint64 sortOrder = 0;  // within its group
    SSLMode sslMode = SSLMode::disable;
    std::optional<ConnectionLabel> label;
    std::optional<QString> customLabel;
    // A file name in the icon folder, never a path.
    std::optional<QString> customIconFilename;

    bool operator==(const Connection& other) const = default;

    // The stored JSON object: the field names as keys, ids in upper-case
    // text, dates as seconds since 2001-01-01 UTC, bytes as Base64, absent
    // optional fields left out.
    QJsonObject toJson() const;
    // Throws RecordDecodingError when a required key is missing or any value
    // is of the wrong kind; keys it does not know are ignored.
    static Connection fromJson(const QJsonValue& record);

    // The file an SQLite connection opens: filePath, else database.
    QString sqliteFilePath() const;

    // One line of URL text, with the connection's password (as the installed
    // ConnectionPasswordReader gives it) when there is one and a user name.
    QCoro::Task<QString> toConnectionURL() const;
    static std::optional<ConnectionURL> parseConnectionURL(const QString& text);
};

size_t qHash(const Connection& connection, size_t seed = 0);

}  // namespace vorn
