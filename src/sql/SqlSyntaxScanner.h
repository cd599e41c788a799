#pragma once

#include <QList>
#include <QStringView>
#include <optional>

namespace vorn {

// The SQL editor's colouring rules: finds comments, string literals,
// numbers, keywords, function names and operator characters in a text. It
// scans one line at a time: what a line leaves open (a block comment or a
// string) is carried into the next, so line by line gives the same tokens
// as the whole text at once.
class SqlSyntaxScanner {
public:
    enum class Kind { keyword,
                      function,
                      string,
                      number,
                      comment,
                      operatorCharacter };
    enum class State { code,
                       blockComment,
                       string };

    struct Span {
        qsizetype start;
        qsizetype length;
        Kind kind;

        bool operator==(const Span&) const = default;
    };

    // Appends the spans of `text`, which begins in `state`, to `spans` and
    // returns the state at its end.
    static State scan(QStringView text, State state, QList<Span>& spans);

private:
    // The position after the closing mark, or -1 when the text has none.
    static qsizetype blockCommentClose(QStringView text, qsizetype searchFrom);
    static qsizetype stringClose(QStringView text, qsizetype searchFrom);
    static qsizetype lineCommentEnd(QStringView text, qsizetype start);
    static qsizetype numberEnd(QStringView text, qsizetype start);
    static qsizetype wordEnd(QStringView text, qsizetype start);
    static std::optional<Kind> wordKind(QStringView word);
};

}  // namespace vorn
