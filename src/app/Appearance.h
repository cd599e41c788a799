#pragma once

#include <QString>

namespace vorn {

// The light or dark look of the application, from the appearanceMode
// setting: "light" and "dark" set a palette of their own, "system" (and any
// other text) keeps the one the desktop gives.
class Appearance {
public:
    static void apply(const QString& mode);
};

}  // namespace vorn
