/*
 * Keeps at most one completion popup and places it beside the completed word. show() refills the
 * popup while the editor stays in the same window and builds a new one otherwise; a click runs the
 * caller's handler and then dismisses it.
 */
#include "views/query/AutocompleteWindowController.h"

#include "views/query/SQLAutocompleteView.h"

#include <QWidget>
#include <algorithm>

namespace vorn {

AutocompleteWindowController::AutocompleteWindowController(AppSettings& settings)
    : m_settings(settings)
{
}

// The popup belongs to the editor's window and its click handler captures this controller, so it
// must not stay open after it.
AutocompleteWindowController::~AutocompleteWindowController()
{
    dismiss();
}

void AutocompleteWindowController::show(const QList<AutocompleteSuggestion>& suggestions, const QRect& wordRect,
                                        QWidget* view, int selectedIndex,
                                        std::function<void(const AutocompleteSuggestion&)> onSelect)
{
    QWidget* window = view->window();
    if (m_popup && m_popup->parentWidget() == window) {
        // Every keystroke opens the list anew; the panel itself is kept.
        m_popup->setSuggestions(suggestions, selectedIndex);
    } else {
        dismiss();
        auto handler = [this, onSelect = std::move(onSelect)](const AutocompleteSuggestion& suggestion) {
            // The handler closes the list, which holds the suggestion: keep a copy.
            const AutocompleteSuggestion chosen = suggestion;
            onSelect(chosen);
            // Does nothing if the handler has dismissed the list already.
            dismiss();
        };
        m_popup = new SQLAutocompleteView(suggestions, selectedIndex, std::move(handler), m_settings, window);
    }
    // Placed after the list is filled, since the position depends on the popup's size.
    m_popup->move(placement(wordRect, view, window, m_popup->size()));
    if (!m_popup->isVisible()) {
        m_popup->show();
        m_popup->raise();
    }
}

// Works in window coordinates. In a window 600 high, a word at y 560 with height 16 puts a list of
// 120 at 578, which would end at 698, so it moves above the word to 438. If that were negative,
// the list would sit on the window's bottom edge instead.
QPoint AutocompleteWindowController::placement(const QRect& wordRect, QWidget* view, QWidget* window, QSize size)
{
    const QPoint bottomLeft = view->mapTo(window, QPoint(wordRect.left(), wordRect.top() + wordRect.height() + gap));
    const int above = view->mapTo(window, wordRect.topLeft()).y() - gap - size.height();
    int y = bottomLeft.y();
    if (y + size.height() > window->height())
        y = above >= 0 ? above : std::max(0, window->height() - size.height());
    // The inner max keeps the upper bound from dropping below 0, which std::clamp does not allow;
    // a list wider than the window starts at 0.
    const int x = std::clamp(bottomLeft.x(), 0, std::max(0, window->width() - size.width()));
    return {x, y};
}

void AutocompleteWindowController::updateSelection(int selectedIndex)
{
    if (m_popup)
        m_popup->setSelectedIndex(selectedIndex);
}

void AutocompleteWindowController::dismiss()
{
    if (!m_popup)
        return;
    // Later: the list may be closing from its own click handler.
    m_popup->hide();
    m_popup->deleteLater();
    m_popup = nullptr;
}

}  // namespace vorn
