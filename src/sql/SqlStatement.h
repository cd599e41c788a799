#pragma once

#include <QString>

namespace vorn {

// One statement cut from a script: its trimmed text and where it lies, in
// UTF-16 offsets into the script (as QTextCursor counts them).
struct SqlStatement {
    QString text;
    qsizetype start = 0;  // where text begins
    qsizetype end = 0;  // just after text
    qsizetype spanEnd = 0;  // just after the ";" that ends it, else the script's end

    bool operator==(const SqlStatement&) const = default;
};

}  // namespace vorn
