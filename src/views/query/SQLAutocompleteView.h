#pragma once

#include "views/query/AutocompleteSuggestion.h"

#include <QFont>
#include <QList>
#include <QWidget>
#include <functional>

namespace vorn {

class AppSettings;

// The completion list: one 28-pixel row per suggestion, 250 pixels wide, in
// a rounded, outlined panel. A row shows its type's symbol in the type's
// colour, the suggestion and the type's tag; the selected row is drawn on
// the accent colour. A click on a row calls onSelect with its suggestion.
// It never takes the keyboard focus: the editor keeps the keys.
class SQLAutocompleteView : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 250;
    static constexpr int rowHeight = 28;
    static constexpr int maximumRows = 10;

    SQLAutocompleteView(QList<AutocompleteSuggestion> suggestions, int selectedIndex,
                        std::function<void(const AutocompleteSuggestion&)> onSelect, AppSettings& settings,
                        QWidget* parent);

    const QList<AutocompleteSuggestion>& suggestions() const { return m_suggestions; }
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    // Shows another list, from the given row, in a panel of its size.
    void setSuggestions(QList<AutocompleteSuggestion> suggestions, int selectedIndex);

    // The row rectangle of a suggestion, in this view's coordinates.
    QRect rowRect(int row) const;

    static QString tag(SuggestionType type);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void fitToRows();
    void paintRow(QPainter& painter, int row) const;

    QList<AutocompleteSuggestion> m_suggestions;
    int m_selectedIndex;
    std::function<void(const AutocompleteSuggestion&)> m_onSelect;
    AppSettings& m_settings;
    QFont m_textFont;
};

}  // namespace vorn
