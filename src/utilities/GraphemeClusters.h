#pragma once

#include <QStringView>
#include <utility>

namespace vorn {

// User-perceived characters (extended grapheme clusters) of a UTF-16 text.
// Positions are UTF-16 offsets; a boundary is a position between two
// characters (0 and the text's size are always boundaries).
//
// The answer comes from the two code points around the position: CR LF
// stays together, controls and line breaks stand alone, combining and
// spacing marks, ZWJ and emoji modifiers join the character before, and
// prepended marks join the one after. The rules that need more context
// (emoji ZWJ sequences, flag pairs, Hangul syllables) never apply next to
// an ASCII or white-space character, which is where this program asks.
// Unlike QTextBoundaryFinder, no script-specific tailoring applies, so the
// answer never depends on text further away.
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
