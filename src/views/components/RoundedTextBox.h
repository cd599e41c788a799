#pragma once

#include <QWidget>

class QTextEdit;

namespace vorn {

// Read-only, selectable text in the monospaced 13-pixel font on the
// text-background colour in a rounded box, scrolling vertically: the message
// and SQL boxes of the table tab's sheets. The text is shown as given, never
// read as markup, and wraps at the box's width.
class RoundedTextBox : public QWidget {
    Q_OBJECT

public:
    // padding lies between the box's edge and the scrolling text.
    RoundedTextBox(int cornerRadius, int padding, QWidget* parent = nullptr);

    QTextEdit* textView() const { return m_text; }
    void setPlainText(const QString& text);
    // Makes the scrolling part as high as the text needs when the box is
    // boxWidth wide, kept between minimum and maximum; past maximum it scrolls.
    void fitHeight(int boxWidth, int minimum, int maximum);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int textHeight(int textWidth) const;

    int m_cornerRadius;
    int m_padding;
    QTextEdit* m_text;
};

}  // namespace vorn
