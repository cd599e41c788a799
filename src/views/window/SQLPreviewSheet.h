#pragma once

#include "views/query/SQLTextView.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace vorn {

class AppSettings;
class BarButton;
class DatabaseDriver;
class EditBuffer;
class SQLCodeEditor;
struct EditStatements;

// The window-modal sheet that shows the SQL of the window's pending edits in
// the driver's dialect, as the executor makes it: one text per edit, each
// followed by ";", structure changes first, with their number. It follows
// the buffer while open, changes and sends nothing, copies its text, and
// closes with Close or Escape through onDismiss.
class SQLPreviewSheet : public QDialog {
    Q_OBJECT

public:
    SQLPreviewSheet(EditBuffer& editBuffer, std::shared_ptr<DatabaseDriver> driver, std::function<void()> onDismiss,
                    AppSettings& settings, bool darkAppearance, QWidget* parent);

    // The texts of the pending edits, each followed by ";", one per line;
    // empty without a driver.
    QString sqlText() const;
    // "1 statement", "3 statements": the number of texts, not of statements.
    QString statementCountText() const;

    static QString sqlText(const QList<EditStatements>& texts);
    static QString statementCountText(qsizetype count);

    SQLTextView& editor() const;
    QLabel& countLabel() const { return *m_count; }
    QPushButton& copyButton() const { return *m_copy; }
    BarButton& closeButton() const { return *m_close; }

    void reject() override;

private:
    // The texts for the current edits; the error of an edit the database
    // cannot carry out, if any.
    QList<EditStatements> texts(QString* error) const;
    QWidget* buildHeader();
    QWidget* buildContent(bool darkAppearance);
    QWidget* buildFooter();
    void refresh();
    void copyToClipboard() const;

    EditBuffer& m_editBuffer;
    std::shared_ptr<DatabaseDriver> m_driver;
    std::function<void()> m_onDismiss;
    AppSettings& m_settings;
    QLabel* m_count = nullptr;
    SQLCodeEditor* m_editor = nullptr;
    QPushButton* m_copy = nullptr;
    BarButton* m_close = nullptr;
};

}  // namespace vorn
