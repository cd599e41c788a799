#pragma once

#include <QAbstractButton>

namespace vorn {

// A small round remove button: a red filled circle with a bar cut out of it.
class MinusCircleButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit MinusCircleButton(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {diameter, diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int diameter = 16;
};

}  // namespace vorn
