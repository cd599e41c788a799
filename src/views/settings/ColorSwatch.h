#pragma once

#include <QAbstractButton>
#include <QColor>

namespace vorn {

// A round, checkable colour button of the accent-colour bar. Without a
// colour it shows a colour wheel: the choice of a colour of one's own.
class ColorSwatch : public QAbstractButton {
    Q_OBJECT

public:
    explicit ColorSwatch(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

}  // namespace vorn
