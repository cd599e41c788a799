#pragma once

#include "models/ConnectionURL.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vorn {

// Reads a connection URL; a text that is none is answered at the field and
// goes no further.
class ImportURLView : public QWidget {
    Q_OBJECT

public:
    explicit ImportURLView(QWidget* parent = nullptr);

    QLineEdit& urlField() const { return *m_url; }
    QLabel& message() const { return *m_message; }
    QPushButton& importButton() const { return *m_import; }

Q_SIGNALS:
    void imported(const vorn::ConnectionURL& url);
    void cancelled();

private:
    void import();

    QLineEdit* m_url;
    QLabel* m_message;
    QPushButton* m_import;
};

}  // namespace vorn
