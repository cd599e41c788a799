#pragma once

#include <QList>
#include <QRectF>
#include <QWidget>

namespace vorn {

class SQLTextView;

// The 40-pixel strip on the editor's left that numbers its lines. Only the
// lines in view are laid out: the editor hands over its visible blocks, so
// a paint never walks the whole text. The caret's line is numbered in the
// text colour over a faint band, the others in a dimmed colour, and a thin
// line separates the strip from the text.
class LineNumberRulerView : public QWidget {
    Q_OBJECT

public:
    static constexpr int thickness = 40;

    explicit LineNumberRulerView(SQLTextView& textView);

    // One number as drawn: its line's rectangle in the ruler, and whether it
    // is the caret's line (drawn strong, with the band when there is text).
    struct Label {
        int number = 0;
        QRectF line;
        bool active = false;
    };
    QList<Label> visibleLabels() const;
    // The 1-based line of the caret.
    int currentLineNumber() const;
    // Whether the caret's line has its band (never on an empty text).
    bool showsBand() const;

    QFont numberFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SQLTextView& m_textView;
};

}  // namespace vorn
