#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QTimer>

namespace vorn {

// A frameless button drawn as its label on a filled rounded rectangle, with
// an optional outline and, while busy, a small spinning indicator before the
// text: the buttons of the pending-changes bar and the preview's Close.
class BarButton : public QAbstractButton {
    Q_OBJECT

public:
    struct Colours {
        QColor text;
        QColor fill;
        // No outline when invalid.
        QColor outline;
    };

    BarButton(const QString& text, QWidget* parent = nullptr);

    void setColours(const Colours& colours);
    const Colours& colours() const { return m_colours; }
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int horizontalPadding = 12;
    static constexpr int verticalPadding = 6;
    static constexpr int indicatorSize = 14;
    static constexpr int indicatorSpacing = 4;

    void paintIndicator(QPainter& painter, const QRectF& frame) const;

    Colours m_colours;
    bool m_busy = false;
    int m_indicatorAngle = 0;
    QTimer m_spin;
};

}  // namespace vorn
