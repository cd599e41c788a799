#pragma once

#include "models/ConnectionLabel.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QLineEdit;

namespace vorn {

// Chooses a connection's label: none, one of the fixed labels (each shown in
// its colour), or a text of the user's own ("Custom…" opens a field for it).
class ConnectionLabelPicker : public QWidget {
    Q_OBJECT

public:
    explicit ConnectionLabelPicker(QWidget* parent = nullptr);

    void setSelection(std::optional<ConnectionLabel> label, const std::optional<QString>& customLabel);
    std::optional<ConnectionLabel> label() const;
    // The custom text, trimmed; nothing unless "Custom…" is chosen and the
    // text is not blank.
    std::optional<QString> customLabel() const;

    QComboBox& choices() const { return *m_choices; }
    QLineEdit& customField() const { return *m_custom; }

Q_SIGNALS:
    void changed();

private:
    int customIndex() const;
    void showCustomField();

    QComboBox* m_choices;
    QLineEdit* m_custom;
};

}  // namespace vorn
