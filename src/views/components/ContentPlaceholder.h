#pragma once

#include <QWidget>

namespace vorn {

class AppSettings;

// Stands in for missing content: three keyboard hints in the middle of the
// empty area.
class ContentPlaceholder : public QWidget {
    Q_OBJECT

public:
    explicit ContentPlaceholder(AppSettings& settings, QWidget* parent = nullptr);
};

}  // namespace vorn
