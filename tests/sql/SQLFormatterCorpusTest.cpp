// Formats the SQL scripts that the Debian PostgreSQL and MariaDB packages
// install (extension scripts, system tables, help data) and checks that
// nothing the servers read changes. Files that are not installed are skipped.
#include "support/TestEnvironment.h"
#include "sql/SQLFormatter.h"

#include <QFile>
#include <QProcess>

using vorn::SQLFormatter;

namespace {

QStringList installedSqlFiles(const QStringList& packages)
{
    QProcess dpkg;
    dpkg.start(QStringLiteral("dpkg"), QStringList{QStringLiteral("-L")} + packages);
    if (!dpkg.waitForFinished(30000))
        return {};
    QStringList files;
    for (const QString& line : QString::fromUtf8(dpkg.readAllStandardOutput()).split(u'\n')) {
        if (line.endsWith(QStringLiteral(".sql")) && QFile::exists(line))
            files.append(line);
    }
    return files;
}

// The first place where two token lists differ, for the failure message.
QString firstDifference(const QList<SQLFormatter::Token>& before, const QList<SQLFormatter::Token>& after)
{
    for (qsizetype i = 0; i < qMax(before.size(), after.size()); ++i) {
        const QString was = i < before.size() ? before[i].text : QStringLiteral("(none)");
        const QString is = i < after.size() ? after[i].text : QStringLiteral("(none)");
        if (i >= before.size() || i >= after.size() || !(before[i] == after[i]))
            return QStringLiteral("token %1: [%2] became [%3]").arg(i).arg(was.left(200), is.left(200));
    }
    return {};
}

}  // namespace

TEST(SQLFormatterCorpusTest, InstalledScriptsKeepTheirTokens)
{
    const QStringList files = installedSqlFiles({QStringLiteral("postgresql-15"), QStringLiteral("mariadb-server-core"),
                                                 QStringLiteral("mariadb-client-core")});
    if (files.isEmpty())
        GTEST_SKIP() << "no PostgreSQL or MariaDB SQL scripts are installed";
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString script = QString::fromUtf8(file.readAll());
        const QString formatted = SQLFormatter::format(script);
        const QList<SQLFormatter::Token> before = SQLFormatter::tokenize(script.trimmed());
        const QList<SQLFormatter::Token> after = SQLFormatter::tokenize(formatted);
        EXPECT_TRUE(before == after) << path.toStdString() << ": " << firstDifference(before, after).toStdString();
        EXPECT_TRUE(SQLFormatter::format(formatted) == formatted) << path.toStdString() << " changes when formatted again";
    }
}
