#include "ConnectionURL.h"

#include "Connection.h"

#include <QUrl>

namespace vorn {

namespace {
// RFC 3986 unreserved characters stay as they are anyway; the sub-delimiters
// stay too.
const QByteArray subDelimiters = QByteArrayLiteral("!$&'()*+,;=");

QString encodedUserPart(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, subDelimiters));
}

// The reader percent-decodes the path and cuts it at "?" and "#".
QString encodedPath(QString path)
{
    return path.replace(u'%', QStringLiteral("%25")).replace(u'?', QStringLiteral("%3F")).replace(u'#', QStringLiteral("%23"));
}

// QUrl turns each byte of a noncharacter (U+FFFF, U+FDD0...) into U+FFFD
// when it decodes a user name or password; UTF-8 decoding keeps them.
QString decodedUserPart(const QString& encoded)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(encoded.toUtf8()));
}

// A host that does not read back as itself on its own (an IPv6 address, or
// a bracketed host holding what no host name may hold) goes in brackets.
QString hostForURL(const QString& host)
{
    if (host.isEmpty() || host.startsWith(u'['))
        return host;
    const std::optional<ConnectionURL> plain = ConnectionURL::parse(QStringLiteral("postgres://") + host);
    if (plain && plain->host == host)
        return host;
    return u'[' + host + u']';
}

QString schemeOf(DatabaseType type)
{
    switch (type) {
    case DatabaseType::postgres: return QStringLiteral("postgres");
    case DatabaseType::mysql: return QStringLiteral("mysql");
    case DatabaseType::mariadb: return QStringLiteral("mariadb");
    case DatabaseType::sqlite: return QStringLiteral("sqlite");
    }
    return {};
}

std::optional<DatabaseType> typeOfScheme(const QString& scheme)
{
    const QString lower = scheme.toLower();
    if (lower == QLatin1String("postgres") || lower == QLatin1String("postgresql"))
        return DatabaseType::postgres;
    if (lower == QLatin1String("mysql"))
        return DatabaseType::mysql;
    if (lower == QLatin1String("mariadb"))
        return DatabaseType::mariadb;
    if (lower == QLatin1String("sqlite"))
        return DatabaseType::sqlite;
    return std::nullopt;
}

// QUrl lower-cases host names; the host as written in the text keeps its
// letter case (an SQLite file name, a server name as the user typed it).
QString hostAsWritten(const QString& text, const QUrl& url)
{
    const QString host = url.host(QUrl::FullyDecoded);
    const qsizetype schemeEnd = text.indexOf(QStringLiteral("://"));
    if (host.isEmpty() || schemeEnd < 0)
        return host;
    const qsizetype start = schemeEnd + 3;
    qsizetype end = start;
    while (end < text.size() && !QStringView(u"/?#").contains(text[end]))
        ++end;
    const QString authority = text.sliced(start, end - start);
    const QString written = QUrl::fromPercentEncoding(authority.sliced(authority.lastIndexOf(u'@') + 1).toUtf8());
    // The host comes first, then the port, if any.
    return written.startsWith(host, Qt::CaseInsensitive) ? written.left(host.size()) : host;
}

ConnectionURL serverURL(DatabaseType type, const QString& text, const QUrl& url)
{
    ConnectionURL result;
    result.type = type;
    result.host = hostAsWritten(text, url);
    if (result.host.isEmpty())
        result.host = QStringLiteral("localhost");
    result.port = url.port(defaultPort(type));
    result.username = decodedUserPart(url.userName(QUrl::FullyEncoded));
    result.password = decodedUserPart(url.password(QUrl::FullyEncoded));
    const QString path = url.path(QUrl::FullyDecoded);
    result.database = path.startsWith(u'/') ? path.mid(1) : path;
    return result;
}

ConnectionURL sqliteURL(const QString& text, const QUrl& url)
{
    QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty())
        path = hostAsWritten(text, url);
    if (!path.startsWith(u'/'))
        path.prepend(u'/');
    ConnectionURL result;
    result.type = DatabaseType::sqlite;
    result.filePath = path;
    return result;
}
}  // namespace

std::optional<ConnectionURL> ConnectionURL::parse(const QString& text)
{
    const QUrl url(text);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    const std::optional<DatabaseType> type = typeOfScheme(url.scheme());
    if (!type)
        return std::nullopt;
    if (*type == DatabaseType::sqlite)
        return sqliteURL(text, url);
    return serverURL(*type, text, url);
}

QString ConnectionURL::write(const Connection& connection, const QString& password)
{
    if (connection.type == DatabaseType::sqlite)
        return schemeOf(DatabaseType::sqlite) + QStringLiteral("://") + encodedPath(connection.sqliteFilePath());

    QString url = schemeOf(connection.type) + QStringLiteral("://");
    if (!connection.username.isEmpty()) {
        url += encodedUserPart(connection.username);
        if (!password.isEmpty())
            url += u':' + encodedUserPart(password);
        url += u'@';
    }
    url += hostForURL(connection.host);
    if (connection.port != defaultPort(connection.type))
        url += u':' + QString::number(connection.port);
    if (!connection.database.isEmpty())
        url += u'/' + encodedPath(connection.database);
    return url;
}

}  // namespace vorn
