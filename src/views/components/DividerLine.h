#pragma once

class QFrame;
class QWidget;

namespace vorn {

// The one-pixel horizontal line in the separator colour between the parts of
// a sheet, a bar or a pane.
QFrame* makeDividerLine(QWidget* parent);

}  // namespace vorn
