/*
 * Turns names and values into pieces of SQL text for one dialect. Names pass through identifier(),
 * which the list and table forms reuse; strings, JSON and PostgreSQL bytes pass through
 * textLiteral(). Callers join the results straight into statements, so the quoting must be
 * complete here.
 */
#include "EditSqlText.h"

#include "database/DatabaseError.h"

namespace vorn {

QString EditSqlText::identifier(const QString& name) const
{
    const QChar quote = m_dialect == SqlDialect::mysql ? QLatin1Char('`') : QLatin1Char('"');
    QString escaped = name;
    // Doubling keeps a quote in the name from closing it: a"b becomes "a""b" where double quotes
    // are used.
    escaped.replace(quote, QString(2, quote));
    return quote + escaped + quote;
}

QString EditSqlText::identifiers(const QStringList& names) const
{
    QStringList quoted;
    for (const QString& name : names)
        quoted.append(identifier(name));
    return quoted.join(QStringLiteral(", "));
}

QString EditSqlText::tableReference(const std::optional<QString>& table, const std::optional<QString>& schema) const
{
    const QString name = identifier(table.value_or(QString()));
    return schema ? identifier(*schema) + QLatin1Char('.') + name : name;
}

QString EditSqlText::textLiteral(const QString& text) const
{
    QString escaped = text;
    if (m_backslashes == LiteralBackslashes::escape)
        escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    // Neither replacement adds the character the other looks for, so their order does not matter.
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QString EditSqlText::literal(const EditValue& value) const
{
    switch (value.kind()) {
    case EditValue::Kind::string:
    case EditValue::Kind::json:
        return textLiteral(value.text());
    case EditValue::Kind::integer:
        return QString::number(value.integerValue());
    case EditValue::Kind::decimal:
        // decimal() built this text from digits, a minus and a point alone, so it needs no quotes.
        return value.text();
    case EditValue::Kind::boolean:
        return value.boolValue() ? QStringLiteral("true") : QStringLiteral("false");
    case EditValue::Kind::date:
        // The day is the one in UTC: 23:30 on 1 March at UTC-5 is written as 2 March.
        return QLatin1Char('\'') + value.dateValue().toUTC().date().toString(Qt::ISODate) + QLatin1Char('\'');
    case EditValue::Kind::data: {
        // The bytes 0A FF become X'0aff', or \x0aff inside a text literal on PostgreSQL.
        const QString hex = QString::fromLatin1(value.bytes().toHex());
        // bytea's hex form starts with a backslash, which the literal must keep.
        if (m_dialect == SqlDialect::postgres)
            return textLiteral(QStringLiteral("\\x") + hex);
        return QStringLiteral("X'") + hex + QLatin1Char('\'');
    }
    case EditValue::Kind::array: {
        if (m_dialect != SqlDialect::postgres)
            throw DatabaseError::unsupportedOperation(QStringLiteral("array values exist only on PostgreSQL"));
        QStringList elements;
        // Each element is written by its own kind, so an array within an array nests.
        for (const EditValue& element : value.elements())
            elements.append(literal(element));
        return QStringLiteral("ARRAY[") + elements.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case EditValue::Kind::null:
        return QStringLiteral("NULL");
    case EditValue::Kind::sqlDefault:
        return QStringLiteral("DEFAULT");
    }
    Q_UNREACHABLE();
}

}  // namespace vorn
