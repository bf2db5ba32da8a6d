// Keeping dialogs on screen: a body that scrolls vertically while the footer stays, and
// the shrinking and moving of a dialog into the available area of its screen.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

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

// What the window manager's frame adds around a window, its title bar at the top. A
// window manager frames a new window only some time after it is shown, and until then the
// window reports no frame: the frame of another framed window of the program (the window
// manager draws them alike) stands in for it, or none when no window is framed.
QMargins tepi_bingkai(const QWidget* window);
// The window's frame, title bar included, by those margins.
QRect bingkai(const QWidget* window);
// Places the window so that its frame's top-left corner is at p: the window itself goes
// that far inside, by those margins (a window moved before its frame is known would
// otherwise carry its title bar above p).
void pindah_bingkai(QWidget* window, QPoint p);
// Tests stand in for a window manager: every window is framed by these margins, whatever
// the platform reports (none: the platform's frames again).
void atur_tepi_bingkai_uji(std::optional<QMargins> m);

// Wraps a dialog's body in a frameless area that scrolls only vertically.
QScrollArea* scroll_body(QWidget* widget);

// Shrinks the dialog to its screen's available area and moves its frame, title bar
// included, fully onto it.
void fit_dialog(QWidget* dialog);

}  // namespace kavreno::ui
