#pragma once

#include <QWidget>

namespace vorn {

// The heading and note of a tab view that is not built yet.
class PlaceholderCaption : public QWidget {
    Q_OBJECT

public:
    PlaceholderCaption(const QString& title, const QString& note, QWidget* parent = nullptr);
};

}  // namespace vorn
