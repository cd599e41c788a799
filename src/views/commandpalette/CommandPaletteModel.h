#pragma once

#include "utilities/FuzzySearch.h"

#include <QAbstractListModel>
#include <QStringList>
#include <optional>

namespace vorn {

// The palette's list: the table names ranked against the search text (all
// of them, in their order, while it is empty) and the selected position.
// Every change of the search text replaces the rows and selects the first.
// The selection may lie past the end when the tables shrink; then no row is
// selected and there is nothing to pick.
class CommandPaletteModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { matchedIndicesRole = Qt::UserRole + 1,
                isSelectedRole };

    explicit CommandPaletteModel(QStringList tables, QObject* parent = nullptr);

    const QStringList& tables() const { return m_tables; }
    // Keeps the search text and the selection.
    void setTables(QStringList tables);

    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);

    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    void navigateUp();
    void navigateDown();
    // The selected row's table, none when no row is selected.
    std::optional<QString> selectedTable() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

Q_SIGNALS:
    void searchTextChanged();
    void selectedIndexChanged();

private:
    QString tableAt(int row) const;
    void filter();

    QStringList m_tables;
    // The tables folded for searching, made at the first search.
    std::optional<FuzzySearch::PreparedItems> m_searchableTables;
    QString m_searchText;
    // The ranked matches while the search text is not empty.
    QList<FuzzySearch::Match> m_matches;
    int m_selectedIndex = 0;
};

}  // namespace vorn
