#pragma once

#include <QColor>
#include <QWidget>

namespace vorn {

class AppSettings;

// The skeleton a table tab shows while it has no page yet: a header band and
// rows of the grid's height, the odd ones striped while alternating rows are on.
class LoadingPlaceholderView : public QWidget {
    Q_OBJECT

public:
    LoadingPlaceholderView(double rowHeight, AppSettings& settings, QColor alternateRowColor, double headerHeight,
                           QWidget* parent = nullptr);

    void setRowHeight(double rowHeight);
    // The number of skeleton rows drawn below the band at this height.
    static int rowCount(double height, double headerHeight, double rowHeight);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_rowHeight;
    AppSettings& m_settings;
    QColor m_alternateRowColor;
    double m_headerHeight;
};

}  // namespace vorn
