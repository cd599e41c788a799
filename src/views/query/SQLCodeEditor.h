#pragma once

#include "views/query/SQLEditorTheme.h"

#include <QWidget>

namespace vorn {

class AppSettings;
class AutocompleteDataSource;
class SQLTextView;

// The SQL editor as its callers place it: a text owned by the caller, the
// theme, font, completion source, editability and wrapping as setters, and
// textChanged after each of the user's changes (read text() for the text:
// a keystroke in a long script copies nothing nobody asked for). Setting the text the editor already
// holds does nothing, so a caller that stores each change and writes it back
// never disturbs the caret or the undo history.
//
// Focus: the editor takes the keyboard focus once, just after it is first
// shown (read-only ones too). With takesFocusWhenShown, as in a query tab,
// it takes it again each time it is shown anew (its tab chosen); nothing
// else moves the focus, and an editor that is not shown never takes it.
class SQLCodeEditor : public QWidget {
    Q_OBJECT

public:
    explicit SQLCodeEditor(AppSettings& settings, QWidget* parent = nullptr);

    QString text() const;
    // The caller's text: the caret stays where it was, or at the new end when
    // the text is shorter; no textChanged.
    void setText(const QString& text);
    // The whole text replaced as one undo step (a reformat); textChanged follows.
    void replaceText(const QString& text);

    void setTheme(const SQLEditorTheme& theme);
    void setEditorFont(const QFont& font);
    // Completion words; none (the default) means no completion.
    void setAutocompleteDataSource(AutocompleteDataSource* dataSource);
    void setEditable(bool editable);
    void setWrapsText(bool wraps);
    void setTakesFocusWhenShown(bool takesFocus);

    // Gives the editor the focus when it is shown in the active window.
    void takeFocusIfShown();

    SQLTextView& textView() const { return *m_textView; }

    static constexpr int refocusDelayMilliseconds = 50;

signals:
    void textChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void focusIfVisible();

    SQLTextView* m_textView;
    bool m_takesFocusWhenShown = false;
    bool m_shownBefore = false;
};

}  // namespace vorn
