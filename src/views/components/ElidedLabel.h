#pragma once

#include <QLabel>

namespace vorn {

// A one-line plain-text label that, given less room than its text needs,
// shows the text cut at the end with an ellipsis instead of widening its
// parent.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vorn
