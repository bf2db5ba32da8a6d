// Keeping dialogs on screen: a body that scrolls vertically while the footer stays, and
// the shrinking and moving of a dialog into the available area of its screen.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QDialog;
class QScrollArea;
class QWidget;

namespace kavreno::ui {

// Margins kept to the edges of the available area.
inline constexpr int TEPI_DIALOG = 12;

// The largest size a dialog may take on an available area.
QSize batas_dialog(const QRect& avail);

// Where the frame's top-left corner goes so that the frame keeps TEPI_DIALOG free pixels
// on the left and top and one more on the right and bottom (left and top win).
QPoint letak_dialog(const QRect& avail, const QRect& frame);

// Wraps a dialog's body in a frameless area that scrolls only vertically.
QScrollArea* scroll_body(QWidget* widget);

// Shrinks the dialog to its screen's available area and moves it fully onto it.
void fit_dialog(QWidget* dialog);

}  // namespace kavreno::ui
