// The small window over the right edge of the canvas that holds the command panel.
#pragma once

#include "ui/cmdline/command_panel.hpp"

#include <QDialog>
#include <QMargins>
#include <QPoint>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

namespace kavreno::ui::cmdline {

// The window's client rectangle beside a view whose first and last pixels lie at the
// global points tl and br: half the view's width within [280, WIDTH], at least 220 high.
QRect letak_kanan(QPoint tl, QPoint br, int lebar_maks = 400);

// The client rectangle r moved clear of `hindari` (a panel on the view, global), the
// window's frame `bingkai` (its title bar included) counted: unchanged when its frame
// misses the panel; else below the panel down to the view's last row when that leaves at
// least 220 rows; else left of the panel, as wide as r but within the view, never
// narrower than 280.
QRect letak_bebas(const QRect& r, QPoint tl, QPoint br, const QRect& hindari, const QMargins& bingkai);

class CommandWindow : public QDialog {
public:
    static constexpr int WIDTH = 400;
    // `view` gives the canvas the window stands beside; `parent` is the main window;
    // `hindari`, when given, the panel on the canvas (global) that it must leave in sight.
    CommandWindow(std::unique_ptr<TuanRumah> win, QWidget* parent, std::function<QWidget*()> view,
                  std::function<std::optional<QRect>()> hindari = nullptr);
    CommandPanel* panel = nullptr;
    // Beside the right edge of the view, clear of the panel to avoid.
    void stick_right();
    // Moves the window clear of the panel to avoid when it covers any of it.
    void jauhi();

private:
    // The frame the window system draws around the client area: measured once the window
    // is shown, else a title bar of the style's height.
    QMargins bingkai() const;
    std::function<QWidget*()> view_;
    std::function<std::optional<QRect>()> hindari_;
};

}  // namespace kavreno::ui::cmdline
