#pragma once

#include <QString>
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

}  // namespace vorn::test
