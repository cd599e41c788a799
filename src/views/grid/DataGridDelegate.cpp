/*
 * Paints grid cells in layers and runs their line editor. paint() takes a cell's appearance from
 * the model, lays down the row fill, focus frame and edit tint, and tracks the colour these leave
 * behind, against which the text colour is finally adjusted. An edit passes from createEditor()
 * and setEditorData() to setModelData(), which writes only real changes; eventFilter() lets arrow
 * keys end it and ask for a move. The setters store their values without requesting a repaint, so
 * the caller has to do that.
 */
#include "views/grid/DataGridDelegate.h"

#include "views/grid/DataGridModel.h"
#include "views/components/ReadableColor.h"
#include "models/AppSettings.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace vorn {

namespace {

// Horizontal room between a cell's edge and its text.
constexpr int textInset = 8;
// A frameless line edit draws its text this far in from its own edge.
constexpr int lineEditTextMargin = 2;
// Longer texts are cut before eliding: no cell is this many pixels wide.
constexpr int longestPaintedText = 4000;

}  // namespace

DataGridDelegate::DataGridDelegate(DataGridModel* model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model)
{
    setFont(QFont());
}

// Font and metrics must change together: text is elided with the metrics but drawn with the font,
// so a mismatch would cut it at the wrong width.
void DataGridDelegate::setFont(const QFont& font)
{
    m_font = font;
    m_metrics = QFontMetrics(font);
}

QColor DataGridDelegate::stripeColor()
{
    // Faint mid-grey darkens a light base slightly and lightens a dark one, so one colour serves
    // both.
    return QColor::fromRgbF(0.5, 0.5, 0.5, 0.06);
}

QColor DataGridDelegate::secondaryTextColor(const QPalette& palette)
{
    return palette.color(QPalette::Active, QPalette::PlaceholderText);
}

// At most one fill is painted, the first that applies: a row both deleted and selected is red, not
// highlighted.
QColor DataGridDelegate::paintRowBackground(QPainter* painter, const QRect& rect, const RowLook& look,
                                            const QPalette& palette)
{
    static const QColor deleted = AppSettings::namedColor(QStringLiteral("red"), 0.3);
    static const QColor inserted = AppSettings::namedColor(QStringLiteral("green"), 0.2);
    QColor fill;
    if (look.isDeleted)
        fill = deleted;
    else if (look.isNewRow)
        fill = inserted;
    else if (look.isSelected)
        // Selected rows always look active, also in a window without focus.
        fill = palette.color(QPalette::Active, QPalette::Highlight);
    else if (look.isStriped)
        fill = stripeColor();
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    // An invalid fill means no look applied. Nothing is painted, and the answer relies on the base
    // colour being there already.
    if (!fill.isValid())
        return base;
    painter->fillRect(rect, fill);
    return composited(fill, base);
}

// Shared by the frame's painting and by paint()'s background tracking, so that both use the same
// tint.
QColor DataGridDelegate::focusFill() const
{
    QColor fill = m_accentColor;
    fill.setAlphaF(0.15);
    return fill;
}

void DataGridDelegate::paintFocusFrame(QPainter* painter, const QRect& rect) const
{
    const QColor& accent = m_accentColor;
    const QColor fill = focusFill();
    QPainterPath path;
    // The 2-pixel pen is centred on this path and reaches 1 pixel outwards, so the frame ends 1
    // pixel inside the cell.
    path.addRoundedRect(QRectF(rect).adjusted(2, 2, -2, -2), 3, 3);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, fill);
    painter->setPen(QPen(accent, 2));
    painter->drawPath(path);
    painter->restore();
}

void DataGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = index.row();
    const int column = index.column();
    const DataGridModel::CellAppearance cell = m_model->appearance(row, column);
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;

    // Odd rows are striped: row 0 is plain, row 1 is tinted.
    QColor background = paintRowBackground(
        painter, option.rect, {cell.isDeleted, cell.isNewRow, selected, m_alternatingRows && row % 2 == 1}, palette);
    // Deleted and new rows hide the highlight under their own fill, so the focus frame and the
    // highlighted text colour apply only where the highlight really shows.
    const bool plainSelected = selected && !cell.isDeleted && !cell.isNewRow;
    if (plainSelected && m_focusedCell == CellEdit{row, column}) {
        paintFocusFrame(painter, option.rect);
        background = composited(focusFill(), background);
    }
    // Drawn after the focus frame and translucent, so the row's colour and the frame remain
    // visible beneath the orange.
    if (cell.isEdited) {
        static const QColor edited = AppSettings::namedColor(QStringLiteral("orange"), 0.2);
        painter->fillRect(option.rect, edited);
        background = composited(edited, background);
    }

    QColor pen;
    if (cell.isPlaceholder || cell.isDeleted)
        pen = secondaryTextColor(palette);
    else if (plainSelected)
        pen = palette.color(QPalette::Active, QPalette::HighlightedText);
    else
        pen = palette.color(QPalette::Active, QPalette::Text);
    const QRect textRect = option.rect.adjusted(textInset, 0, -textInset, 0);
    const QString text = m_metrics.elidedText(QStringView(cell.text).left(longestPaintedText).toString(), Qt::ElideRight,
                                              textRect.width(), Qt::TextSingleLine);
    painter->setFont(m_font);
    // The background must include every layer painted above by now, since the pen is judged
    // against it.
    painter->setPen(readableOn(pen, background));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

QSize DataGridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(index);
    // The width is a fixed 150 whatever the cell holds, so sizing a column by this hint would not
    // follow its text.
    return QSize(150, option.rect.height());
}

QWidget* DataGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(option);
    Q_UNUSED(index);
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setFont(m_font);
    return editor;
}

void DataGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return;
    line->setText(index.data(Qt::EditRole).toString());
    line->setPlaceholderText(index.data(DataGridModel::PlaceholderRole).toString());
    // With everything selected, the first typed character replaces the old value.
    line->selectAll();
}

void DataGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return;
    const QString text = line->text();
    // The comparison uses the displayed text, because that is where the placeholder words appear.
    // Clearing a cell that shows "abc" writes the empty text; leaving the field empty over a
    // placeholder writes nothing.
    const QString original = index.data(Qt::DisplayRole).toString();
    // "Default" stands for the column default only in inserted rows; in a
    // loaded row it is a real value, and clearing it means the empty text.
    const bool overPlaceholder = original == DataGridModel::nullText || original == DataGridModel::emptyText
        || (original == DataGridModel::defaultText && m_model->isNewRow(index.row()));
    if (text.isEmpty() && overPlaceholder)
        return;
    if (text == original)
        return;
    model->setData(index, text, Qt::EditRole);
}

void DataGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(index);
    // The left edge moves in by 8 - 2 = 6 pixels; the line edit's own margin adds 2, so the text
    // stays where it was painted when editing starts.
    editor->setGeometry(option.rect.adjusted(textInset - lineEditTextMargin, 2, -2, -2));
}

std::optional<DataGridDelegate::Move> DataGridDelegate::moveForKey(const QLineEdit* editor, int key) const
{
    // A selection counts from its start. Just after opening, all text is selected and the caret
    // counts as 0, so Left leaves the cell at once, while Right leaves only if the field is empty.
    // An empty result hands the key back to the editor.
    const int caret = editor->hasSelectedText() ? editor->selectionStart() : editor->cursorPosition();
    switch (key) {
    case Qt::Key_Left:
        return caret == 0 ? std::optional(Move::left) : std::nullopt;
    case Qt::Key_Right:
        return caret == editor->text().size() ? std::optional(Move::right) : std::nullopt;
    case Qt::Key_Up:
        return Move::up;
    case Qt::Key_Down:
        return Move::down;
    default:
        return std::nullopt;
    }
}

bool DataGridDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QLineEdit*>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Arrows with Shift, Ctrl or Alt stay with the editor for selecting and word jumps. The
        // keypad modifier is let through because macOS sets it on ordinary arrow keys.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (const std::optional<Move> move = moveForKey(editor, key->key())) {
                // The order matters: the text is committed while the editor is open, the editor
                // then closes, and only after that is the focus asked to move. NoHint keeps the
                // view from opening another editor itself.
                Q_EMIT commitData(editor);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
                Q_EMIT moveRequested(*move);
                return true;
            }
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace vorn
