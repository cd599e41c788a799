/*
 * Paints the cells of a structure grid and runs their editors. Painting goes from the background
 * to a check box or text, and the background's resulting colour is passed on so that the
 * foreground stays readable on it. What a cell shows and which editor it gets come from the
 * model's roles. An editor is filled once, writes back through setModelData() when it commits, and
 * has its Return and Escape keys handled in the event filter.
 */
#include "views/structure/StructureGridDelegate.h"

#include "models/AppSettings.h"
#include "views/components/ReadableColor.h"
#include "views/structure/StructureGridModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace vorn {

namespace {

// Room between a cell's edge and its text.
constexpr int textInset = 12;
constexpr int choiceInset = 8;
constexpr int visibleChoices = 25;
// Set on an editor once it has its starting text; see setEditorData().
const char* const filledProperty = "structureGridFilled";

// Null when the index belongs to another kind of model. Callers then treat the row as unmarked.
const StructureGridModel* gridModel(const QModelIndex& index)
{
    return qobject_cast<const StructureGridModel*>(index.model());
}

}  // namespace

StructureGridDelegate::StructureGridDelegate(const StructureGridPolicy& policy, QObject* parent)
    : QStyledItemDelegate(parent), m_policy(policy)
{
}

QColor StructureGridDelegate::stripeColor()
{
    // Translucent grey shifts light and dark bases alike: at 6 percent, white (1.0) becomes 0.97
    // and black (0.0) becomes 0.03.
    return QColor::fromRgbF(0.5, 0.5, 0.5, 0.06);
}

void StructureGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QColor under = paintBackground(painter, option, index);
    // A valid check state alone makes a cell a check cell, whatever text it may also have.
    if (index.data(Qt::CheckStateRole).isValid())
        paintCheck(painter, option, index, under);
    else
        paintText(painter, option, index, under);
}

// Fills the cell by precedence: a row mark wins over the selection, and the selection over the
// stripe. A marked row therefore keeps its mark colour while selected. Returns the colour the
// foreground will stand on.
QColor StructureGridDelegate::paintBackground(QPainter* painter, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const
{
    const StructureGridModel* model = gridModel(index);
    const StructureRowState state = model ? model->rowState(index.row()) : StructureRowState{};
    const QRect& rect = option.rect;
    QColor fill;
    if (const std::optional<QColor> mark = m_policy.markColor(state))
        fill = *mark;
    else if (option.state & QStyle::State_Selected)
        fill = option.palette.color(QPalette::Active, QPalette::Highlight);
    else if (m_alternatingRows && index.row() % 2 == 1)
        fill = stripeColor();
    if (fill.isValid())
        painter->fillRect(rect, fill);
    // Vertical grid lines only.
    QColor line = option.palette.color(QPalette::Mid);
    line.setAlphaF(0.25);
    // QRect::right() is the last pixel inside the cell, so the line stays within it: a cell from 0
    // with width 50 draws at 49.
    painter->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), line);
    const QColor base = option.palette.color(QPalette::Active, QPalette::Base);
    // A fill may be translucent, so it is blended with the base before contrast is judged against
    // it.
    return fill.isValid() ? composited(fill, base) : base;
}

void StructureGridDelegate::paintCheck(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index, const QColor& under) const
{
    // Works on a copy, since option is const. Selection, focus, background and text are stripped
    // because only the box is to be drawn here.
    QStyleOptionViewItem check = option;
    initStyleOption(&check, index);
    check.state &= ~QStyle::State_Selected;
    check.state &= ~QStyle::State_HasFocus;
    check.backgroundBrush = Qt::NoBrush;
    check.text.clear();
    check.state &= ~(QStyle::State_On | QStyle::State_Off);
    // Anything but Checked, a partial state included, is drawn as off.
    check.state |= check.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    // A box the user cannot toggle is drawn disabled.
    if (!index.flags().testFlag(Qt::ItemIsUserCheckable))
        check.state &= ~QStyle::State_Enabled;
    // Moves the left edge in by 12 - 4 = 8 pixels. This must precede the subElementRect() call,
    // which places the box within check.rect.
    check.rect = option.rect.adjusted(textInset - 4, 0, 0, 0);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect indicator = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &check, widget);
    check.rect = indicator;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
    // A pending change is ringed one pixel outside the box, so the check mark itself stays
    // visible.
    if (index.data(StructureGridModel::pendingRole).toBool()) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(readableOn(AppSettings::namedColor(u"orange"), under), 2));
        painter->drawRoundedRect(QRectF(indicator).adjusted(-1, -1, 1, 1), 3, 3);
        painter->restore();
    }
}

void StructureGridDelegate::paintText(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index, const QColor& under) const
{
    const QPalette& palette = option.palette;
    const StructureGridModel* model = gridModel(index);
    // A marked row has the mark as its background even when selected, so the palette's highlighted
    // text colour would not suit it.
    const bool marked = model && m_policy.markOf(model->rowState(index.row()));
    const bool plainSelected = (option.state & QStyle::State_Selected) && !marked;
    const QString value = index.data(Qt::DisplayRole).toString();
    QString text = value;
    QColor pen = plainSelected ? palette.color(QPalette::Active, QPalette::HighlightedText)
                               : palette.color(QPalette::Active, QPalette::Text);
    const QColor dimmed = palette.color(QPalette::Active, QPalette::PlaceholderText);
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    if (index.column() == 0) {
        pen = dimmed;
        alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    } else if (value.isEmpty()) {
        // An empty cell shows its placeholder dimmed. This is tested before the pending role, so a
        // pending change to an empty value is not coloured orange.
        text = index.data(StructureGridModel::placeholderRole).toString();
        pen = dimmed;
    } else if (index.data(StructureGridModel::pendingRole).toBool()) {
        pen = AppSettings::namedColor(u"orange");
    }
    // Applied to whichever colour was chosen, since the background may be a mark, the highlight, a
    // stripe or the plain base.
    pen = readableOn(pen, under);
    const int inset = index.column() == 0 ? 4 : textInset;
    // Both sides are inset: a data cell 150 wide leaves 126 for text, and longer text ends in an
    // ellipsis.
    const QRect textRect = option.rect.adjusted(inset, 0, -inset, 0);
    const QFontMetrics metrics(m_font);
    painter->save();
    painter->setFont(m_font);
    painter->setPen(pen);
    painter->drawText(textRect, int(alignment) | Qt::TextSingleLine,
                      metrics.elidedText(text, Qt::ElideRight, textRect.width(), Qt::TextSingleLine));
    painter->restore();
}

// The model's editor role picks the widget. Any other value returns null, and the view then opens
// no editor.
QWidget* StructureGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    Q_UNUSED(option);
    const int editor = index.data(StructureGridModel::editorRole).toInt();
    if (editor == StructureGridModel::choiceEditor) {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        // Free text is allowed as a value but is not added to the list of choices.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMaxVisibleItems(visibleChoices);
        box->setFrame(false);
        box->setFont(m_font);
        box->addItems(index.data(StructureGridModel::choicesRole).toStringList());
        // The completer exists only once the box is editable, so setEditable() has to come first.
        // Popup completion lists matches without changing what is typed.
        box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
        box->completer()->setCompletionMode(QCompleter::PopupCompletion);
        // A type picked from the list is taken at once.
        auto* self = const_cast<StructureGridDelegate*>(this);
        connect(box, &QComboBox::activated, self, [self, box] { Q_EMIT self->commitData(box); });
        // For live cells each text change is committed, not just the final one. The connection
        // comes after addItems(), which puts the first choice into the box and would otherwise
        // commit it. The fill in setEditorData() does commit if it changes the text.
        if (index.data(StructureGridModel::liveEditRole).toBool())
            connect(box, &QComboBox::editTextChanged, self, [self, box] { Q_EMIT self->commitData(box); });
        return box;
    }
    if (editor == StructureGridModel::textEditor) {
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        line->setFont(m_font);
        line->setPlaceholderText(index.data(StructureGridModel::placeholderRole).toString());
        return line;
    }
    return nullptr;
}

void StructureGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The view calls this again when the model's data changes. Filling only once keeps such a
    // refresh from overwriting what the user is typing.
    if (editor->property(filledProperty).toBool())
        return;
    // Set before the text, because setting the text can commit and lead back here.
    editor->setProperty(filledProperty, true);
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* box = qobject_cast<QComboBox*>(editor))
        box->setEditText(text);
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(text);
}

void StructureGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor))
        model->setData(index, box->currentText(), Qt::EditRole);
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        model->setData(index, line->text(), Qt::EditRole);
}

void StructureGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                 const QModelIndex& index) const
{
    Q_UNUSED(index);
    const int inset = qobject_cast<QComboBox*>(editor) ? choiceInset : textInset - 2;
    editor->setGeometry(option.rect.adjusted(inset, 1, -inset, -1));
}

// Handles Return and Escape itself and returns true, which keeps the base class from committing or
// closing a second time. Other events, such as Tab and loss of focus, go to the base class.
bool StructureGridDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return) {
            // The order matters: the text reaches the model first, then the editor closes, and
            // listeners to returnPressed() find the typed value already stored.
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
            Q_EMIT returnPressed();
            return true;
        }
        if (key == Qt::Key_Escape) {
            // Closing this way commits nothing, though live edits have reached the model already.
            // With m_escapeKeepsEditor set, the editor stays open and listeners to escapePressed()
            // decide what follows.
            if (!m_escapeKeepsEditor)
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            Q_EMIT escapePressed();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace vorn
