#pragma once

#include <QPlainTextEdit>
#include <QStringList>

#include <functional>

namespace vorn {

class FilterHighlighter;

// The one-line input of the WHERE filter bar. It colours the condition as it
// is typed and hands Return, Tab, Escape, Up and Down to its owner instead of
// editing with them; Up and Down never move the caret. A Tab the owner does
// not take is typed as a tab character, and the keypad's Enter key types a
// line break like any plain text editor.
class HighlightedFilterTextField : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit HighlightedFilterTextField(QWidget* parent = nullptr);

    QString text() const;
    // Replaces the text when it differs, recolours it and puts the caret at
    // the end; textEdited() is not emitted.
    void setText(const QString& text);

    void setColumnNames(const QStringList& names);
    void setWhereKeywords(const QStringList& keywords);

    // Answers whether Tab was taken; unset or false types the tab.
    void setTabHandler(std::function<bool()> handler) { m_tabHandler = std::move(handler); }

    // The colours of the four kinds of highlighted text.
    static QColor stringColour();
    static QColor numberColour();
    static QColor columnColour();
    static QColor keywordColour();

signals:
    // The user changed the text (typing, deleting, pasting, undoing).
    void textEdited(const QString& text);
    void submitted();
    void escapePressed();
    void downPressed();
    void upPressed();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static bool isRoutedKey(const QKeyEvent& event);
    void onContentsChanged();

    FilterHighlighter* m_highlighter = nullptr;
    std::function<bool()> m_tabHandler;
    QString m_lastText;
    bool m_settingText = false;
};

}  // namespace vorn
