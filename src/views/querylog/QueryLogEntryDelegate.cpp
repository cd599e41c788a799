/*
 * Turns a model index into a short-lived QueryLogEntryRow that does the measuring and painting.
 * Both go through row() and the same cached fonts, so a row is painted with the metrics its height
 * came from. A settings change rebuilds the fonts first and then signals that known heights are
 * stale.
 */
#include "views/querylog/QueryLogEntryDelegate.h"

#include "models/AppSettings.h"
#include "views/querylog/QueryLogListModel.h"

#include <QPainter>

namespace vorn {

QueryLogEntryDelegate::QueryLogEntryDelegate(AppSettings& settings, QObject* parent)
    : QStyledItemDelegate(parent), m_settings(settings), m_fonts(QueryLogEntryRow::Fonts::from(settings))
{
    connect(&settings, &AppSettings::settingsChanged, this, [this] {
        m_fonts = QueryLogEntryRow::Fonts::from(m_settings);
        Q_EMIT fontsChanged();
    });
}

QueryLogEntryRow QueryLogEntryDelegate::row(const QModelIndex& index)
{
    // An invalid variant stands for an absent value, which keeps a duration of 0 apart from no
    // duration and an empty error text apart from success.
    const QVariant duration = index.data(QueryLogListModel::ExecutionTimeRole);
    const QVariant error = index.data(QueryLogListModel::ErrorRole);
    return QueryLogEntryRow(index.data(QueryLogListModel::TimestampRole).toDateTime(), index.data().toString(),
                            duration.isValid() ? std::optional<double>(duration.toDouble()) : std::nullopt,
                            error.isValid() ? std::optional<QString>(error.toString()) : std::nullopt);
}

int QueryLogEntryDelegate::rowHeight(const QModelIndex& index, int width) const
{
    return row(index).height(width, m_fonts);
}

QSize QueryLogEntryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The height depends on where the text wraps, so option.rect must already have the row's real
    // width.
    return QSize(option.rect.width(), rowHeight(index, option.rect.width()));
}

void QueryLogEntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    painter->save();
    row(index).paint(*painter, option.rect, m_fonts, option.palette, option.state.testFlag(QStyle::State_Selected));
    painter->restore();
}

}  // namespace vorn
