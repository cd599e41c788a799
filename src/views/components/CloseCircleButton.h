#pragma once

#include <QAbstractButton>

namespace vorn {

// A small round close button: a filled circle in the secondary text colour
// with a cross cut out of it.
class CloseCircleButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit CloseCircleButton(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {diameter, diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int diameter = 18;
};

}  // namespace vorn
