// Feeds arbitrary text to the statement splitter and the row-limit
// functions. Nothing may crash, every statement must lie inside the text
// between whole characters, in order and without overlapping, the caret
// must find one of those statements, and a limit may only be appended.
#include "sql/DefaultRowLimit.h"
#include "utilities/GraphemeClusters.h"
#include "sql/SqlStatementSplitter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace vorn;

namespace {

// Aborts by itself rather than through assert, so a broken rule still ends the run in a build
// where NDEBUG removes asserts.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The remainder picks the dialect and 0 means none, so the splitter also runs without one. A first
// byte of 0x82 is 130, and 130 % 4 = 2 gives MySQL; its high bit separately makes the text UTF-16.
std::optional<SqlDialect> dialectFrom(uint8_t byte)
{
    switch (byte % 4) {
    case 1: return SqlDialect::postgres;
    case 2: return SqlDialect::mysql;
    case 3: return SqlDialect::sqlite;
    default: return std::nullopt;
    }
}

// UTF-8, or raw UTF-16 (lone surrogates included).
QString textFrom(const uint8_t* data, size_t size, bool utf16)
{
    if (!utf16)
        return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // An odd last byte is dropped: 5 bytes give 2 code units, and 4 bytes are copied. The copy
    // goes through memcpy because the data starts one byte into the input and need not be aligned
    // for 16-bit reads.
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, size / 2 * 2);
    return text;
}

bool isCharacterBoundary(const QString& text, qsizetype position)
{
    return GraphemeClusters::isBoundary(text, position);
}

// Looks at the first and last whole character rather than single code units; for a one-character
// text both are the same range. The text must not be empty, which checkStatements has established
// before it calls this.
bool startsOrEndsWithBlank(const QString& text)
{
    const qsizetype firstEnd = GraphemeClusters::nextBoundary(text, 0);
    const qsizetype lastStart = GraphemeClusters::previousBoundary(text, text.size());
    return GraphemeClusters::isWhiteSpace(text, 0, firstEnd) || GraphemeClusters::isWhiteSpace(text, lastStart, text.size());
}

void checkStatements(const QString& script, const QList<SqlStatement>& statements)
{
    // Starting at 0 also rules out a negative start for the first statement.
    qsizetype previousSpanEnd = 0;
    for (const SqlStatement& statement : statements) {
        // A statement may begin right where the previous span ended, but it must hold at least one
        // code unit.
        require(previousSpanEnd <= statement.start && statement.start < statement.end);
        // The text ends at end while the span may run on to spanEnd. It is spanEnd that the next
        // statement is measured against.
        require(statement.end <= statement.spanEnd && statement.spanEnd <= script.size());
        require(statement.text == script.mid(statement.start, statement.end - statement.start));
        require(!startsOrEndsWithBlank(statement.text));
        require(isCharacterBoundary(script, statement.start) && isCharacterBoundary(script, statement.end));
        require(isCharacterBoundary(script, statement.spanEnd));
        previousSpanEnd = statement.spanEnd;
    }
}

void checkCaret(const QString& script, const QList<SqlStatement>& statements, qsizetype caret,
                std::optional<SqlDialect> dialect)
{
    const std::optional<SqlStatement> found = SqlStatementSplitter::findQueryAtCursor(script, caret, dialect);
    if (!found)
        return;
    // Comes before the next check because it also proves the list is not empty, which last()
    // needs.
    require(statements.contains(*found));
    // Both ends of the span count as inside it. A caret outside the found span is accepted for the
    // last statement alone.
    require((found->start <= caret && caret <= found->spanEnd) || found == statements.last());
}

void checkLimit(const QString& statement, std::optional<SqlDialect> dialect)
{
    for (QueryLimit limit : allQueryLimits()) {
        const QString sent = DefaultRowLimit::applyDefaultLimit(statement, limit, dialect);
        if (sent == statement)
            continue;
        require(rowCount(limit).has_value() && DefaultRowLimit::queryCanHaveLimit(statement));
        require(!DefaultRowLimit::queryHasTopLevelLimit(statement));
        const QString suffix = QStringLiteral(" LIMIT ") + QString::number(*rowCount(limit));
        require(sent.endsWith(suffix) || sent.endsWith(suffix + u';'));
        // Leaves no room for an added semicolon: "SELECT 1;" has 9 units and " LIMIT 100" has 10,
        // so the result may have 19, which "SELECT 1 LIMIT 100;" just fills.
        require(sent.size() <= statement.size() + suffix.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::optional<SqlDialect> dialect = dialectFrom(data[0]);
    const QString script = textFrom(data + 1, size - 1, data[0] & 0x80);

    const QList<SqlStatement> statements = SqlStatementSplitter::splitQueries(script, dialect);
    checkStatements(script, statements);
    // The fractions can land in the middle of a character or a surrogate pair, and in an empty
    // script all four carets are 0.
    for (qsizetype caret : {qsizetype(0), script.size() / 3, script.size() / 2, script.size()})
        checkCaret(script, statements, caret, dialect);
    if (!statements.isEmpty()) {
        for (qsizetype caret : {statements.first().spanEnd, statements.last().start, statements.last().spanEnd})
            checkCaret(script, statements, caret, dialect);
    }
    // At most 16 statements are tried, so a script of many tiny statements does not make a single
    // input slow.
    for (qsizetype i = 0; i < std::min<qsizetype>(statements.size(), 16); ++i)
        checkLimit(statements[i].text, dialect);
    // The whole script may hold several statements, surrounding blanks or nothing at all, input
    // that the split statements above do not give.
    checkLimit(script, dialect);
    return 0;
}
