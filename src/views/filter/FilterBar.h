#pragma once

#include "views/filter/SuggestionsDropdownView.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QToolButton;

namespace vorn {

class HighlightedFilterTextField;

// The WHERE strip above a table's grid. The user types a raw SQL condition;
// the bar offers completions for the last word from the page's column names
// and the driver's WHERE keywords, and asks its owner to apply or clear the
// condition. It never parses or checks the condition.
//
// While the tab has unsaved edits, applying and clearing are not carried out
// (the clear button is disabled): reloading the page would move the pending
// edits onto other rows. The text can still be edited.
class FilterBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int maximumShownSuggestions = 8;

    explicit FilterBar(QWidget* parent = nullptr);
    ~FilterBar() override;

    QString filterExpression() const;
    // A change from outside runs the same rules as typing.
    void setFilterExpression(const QString& text);
    void setColumnNames(const QStringList& names);
    void setWhereKeywords(const QStringList& keywords);
    const QStringList& whereKeywords() const { return m_whereKeywords; }
    void setEditsPending(bool pending);
    bool editsPending() const { return m_editsPending; }

    HighlightedFilterTextField* field() const { return m_field; }
    // The rows the suggestion list shows; empty while it is closed.
    QStringList shownSuggestions() const;
    int selectedSuggestionIndex() const { return m_selectedIndex; }
    SuggestionsDropdownView* suggestionsDropdown() const { return m_dropdown; }
    QToolButton* clearButton() const { return m_clearButton; }

signals:
    void filterExpressionChanged(const QString& text);
    void applyRequested(const QString& whereClause);
    void clearRequested();
    // Escape on a closed list: the owner hides the bar.
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    QStringList currentSuggestions() const;
    void changeText(const QString& text);
    void onTextChanged(const QString& oldText, const QString& newText);
    void complete(const QString& suggestion, bool addSpace);
    void handleSubmit();
    bool handleTab();
    void handleEscape();
    void handleDown();
    void handleUp();
    void clearFilter();
    void requestClear();
    void refresh();
    void placeDropdown();

    HighlightedFilterTextField* m_field = nullptr;
    QWidget* m_inputBox = nullptr;
    QToolButton* m_clearButton = nullptr;
    QPointer<SuggestionsDropdownView> m_dropdown;
    QStringList m_columnNames;
    QStringList m_whereKeywords;
    QString m_text;
    bool m_showSuggestions = false;
    int m_selectedIndex = 0;
    bool m_editsPending = false;
};

}  // namespace vorn
