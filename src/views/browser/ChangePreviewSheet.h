#pragma once

#include "views/grid/DataGridEditState.h"
#include "database/QueryResult.h"
#include "database/StatementBuilder.h"
#include "models/CellEdit.h"

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <optional>

class QLabel;
class QTextEdit;
class QVBoxLayout;

namespace vorn {

class AppSettings;
class CloseCircleButton;
class DatabaseSession;
class RoundedTextBox;

// The window-modal "SQL Preview" sheet of a table tab: the INSERT, DELETE
// and UPDATE statements that the tab's local edits amount to, made by the
// session's driver in its dialect and current schema, with a simple
// colouring. It keeps copies of the edits and the page it was given and
// changes nothing. Show it with open(); the close button and Escape close it
// with cancelled(), once.
class ChangePreviewSheet : public QDialog {
    Q_OBJECT

public:
    // A run of text drawn in one colour; text outside every range keeps the
    // default colour.
    struct ColouredRange {
        qsizetype start = 0;
        qsizetype length = 0;
        QColor colour;

        bool operator==(const ColouredRange& other) const = default;
    };

    ChangePreviewSheet(const DatabaseSession& session, QString tableName, QHash<CellEdit, QString> editBuffer,
                       QSet<int> deletedRows, QMap<int, DataGridEditState::NewRow> newRows, QueryResult queryResult,
                       AppSettings& settings, QWidget* parent = nullptr);

    // Inserts by ascending row, then deletes, then updates, each ending in
    // ";". Rows are found by the primary-key columns of the page, or by all
    // its columns when it has none. Within a row the changed columns come
    // in column order. Empty without a driver.
    QStringList sqlStatements() const;
    // Edited cells of loaded rows, plus deleted rows, plus inserted rows.
    int changeCount() const;
    // "1 change", "0 changes", "3 changes".
    QString changeCountText() const;
    static QString changeCountText(int count);
    // The statements, trimmed, with a blank line between two.
    QString displayText() const;
    // Keywords, then '…' strings, then "…" identifiers, each later kind
    // winning where they overlap; the ranges come in text order and never
    // overlap.
    static QList<ColouredRange> highlightedSQL(const QString& sql);

    QLabel* countLabel() const { return m_count; }
    QTextEdit* statementView() const;
    CloseCircleButton* closeButton() const { return m_close; }

    void reject() override;

Q_SIGNALS:
    void cancelled();

protected:
    void showEvent(QShowEvent* event) override;

private:
    using NewRow = DataGridEditState::NewRow;
    // Row → (column → new text) of the edited cells of rows that are not
    // inserted ones.
    using RowChanges = QMap<int, QMap<int, QString>>;

    QWidget* buildHeader();
    void buildStatementBox(QVBoxLayout* layout);
    void applyCountFont();
    void showStatements();

    QList<int> keyColumns() const;
    RowChanges changesByRow() const;
    bool isLoadedRow(int row) const;
    QList<WhereCondition> rowConditions(int row, const QList<int>& keyColumns) const;
    std::optional<QString> insertStatement(int row, const NewRow& values) const;
    std::optional<QString> updateStatement(int row, const QMap<int, QString>& changes,
                                           const QList<int>& keyColumns) const;

    const DatabaseSession& m_session;
    QString m_tableName;
    QHash<CellEdit, QString> m_editBuffer;
    QSet<int> m_deletedRows;
    QMap<int, NewRow> m_newRows;
    QueryResult m_queryResult;
    AppSettings& m_settings;

    QLabel* m_count = nullptr;
    CloseCircleButton* m_close = nullptr;
    RoundedTextBox* m_statements = nullptr;
    bool m_cancelled = false;
};

}  // namespace vorn
