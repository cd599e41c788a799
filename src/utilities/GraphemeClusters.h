#pragma once

#include <QStringView>
#include <utility>

namespace vorn {

// User-perceived characters (extended grapheme clusters) of a UTF-16 text.
// Positions are UTF-16 offsets; a boundary is a position between two
// characters (0 and the text's size are always boundaries). Every position
// this program asks about lies next to an ASCII or white-space character,
// where the cluster rules only look at the immediate neighbours, so the
// answer is read from a few code units around it.
class GraphemeClusters {
public:
    static bool isBoundary(QStringView text, qsizetype position);
    static qsizetype nextBoundary(QStringView text, qsizetype position);
    static qsizetype previousBoundary(QStringView text, qsizetype position);

    // Whether the character at [start, end) is made of white space only.
    static bool isWhiteSpace(QStringView text, qsizetype start, qsizetype end);

    // [start, end) without its leading and trailing white-space characters.
    static std::pair<qsizetype, qsizetype> trimmed(QStringView text, qsizetype start, qsizetype end);
};

}  // namespace vorn
