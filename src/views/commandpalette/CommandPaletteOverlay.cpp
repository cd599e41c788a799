/*
 * Paints a translucent black layer over the parent widget and a soft drop shadow under a centred
 * panel. The parent's resize reaches the event filter, which resizes the overlay, and that in turn
 * re-centres the panel in resizeEvent. The shadow is blurred once at construction into an image,
 * so paintEvent only has to place it relative to the panel.
 */
#include "CommandPaletteOverlay.h"

#include "CommandPaletteView.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainter>

namespace vorn {

namespace {
constexpr qreal backdropOpacity = 0.3;
constexpr qreal shadowOpacity = 0.3;
constexpr int shadowBlur = 20;
constexpr int shadowOffset = 10;
}  // namespace

// The panel gets a copy of m_onDismiss, since the parameter has already been moved from; this
// relies on m_onDismiss being declared before m_panel. The parent must not be null.
CommandPaletteOverlay::CommandPaletteOverlay(QStringList tables, std::function<void(const QString&)> onSelectTable,
                                             std::function<void()> onDismiss, AppSettings& settings, QWidget* parent)
    : QWidget(parent)
    , m_onDismiss(std::move(onDismiss))
    , m_panel(new CommandPaletteView(std::move(tables), std::move(onSelectTable), m_onDismiss, settings, this))
    , m_shadow(makeShadow())
{
    setAttribute(Qt::WA_NoSystemBackground);
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    raise();
}

bool CommandPaletteOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void CommandPaletteOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_panel->move((width() - m_panel->width()) / 2, (height() - m_panel->height()) / 2);
}

void CommandPaletteOverlay::mousePressEvent(QMouseEvent* event)
{
    // The panel takes its own clicks; what reaches here fell outside it.
    if (event->button() == Qt::LeftButton && !m_panel->geometry().contains(event->position().toPoint())) {
        event->accept();
        m_onDismiss();
    }
}

// The panel's rounded shape in black, blurred, with room for the blur.
QImage CommandPaletteOverlay::makeShadow() const
{
    const QSize panelSize(CommandPaletteView::panelWidth, CommandPaletteView::panelHeight);
    QPixmap shape(panelSize + QSize(2 * shadowBlur, 2 * shadowBlur));
    shape.fill(Qt::transparent);
    {
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, int(255 * shadowOpacity)));
        painter.drawRoundedRect(QRect(QPoint(shadowBlur, shadowBlur), panelSize), CommandPaletteView::cornerRadius,
                                CommandPaletteView::cornerRadius);
    }
    QGraphicsScene scene;
    auto* item = scene.addPixmap(shape);
    auto* blur = new QGraphicsBlurEffect;
    blur->setBlurRadius(shadowBlur);
    item->setGraphicsEffect(blur);
    QImage shadow(shape.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    QPainter painter(&shadow);
    // The source rectangle is given so that the scene maps one to one onto the 640 by 440 image;
    // the panel's 600 by 400 shape starts at (20, 20) in it.
    scene.render(&painter, QRectF(), QRectF(QPointF(0, 0), shape.size()));
    return shadow;
}

void CommandPaletteOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, int(255 * backdropOpacity)));
    // The image reaches 20 pixels past the shape on each side, so an offset of (-20, -10) puts the
    // shadow 10 pixels straight below the panel's position.
    painter.drawImage(m_panel->pos() + QPoint(-shadowBlur, shadowOffset - shadowBlur), m_shadow);
}

}  // namespace vorn
