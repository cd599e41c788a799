#pragma once

#include "views/tabs/DatabaseTab.h"

class QColor;
class QPainter;
class QRectF;

namespace vorn {

// The small line drawings that mark a tab's kind: a terminal for a query, a
// grid for a table, a framed plus for a new table, a page of text for the
// query log.
class TabIcon {
public:
    static void paint(QPainter& painter, const QRectF& square, DatabaseTab::Kind kind, const QColor& colour);

private:
    static void paintTerminal(QPainter& painter, const QRectF& frame);
    static void paintTableCells(QPainter& painter, const QRectF& frame);
    static void paintPlusRectangle(QPainter& painter, const QRectF& frame);
    static void paintTextDocument(QPainter& painter, const QRectF& square);
};

}  // namespace vorn
