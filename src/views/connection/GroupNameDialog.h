#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vorn {

// Asks for a group's name; OK stays disabled while the name is blank.
class GroupNameDialog : public QDialog {
    Q_OBJECT

public:
    GroupNameDialog(const QString& title, const QString& name, QWidget* parent = nullptr);

    // The name typed, without blanks around it.
    QString name() const;
    QLineEdit& nameField() const { return *m_field; }
    QPushButton& okButton() const { return *m_ok; }

private:
    QLineEdit* m_field;
    QPushButton* m_ok;
};

}  // namespace vorn
