#pragma once

#include "views/query/AutocompleteSuggestion.h"
#include "views/query/SQLAutocompleteView.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <functional>

class QWidget;

namespace vorn {

class AppSettings;

// Places the completion list over the editor's window, as a child of that
// window that never takes the focus, so the keys keep going to the editor.
// The list opens 2 pixels under the completed word, at its left edge, or
// above the word when there is no room below it, and always stays inside
// the window: a list cut off at the window's edge would let Return accept a
// row the user cannot see.
class AutocompleteWindowController {
public:
    explicit AutocompleteWindowController(AppSettings& settings);
    ~AutocompleteWindowController();
    AutocompleteWindowController(const AutocompleteWindowController&) = delete;
    AutocompleteWindowController& operator=(const AutocompleteWindowController&) = delete;

    static constexpr int gap = 2;

    // Opens the list anew for a word's rectangle in view's coordinates. The
    // handler is called with a clicked suggestion; the list then closes.
    void show(const QList<AutocompleteSuggestion>& suggestions, const QRect& wordRect, QWidget* view,
              int selectedIndex, std::function<void(const AutocompleteSuggestion&)> onSelect);
    void updateSelection(int selectedIndex);
    void dismiss();

    // The open list, or none.
    SQLAutocompleteView* popup() const { return m_popup; }

private:
    static QPoint placement(const QRect& wordRect, QWidget* view, QWidget* window, QSize size);

    AppSettings& m_settings;
    QPointer<SQLAutocompleteView> m_popup;
};

}  // namespace vorn
