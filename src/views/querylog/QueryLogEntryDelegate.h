#pragma once

#include "views/querylog/QueryLogEntryRow.h"

#include <QStyledItemDelegate>

namespace vorn {

class AppSettings;

// Paints the rows of a QueryLogListModel as QueryLogEntryRow does, the
// statement and the error wrapped to the row's width.
class QueryLogEntryDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit QueryLogEntryDelegate(AppSettings& settings, QObject* parent = nullptr);

    static QueryLogEntryRow row(const QModelIndex& index);

    // The height of a row at a width.
    int rowHeight(const QModelIndex& index, int width) const;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

Q_SIGNALS:
    // The fonts changed: every height is to be measured again.
    void fontsChanged();

private:
    AppSettings& m_settings;
    QueryLogEntryRow::Fonts m_fonts;
};

}  // namespace vorn
