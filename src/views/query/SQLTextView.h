#pragma once

#include "views/query/AutocompleteDataSource.h"
#include "views/query/AutocompleteSuggestion.h"
#include "views/query/AutocompleteWindowController.h"
#include "views/query/SQLAutocompleteView.h"
#include "views/query/SQLEditorTheme.h"

#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <optional>

namespace vorn {

class AppSettings;
class LineNumberRulerView;
class SQLSyntaxHighlighter;

// The SQL editor's text surface: plain text coloured by the SQL highlighter,
// numbered by the ruler in its left margin, Tab as four blanks, and
// completion of the word before the caret from a data source. While the
// completion list is open, Return, Enter and Tab accept the selected row, Up
// and Down move through it (wrapping) and Escape closes it; so does a caret
// move that changes no text, a blank, losing the focus, a click elsewhere,
// hiding the editor and scrolling the word out of view. Words that start with a digit are never completed.
class SQLTextView : public QPlainTextEdit {
    Q_OBJECT

public:
    SQLTextView(AppSettings& settings, QWidget* parent = nullptr);
    ~SQLTextView() override;

    static constexpr int horizontalInset = 4;
    static constexpr int topInset = 12;

    // Colours the text view and its caret and makes a new highlighter.
    void updateTheme(const SQLEditorTheme& theme);
    const SQLEditorTheme& theme() const { return m_theme; }
    // The font of the whole text; a new highlighter follows it.
    void setEditorFont(const QFont& font);
    SQLSyntaxHighlighter* highlighter() const { return m_highlighter; }

    // The caller's text: no change signal, no completion, a fresh undo
    // history, the caret kept where it was or at the new end.
    void setCallerText(const QString& text);
    // Replaces the whole text as one undo step, keeping the caret in range.
    void replaceWholeText(const QString& text);

    void setAutocompleteDataSource(AutocompleteDataSource* dataSource);
    AutocompleteDataSource* autocompleteDataSource() const { return m_dataSource; }

    LineNumberRulerView& ruler() const { return *m_ruler; }
    // The blocks in view, first to last, with the top of their first line in
    // the viewport's coordinates.
    struct VisibleLine {
        int blockNumber = 0;
        qreal top = 0;
    };
    QList<VisibleLine> visibleLines() const;

    // The word before the caret: letters, marks, digits and "_", not starting
    // with a digit and not reaching back over a character outside the Basic
    // Multilingual Plane. start is where it begins, in the same units as
    // caret.
    struct Word {
        QString text;
        qsizetype start = 0;
    };
    static std::optional<Word> currentWord(QStringView text, qsizetype caret);
    // The same, in document positions.
    std::optional<Word> getCurrentWord() const;

    bool isAutocompleteVisible() const { return m_autocompleteVisible; }
    const QList<AutocompleteSuggestion>& currentSuggestions() const { return m_suggestions; }
    int selectedSuggestionIndex() const { return m_selectedIndex; }
    SQLAutocompleteView* autocompletePopup() const { return m_controller.popup(); }
    void moveAutocompleteSelection(int offset);
    // Replaces the current word by the suggestion and a blank, as one undo
    // step; nothing without a current word.
    void selectSuggestion(const AutocompleteSuggestion& suggestion);
    void closeAutocomplete();

signals:
    // After every change of the text other than the caller's setCallerText.
    void textEdited();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onTextChanged();
    void onCursorMoved();
    void triggerAutocomplete();
    void showAutocomplete();
    // The list follows its word when the text scrolls, and closes when the
    // word leaves the view.
    void followScrolledWord();
    QRect wordRect(const Word& word) const;
    bool takesCompletionKey(const QKeyEvent& event) const;
    bool acceptSelectedSuggestion();
    void replaceHighlighter();

    SQLEditorTheme m_theme = SQLEditorTheme::dark();
    SQLSyntaxHighlighter* m_highlighter = nullptr;
    LineNumberRulerView* m_ruler = nullptr;
    QPointer<AutocompleteDataSource> m_dataSource;
    AutocompleteWindowController m_controller;
    QList<AutocompleteSuggestion> m_suggestions;
    int m_selectedIndex = 0;
    bool m_autocompleteVisible = false;
    // Where the caret was, and the text's revision, when the list opened: a
    // later caret move without a text change closes it.
    int m_popupCaret = 0;
    int m_popupRevision = 0;
    bool m_callerChange = false;
    bool m_completionHeld = false;
};

}  // namespace vorn
