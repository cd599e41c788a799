#pragma once

#include "models/Connection.h"

#include <QString>
#include <QUuid>
#include <QStringList>
#include <sqlite3.h>
#include <stdexcept>

namespace vorn::test {

// Writes a SQLite file at path by running the statements on it.
inline void makeSqliteFile(const QString& path, const QStringList& statements)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot create the SQLite test file");
    }
    for (const QString& statement : statements) {
        if (sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            const std::string message = sqlite3_errmsg(db);
            sqlite3_close(db);
            throw std::runtime_error(message);
        }
    }
    sqlite3_close(db);
}

// An unsaved connection to the SQLite file at path.
inline Connection sqliteConnection(const QString& path, const QString& name = QStringLiteral("Shop"))
{
    Connection connection;
    connection.id = QUuid::createUuid();
    connection.name = name;
    connection.type = DatabaseType::sqlite;
    connection.filePath = path;
    connection.pageSize = 100;
    return connection;
}

}  // namespace vorn::test
