#pragma once

#include <QFrame>
#include <functional>
#include <optional>

class QLineEdit;

namespace vorn {

class AppSettings;

// The small form for a page size that is not a preset. It hands every
// positive whole number to its owner, which decides whether to take it and
// closes the form; the form never closes itself and shows no message.
class CustomPageSizeSheet : public QFrame {
    Q_OBJECT

public:
    CustomPageSizeSheet(QString input, AppSettings& settings, QWidget* parent = nullptr);

    // Blanks (spaces, tabs) trimmed at both ends, then an optional sign and
    // decimal digits only, within 64 bits; only a number above 0 counts.
    static std::optional<qint64> parsePageSize(const QString& text);

    QLineEdit* inputField() const { return m_input; }
    QString input() const;
    void applyCustomPageSize();

Q_SIGNALS:
    void applied(qint64 pageSize);
    void cancelled();
    void inputChanged(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* m_input;
};

}  // namespace vorn
