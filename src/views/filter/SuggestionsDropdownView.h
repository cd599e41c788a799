#pragma once

#include <QStringList>
#include <QWidget>

namespace vorn {

// The filter bar's completion list: one row per suggestion, the selected row
// tinted with the accent colour, a click choosing a row. It never takes the
// keyboard focus, so typing goes on in the filter field.
class SuggestionsDropdownView : public QWidget {
    Q_OBJECT

public:
    explicit SuggestionsDropdownView(QWidget* parent = nullptr);

    void setSuggestions(const QStringList& suggestions, int selectedIndex);
    const QStringList& suggestions() const { return m_suggestions; }
    int selectedIndex() const { return m_selectedIndex; }
    QRect rowRect(int row) const;

signals:
    void suggestionChosen(const QString& suggestion);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int rowHeight() const;

    QStringList m_suggestions;
    int m_selectedIndex = 0;
};

}  // namespace vorn
