/*
 * Places the command dialog at the right edge of a view and moves it off a rectangle to avoid. Two
 * free functions compute the geometry in global pixels, and the dialog asks its callbacks for the
 * view and that rectangle anew at each placement.
 */
#include "ui/cmdline/command_window.hpp"

#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace kavreno::ui::cmdline {

QRect letak_kanan(QPoint tl, QPoint br, int lebar_maks) {
    // A view 700 pixels wide gives 699 / 2 = 349; one narrower than 280 still gets 280, so the
    // window passes its left edge.
    const int lebar = std::min(lebar_maks, std::max(280, (br.x() - tl.x()) / 2));
    const int tinggi = std::max(220, br.y() - tl.y());
    return QRect(br.x() - lebar, tl.y(), lebar, tinggi);
}

QRect letak_bebas(const QRect& r, QPoint tl, QPoint br, const QRect& hindari, const QMargins& bingkai) {
    constexpr int JARAK = 8;
    if (!r.marginsAdded(bingkai).intersects(hindari)) return r;
    // Below the panel, still at the right edge: its title bar a gap under the panel.
    const int atas = hindari.bottom() + JARAK + bingkai.top() + 1;
    // With hindari.bottom() 99 and a top frame of 30, atas is 138: the frame starts at 108 and
    // rows 100 to 107 stay free.
    if (br.y() - atas >= 220) return QRect(r.left(), atas, r.width(), br.y() - atas);
    // Left of the panel: the frame's right edge a gap before the panel's left edge.
    const int kanan = hindari.left() - JARAK - bingkai.right() - 1;
    // With kanan 591 and the view's usable left at 300, a width of 400 shrinks to 292.
    const int lebar = std::max(280, std::min(r.width(), kanan - (tl.x() + bingkai.left()) + 1));
    return QRect(kanan - lebar + 1, r.top(), lebar, r.height());
}

CommandWindow::CommandWindow(std::unique_ptr<TuanRumah> win, QWidget* parent, std::function<QWidget*()> view,
                             std::function<std::optional<QRect>()> hindari)
    : QDialog(parent), view_(std::move(view)), hindari_(std::move(hindari)) {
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
    // Must follow setGeometry, since it tests the geometry just set.
    jauhi();
}

QMargins CommandWindow::bingkai() const {
    const QRect g = geometry(), f = frameGeometry();
    // Until a frame exists both rectangles are equal and would give zero margins.
    if (isVisible() && f != g)
        return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    return QMargins(0, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this), 0, 0);
}

void CommandWindow::jauhi() {
    const std::optional<QRect> h = hindari_ ? hindari_() : std::nullopt;
    QWidget* v = view_ ? view_() : nullptr;
    if (!h || v == nullptr) return;
    const QRect r = v->rect();
    const QRect baru =
        letak_bebas(geometry(), v->mapToGlobal(r.topLeft()), v->mapToGlobal(r.bottomRight()), *h, bingkai());
    if (baru != geometry()) setGeometry(baru);
}

}  // namespace kavreno::ui::cmdline
