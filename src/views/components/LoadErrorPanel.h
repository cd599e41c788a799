#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace vorn {

// What a table tab shows in place of its rows after a failed page load:
// "Error loading data", the error's text and a "Retry" button.
class LoadErrorPanel : public QWidget {
    Q_OBJECT

public:
    explicit LoadErrorPanel(QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;
    QPushButton* retryButton() const { return m_retry; }

Q_SIGNALS:
    void retryClicked();

private:
    QLabel* m_message;
    QPushButton* m_retry;
};

}  // namespace vorn
