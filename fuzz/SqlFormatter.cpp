// Feeds arbitrary text to the SQL formatter and the editor's syntax scanner.
// Neither may crash; formatting must keep every token (so formatting twice
// changes nothing more), and scanning line by line must colour every
// character as scanning the whole text does.
#include "sql/SQLFormatter.h"
#include "sql/SqlSyntaxScanner.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace vorn;

namespace {

void fail(const char* what)
{
    std::fputs(what, stderr);
    std::fputc('\n', stderr);
    std::abort();
}

// The first byte picks how the rest becomes text: UTF-8, or raw UTF-16 code
// units (which reach lone surrogates and every BMP character).
QString textFrom(const uint8_t* data, size_t size)
{
    if (size == 0)
        return {};
    if (data[0] % 2 == 0)
        return QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QString text;
    for (size_t i = 1; i + 1 < size; i += 2)
        text.append(QChar(char16_t(data[i] | (data[i + 1] << 8))));
    return text;
}

QList<int> colours(const QString& text, const QList<SqlSyntaxScanner::Span>& spans)
{
    QList<int> perCharacter(text.size(), -1);
    for (const SqlSyntaxScanner::Span& span : spans) {
        if (span.start < 0 || span.length <= 0 || span.start + span.length > text.size())
            fail("a span lies outside the text");
        for (qsizetype i = span.start; i < span.start + span.length; ++i)
            perCharacter[i] = text[i] == u'\n' ? -1 : int(span.kind);
    }
    return perCharacter;
}

void checkFormatter(const QString& text)
{
    // The formatter works on the text without its surrounding whitespace
    // (which an unterminated literal at the end would otherwise take in).
    const QString formatted = SQLFormatter::format(text);
    if (SQLFormatter::tokenize(formatted) != SQLFormatter::tokenize(text.trimmed()))
        fail("formatting changed the tokens");
    if (SQLFormatter::format(formatted) != formatted)
        fail("formatting again changed the text");
}

void checkScanner(const QString& text)
{
    QList<SqlSyntaxScanner::Span> whole;
    SqlSyntaxScanner::scan(text, SqlSyntaxScanner::State::code, whole);
    QList<SqlSyntaxScanner::Span> byLine;
    SqlSyntaxScanner::State state = SqlSyntaxScanner::State::code;
    qsizetype offset = 0;
    for (const QString& line : text.split(u'\n')) {
        QList<SqlSyntaxScanner::Span> spans;
        state = SqlSyntaxScanner::scan(line, state, spans);
        for (const SqlSyntaxScanner::Span& span : spans)
            byLine.append({span.start + offset, span.length, span.kind});
        offset += line.size() + 1;
    }
    if (colours(text, byLine) != colours(text, whole))
        fail("line by line colours differ from the whole text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = textFrom(data, size);
    checkFormatter(text);
    checkScanner(text);
    return 0;
}
