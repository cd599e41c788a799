/*
 * Brings both ways a server writes COLUMN_DEFAULT to one form: a version check tells whether the
 * value is SQL, and if so NULL becomes absent, a quoted literal is decoded and other text passes
 * through.
 */
#include "MySQLColumnDefault.h"

namespace vorn {

bool MySQLColumnDefault::writesDefaultsAsSql(bool isMariaDB, unsigned long serverVersion)
{
    // The number is major * 10000 + minor * 100 + patch, so 10.2.7 gives 100207.
    constexpr unsigned long firstQuotingVersion = 100207;
    return isMariaDB && serverVersion >= firstQuotingVersion;
}

std::optional<QString> MySQLColumnDefault::fromCatalogue(const std::optional<QString>& columnDefault, bool writtenAsSql)
{
    if (!columnDefault || !writtenAsSql)
        return columnDefault;
    // A text default of the same word arrives in quotes, so it does not match here.
    if (*columnDefault == QLatin1String("NULL"))
        return std::nullopt;
    const QString& text = *columnDefault;
    // The length test keeps a lone quote from counting as both ends.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
        return unquoteLiteral(text);
    return text;
}

QString MySQLColumnDefault::unquoteLiteral(const QString& literal)
{
    const QStringView body = QStringView(literal).mid(1, literal.size() - 2);
    QString text;
    text.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        // The second quote is skipped, so it''s becomes it's.
        if (c == QLatin1Char('\'') && i + 1 < body.size() && body[i + 1] == QLatin1Char('\'')) {
            text += c;
            ++i;
        } else if (c == QLatin1Char('\\') && i + 1 < body.size()) {
            const QChar escaped = body[++i];
            switch (escaped.unicode()) {
            case '0': text += QChar(0); break;
            case 'b': text += QChar(8); break;
            case 'n': text += QChar(10); break;
            case 'r': text += QChar(13); break;
            case 't': text += QChar(9); break;
            case 'Z': text += QChar(26); break;
            // LIKE wildcards keep their backslash, as in any MySQL literal.
            case '%':
            case '_':
                text += c;
                text += escaped;
                break;
            default: text += escaped; break;
            }
        } else {
            text += c;
        }
    }
    return text;
}

}  // namespace vorn
