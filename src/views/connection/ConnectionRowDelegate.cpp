/*
 * Draws each list row straight from the model's roles. paint() picks the header or the connection
 * painter by isHeaderRole, and sizeHint() picks the height by the same role, so the two agree.
 * Both painters begin with fillRow(), which fills a selected row and hands back colours to match.
 * A connection row is laid out from its edges inwards: the icon at the left, the badge and label
 * capsules from the right, and the name last, elided to the space that remains.
 */
#include "views/connection/ConnectionRowDelegate.h"

#include "views/components/ReadableColor.h"
#include "views/components/SymbolPainter.h"
#include "views/connection/ConnectionListModel.h"

#include <QPainter>
#include <QPainterPath>

namespace vorn {

namespace {
constexpr int inset = 12;
constexpr int gap = 8;

// The colours of a row, its selection filled in.
struct RowColours {
    bool selected;
    QColor background;
    QColor text;
    QColor secondary;
};

// Only a selected row is filled here; otherwise Base is returned unpainted, as the colour that
// callers blend and contrast against. A selected row has no dimmer secondary: it gets the text
// colour.
RowColours fillRow(QPainter* painter, const QStyleOptionViewItem& option)
{
    const QPalette& palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    const QColor background = palette.color(selected ? QPalette::Highlight : QPalette::Base);
    if (selected)
        painter->fillRect(option.rect, background);
    const QColor text = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    return {selected, background, text,
            selected ? text : readableOn(palette.color(QPalette::PlaceholderText), background)};
}

QFont pixelFont(const QFont& base, int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QColor blend(const QColor& over, qreal alpha, const QColor& under)
{
    const auto mix = [&](float a, float b) { return a * float(alpha) + b * float(1 - alpha); };
    return QColor::fromRgbF(mix(over.redF(), under.redF()), mix(over.greenF(), under.greenF()),
                            mix(over.blueF(), under.blueF()));
}

// A capsule with the text in it, right-aligned at the right edge; answers
// the capsule's left edge.
int paintCapsule(QPainter* painter, int right, const QRect& row, const QString& text, const QFont& font,
                 const QColor& fill, const QColor& textColor)
{
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(text) + 12;
    const int height = metrics.height() + 4;
    // The right edge is exclusive: with right 288 and width 32 the capsule covers 256 to 287.
    // QRect::center() rounds down, hence the + 1: in a row 40 high from y 0 the centre is 19, and
    // a capsule 18 high starts at 11, with 11 pixels free above and below.
    const QRect capsule(right - width, row.center().y() - height / 2 + 1, width, height);
    QPainterPath path;
    path.addRoundedRect(QRectF(capsule), height / 2.0, height / 2.0);
    painter->fillPath(path, fill);
    painter->setFont(font);
    painter->setPen(textColor);
    painter->drawText(capsule, Qt::AlignCenter, text);
    return capsule.left();
}
}  // namespace

QSize ConnectionRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool isHeader = index.data(ConnectionListModel::isHeaderRole).toBool();
    return {option.rect.width(), isHeader ? headerHeight : rowHeight};
}

void ConnectionRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The painter goes on to other rows, so the hints, fonts and pens set below must not leak out.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.data(ConnectionListModel::isHeaderRole).toBool())
        paintHeader(painter, option, index);
    else
        paintConnection(painter, option, index);
    painter->restore();
}

void ConnectionRowDelegate::paintHeader(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    const QColor text = fillRow(painter, option).secondary;

    const bool collapsed = index.data(ConnectionListModel::isCollapsedRole).toBool();
    const int chevronSize = 12;
    const QRect chevron(option.rect.left() + inset, option.rect.center().y() - chevronSize / 2 + 1, chevronSize,
                        chevronSize);
    painter->save();
    // Turns the chevron about its middle, from pointing right to pointing down when expanded.
    // QRectF gives the exact centre: for 12 pixels from x 12 it is 18, where QRect would say 17
    // and the turned icon would shift.
    painter->translate(QRectF(chevron).center());
    painter->rotate(collapsed ? 0 : 90);
    painter->translate(-QRectF(chevron).center());
    SymbolPainter::icon(Symbol::chevronRight, text, chevronSize).paint(painter, chevron);
    painter->restore();

    const QFont font = pixelFont(option.font, 12, QFont::DemiBold);
    const QRect title = option.rect.adjusted(inset + chevronSize + 6, 0, -inset, 0);
    painter->setFont(font);
    painter->setPen(text);
    painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                    title.width()));
}

void ConnectionRowDelegate::paintConnection(QPainter* painter, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    // Binds by position, so the names must follow the field order of RowColours; swapped colours
    // would still compile.
    const auto [selected, background, text, secondary] = fillRow(painter, option);
    const QPalette& palette = option.palette;

    const QRect content = option.rect.adjusted(inset, 0, -inset, 0);
    const QImage image = index.data(Qt::DecorationRole).value<QImage>();
    const QRect iconRect(content.left(), content.center().y() - iconSize / 2 + 1, iconSize, iconSize);
    // Without an image the slot stays empty and the name keeps its place. An image is fitted to
    // the slot in proportion: 64 by 32 becomes 24 by 12, with 6 pixels free above and below.
    if (!image.isNull()) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        const QSize fitted = image.size().scaled(iconRect.size(), Qt::KeepAspectRatio);
        painter->drawImage(QRect(QPoint(), fitted).translated(iconRect.center() - QRect(QPoint(), fitted).center()),
                           image);
    }

    // The exclusive right edge of the free space. Each capsule moves it to its own left edge less
    // the gap, so without a badge the label moves to the far right.
    int right = content.right() + 1;
    const QFont small = pixelFont(option.font, 11);
    const QString shortcut = index.data(ConnectionListModel::shortcutRole).toString();
    if (!shortcut.isEmpty()) {
        const QColor fill = selected ? blend(text, 0.2, background) : palette.color(QPalette::Window);
        right = paintCapsule(painter, right, content, shortcut, small, fill, readableOn(secondary, fill)) - gap;
    }
    const QString label = index.data(ConnectionListModel::labelTextRole).toString();
    if (!label.isEmpty()) {
        const QVariant labelColor = index.data(ConnectionListModel::labelColorRole);
        // A selected row, or a label without a colour, uses secondary as its hue. The unselected
        // text is fitted to the 16% tint, not to the row's background, because the tint lies under
        // it.
        const QColor hue = selected || !labelColor.isValid() ? secondary : labelColor.value<QColor>();
        const QColor fill = blend(hue, 0.16, background);
        right = paintCapsule(painter, right, content, label, pixelFont(option.font, 11, QFont::DemiBold), fill,
                             selected ? text : readableOn(hue, fill))
            - gap;
    }

    const QFont nameFont = pixelFont(option.font, 13);
    const QRect name(iconRect.right() + 1 + 10, content.top(), right - iconRect.right() - 10, content.height());
    painter->setFont(nameFont);
    painter->setPen(text);
    painter->drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(nameFont).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                        name.width()));
}

}  // namespace vorn
