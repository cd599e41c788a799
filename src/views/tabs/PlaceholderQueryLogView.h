#pragma once

#include <QWidget>

namespace vorn {

// Stands in for the query log tab.
class PlaceholderQueryLogView : public QWidget {
    Q_OBJECT

public:
    explicit PlaceholderQueryLogView(QWidget* parent = nullptr);
};

}  // namespace vorn
