#pragma once

#include <QWidget>

namespace vorn {

// A small filled warning triangle with an exclamation mark, drawn in orange.
class WarningIcon : public QWidget {
    Q_OBJECT

public:
    explicit WarningIcon(int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vorn
