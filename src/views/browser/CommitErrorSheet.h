#pragma once

#include <QDialog>
#include <optional>

class QPushButton;
class QTextEdit;
class QVBoxLayout;

namespace vorn {

class AppSettings;
class RoundedTextBox;

// The window-modal sheet a table tab opens when its commit fails: the
// database's message and, when there is one, the SQL that failed, both
// selectable and shown exactly as given, and one "OK" button. Show it with
// open(). "OK", Return and Escape all close it with dismissed(), once, so
// the tab clears its error whichever way the sheet went away.
class CommitErrorSheet : public QDialog {
    Q_OBJECT

public:
    CommitErrorSheet(QString error, std::optional<QString> sql, AppSettings& settings, QWidget* parent = nullptr);

    // The message to show for a commit error: the error itself, or
    // "An unknown error occurred" when there is none.
    static QString errorText(const std::optional<QString>& commitError);
    // Whether the SQL gets its own section: present and not blank.
    static bool showsQuery(const std::optional<QString>& sql);

    QTextEdit* errorTextView() const;
    // Null when the sheet has no query section.
    QTextEdit* queryTextView() const;
    RoundedTextBox* errorBox() const { return m_errorBox; }
    RoundedTextBox* queryBox() const { return m_queryBox; }
    QPushButton* okButton() const { return m_ok; }

    void reject() override;

Q_SIGNALS:
    void dismissed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    static constexpr int sheetWidth = 500;
    static constexpr int sheetPadding = 20;

    void addHeader(QVBoxLayout* layout);
    RoundedTextBox* addSection(QVBoxLayout* layout, const QString& label, const QString& text, int minimumHeight,
                               int maximumHeight);
    void addButtonRow(QVBoxLayout* layout, AppSettings& settings);
    void dismiss();

    RoundedTextBox* m_errorBox = nullptr;
    RoundedTextBox* m_queryBox = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_dismissed = false;
};

}  // namespace vorn
