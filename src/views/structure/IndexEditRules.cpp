/*
 * Works out what an index cell shows and which alteration, if any, an edited text asks for. It
 * keeps no state: each call is handed what it needs. A pending change is looked up first and the
 * loaded value is the fallback; an edit is then trimmed, checked and compared with that shown text
 * before an alteration is built. Display and comparison must therefore normalise text in the same
 * way.
 */
#include "views/structure/IndexEditRules.h"

#include <algorithm>

namespace vorn {

namespace {

using Field = IndexEditRules::Field;
using Kind = IndexAlteration::Kind;

// Strips spaces and tabs but not line breaks, which QString::trimmed() would also take. Text of
// blanks alone gives an empty string.
QString trimmedBlanks(const QString& text)
{
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<Kind> kindOf(Field field)
{
    switch (field) {
    case Field::name:
        return Kind::rename;
    case Field::algorithm:
        return Kind::setAlgorithm;
    case Field::unique:
        return Kind::setUnique;
    case Field::columns:
        return Kind::setColumns;
    case Field::condition:
        return Kind::setCondition;
    }
    return std::nullopt;
}

// Gives the first alteration of the field's kind, or null. The pointer leads into the caller's
// list and is good only while that list is unchanged.
const IndexAlteration* pendingOf(Field field, const QList<IndexAlteration>& alterations)
{
    const std::optional<Kind> kind = kindOf(field);
    const auto found = std::find_if(alterations.cbegin(), alterations.cend(),
                                    [&](const IndexAlteration& alteration) { return alteration.kind() == kind; });
    return found == alterations.cend() ? nullptr : &*found;
}

// Columns a and b read "a, b" here, the form a typed list is compared with.
QString loadedText(Field field, const IndexInfo& index)
{
    switch (field) {
    case Field::name:
        return index.name;
    case Field::algorithm:
        return index.indexType.toLower();
    case Field::columns:
        return index.columns.join(QStringLiteral(", "));
    case Field::condition:
        return index.condition.value_or(QString());
    case Field::unique:
        break;
    }
    return {};
}

IndexAlteration alterationFor(Field field, const QString& text)
{
    switch (field) {
    case Field::name:
        return IndexAlteration::rename(text);
    case Field::algorithm:
        return IndexAlteration::setAlgorithm(text);
    case Field::columns:
        return IndexAlteration::setColumns(text);
    case Field::condition:
    case Field::unique:
        break;
    }
    // Condition ends up here: an empty text becomes nullopt, which stands for no condition. The
    // unique field is turned away earlier, in alterationForText().
    return IndexAlteration::setCondition(text.isEmpty() ? std::nullopt : std::optional(text));
}

}  // namespace

const QString& IndexEditRules::columnsRefusal()
{
    static const QString text = QStringLiteral("An index needs at least one column, and no column name may be empty.");
    return text;
}

// "a, b,," gives a and b, since empty pieces are skipped. "a, ,b" gives none, since its middle
// piece is a blank and not empty.
std::optional<QStringList> IndexEditRules::columnNames(const QString& typed)
{
    QStringList names;
    for (const QString& piece : typed.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = trimmedBlanks(piece);
        if (name.isEmpty())
            return std::nullopt;
        names.append(name);
    }
    if (names.isEmpty())
        return std::nullopt;
    return names;
}

QString IndexEditRules::shownText(Field field, const IndexInfo& index, const QList<IndexAlteration>& alterations)
{
    const IndexAlteration* pending = pendingOf(field, alterations);
    if (!pending)
        return loadedText(field, index);
    // A pending condition is an optional of its own, and one without a value shows as empty text.
    if (field == Field::condition)
        return pending->condition().value_or(QString());
    return field == Field::algorithm ? pending->text().toLower() : pending->text();
}

bool IndexEditRules::shownUnique(const IndexInfo& index, const QList<IndexAlteration>& alterations)
{
    const IndexAlteration* pending = pendingOf(Field::unique, alterations);
    return pending ? pending->unique() : index.isUnique;
}

bool IndexEditRules::isPending(Field field, const QList<IndexAlteration>& alterations)
{
    return pendingOf(field, alterations) != nullptr;
}

std::optional<IndexAlteration> IndexEditRules::alterationForText(Field field, const QString& text, const IndexInfo& index,
                                                                 const QList<IndexAlteration>& alterations)
{
    if (field == Field::unique)
        return std::nullopt;
    QString typed = trimmedBlanks(text);
    if (field == Field::algorithm)
        typed = typed.toLower();
    // A name or algorithm can't be cleared, while an empty condition goes on and removes the
    // condition.
    if ((field == Field::name || field == Field::algorithm) && typed.isEmpty())
        return std::nullopt;
    if (field == Field::columns && !columnNames(typed))
        return std::nullopt;
    // With BTREE loaded and nothing pending, typing btree stops here. With hash pending, it
    // differs from the shown text but equals the lower-cased loaded one, so the alteration carries
    // BTREE as loaded.
    if (typed == shownText(field, index, alterations))
        return std::nullopt;
    // Back to the loaded value: the alteration carrying it, as loaded, takes the change back.
    if (field == Field::algorithm && typed == loadedText(field, index))
        return IndexAlteration::setAlgorithm(index.indexType);
    return alterationFor(field, typed);
}

std::optional<QString> IndexEditRules::enteredAlgorithm(const QString& text)
{
    const QString algorithm = trimmedBlanks(text).toLower();
    return algorithm.isEmpty() ? std::nullopt : std::optional(algorithm);
}

}  // namespace vorn
