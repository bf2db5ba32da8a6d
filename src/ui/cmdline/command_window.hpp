// The small window over the right edge of the canvas that holds the command panel.
#pragma once

#include "ui/cmdline/command_panel.hpp"

#include <QDialog>
#include <QPoint>
#include <QRect>

#include <functional>
#include <memory>

namespace kavreno::ui::cmdline {

// The window's client rectangle beside a view whose first and last pixels lie at the
// global points tl and br: half the view's width within [280, WIDTH], at least 220 high.
QRect letak_kanan(QPoint tl, QPoint br, int lebar_maks = 400);

class CommandWindow : public QDialog {
public:
    static constexpr int WIDTH = 400;
    // `view` gives the canvas the window stands beside; `parent` is the main window.
    CommandWindow(std::unique_ptr<TuanRumah> win, QWidget* parent, std::function<QWidget*()> view);
    CommandPanel* panel = nullptr;
    void stick_right();

private:
    std::function<QWidget*()> view_;
};

}  // namespace kavreno::ui::cmdline
