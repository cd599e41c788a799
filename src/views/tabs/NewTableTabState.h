#pragma once

#include "views/tabs/NewTableColumn.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace vorn {

// What a new-table tab shows. Its id names the pending create-table edit the
// editor keeps in the window's buffer; it is not the tab's UUID.
struct NewTableTabState {
    QUuid id = QUuid::createUuid();
    QString tableName;
    QList<NewTableColumn> columns;
};

}  // namespace vorn
