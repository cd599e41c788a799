#pragma once

#include "database/DatabaseType.h"

#include <QWidget>

namespace vorn {

// The first step of a new connection: the four kinds of database, or a
// connection URL to import.
class DatabaseTypeChooserView : public QWidget {
    Q_OBJECT

public:
    explicit DatabaseTypeChooserView(QWidget* parent = nullptr);

Q_SIGNALS:
    void typeChosen(vorn::DatabaseType type);
    void importRequested();
    void cancelled();
};

}  // namespace vorn
