#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace vorn {

// What a view shows in place of its content after a failed load: a title
// ("Error loading data" unless given), the error's text and a "Retry" button.
class LoadErrorPanel : public QWidget {
    Q_OBJECT

public:
    explicit LoadErrorPanel(QWidget* parent = nullptr);
    LoadErrorPanel(const QString& title, QWidget* parent);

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
