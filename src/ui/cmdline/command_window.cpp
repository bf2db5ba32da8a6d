#include "ui/cmdline/command_window.hpp"

#include <QVBoxLayout>

#include <algorithm>

namespace kavreno::ui::cmdline {

QRect letak_kanan(QPoint tl, QPoint br, int lebar_maks) {
    const int lebar = std::min(lebar_maks, std::max(280, (br.x() - tl.x()) / 2));
    const int tinggi = std::max(220, br.y() - tl.y());
    return QRect(br.x() - lebar, tl.y(), lebar, tinggi);
}

CommandWindow::CommandWindow(std::unique_ptr<TuanRumah> win, QWidget* parent, std::function<QWidget*()> view)
    : QDialog(parent), view_(std::move(view)) {
    setWindowTitle(QStringLiteral("Command Line"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(8, 8, 8, 8);
    panel = new CommandPanel(std::move(win));
    lay->addWidget(panel);
}

void CommandWindow::stick_right() {
    QWidget* v = view_ ? view_() : nullptr;
    if (v == nullptr) return;
    const QRect r = v->rect();
    setGeometry(letak_kanan(v->mapToGlobal(r.topLeft()), v->mapToGlobal(r.bottomRight()), WIDTH));
}

}  // namespace kavreno::ui::cmdline
