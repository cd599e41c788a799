#pragma once

#include <QLabel>

namespace vorn {

// The text of a key on a small rounded cap in the control background colour.
class KeyCapLabel : public QLabel {
    Q_OBJECT

public:
    explicit KeyCapLabel(const QString& key, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vorn
