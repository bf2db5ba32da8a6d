/*
 * Computes how large a dialog may be and where its frame may stand, then applies both in
 * fit_dialog. Positions are worked out for the outer frame and turned into client positions by
 * tepi_bingkai, which the placing functions share. A margin set for tests lives in one static
 * value and takes the place of the platform's frames.
 */
#include "ui/bound/dialog_bounds.hpp"

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace kavreno::ui {

namespace {

std::optional<QMargins>& tepi_uji() {
    static std::optional<QMargins> m;
    return m;
}

// The frame the platform reports for a window; none before the window manager framed it.
QMargins tepi_sendiri(const QWidget* w) {
    const QRect g = w->geometry(), f = w->frameGeometry();
    return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
}

}  // namespace

// An area of 1920 by 1040 allows 1872 by 968; tiny areas still give at least 300 by 240.
QSize batas_dialog(const QRect& avail) {
    return QSize(std::max(300, avail.width() - 48), std::max(240, avail.height() - 72));
}

QPoint letak_dialog(const QRect& avail, const QRect& frame) {
    // With avail from 0 to 1919, a frame 400 wide at 1800 moves to 1919 - 400 - 12 = 1507. The
    // outer max lets the left edge win when the frame is too wide.
    const int x = std::max(avail.left() + TEPI_DIALOG, std::min(frame.left(), avail.right() - frame.width() - TEPI_DIALOG));
    const int y = std::max(avail.top() + TEPI_DIALOG, std::min(frame.top(), avail.bottom() - frame.height() - TEPI_DIALOG));
    return QPoint(x, y);
}

QMargins tepi_bingkai(const QWidget* window) {
    if (!window) return {};
    // Tested before the test margins, so a frameless window gets none even then.
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint)) return {};
    if (tepi_uji()) return *tepi_uji();
    const QMargins sendiri = tepi_sendiri(window);
    if (!sendiri.isNull()) return sendiri;
    // Not framed yet: the parent's window first, then any other shown window with a frame.
    const QWidget* induk = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    if (induk && induk != window && induk->isVisible())
        if (const QMargins m = tepi_sendiri(induk); !m.isNull()) return m;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w != window && w->isVisible() && !w->windowFlags().testFlag(Qt::FramelessWindowHint))
            if (const QMargins m = tepi_sendiri(w); !m.isNull()) return m;
    return {};
}

QRect bingkai(const QWidget* window) { return window->geometry().marginsAdded(tepi_bingkai(window)); }

// With margins of 1 left and 30 on top, p = (12, 12) puts the client area at (13, 42).
void pindah_bingkai(QWidget* window, QPoint p) {
    const QMargins m = tepi_bingkai(window);
    const QPoint klien = p + QPoint(m.left(), m.top());
    if (window->geometry().topLeft() == klien) return;
    // The place of the window itself: the window manager puts its frame around it.
    window->setGeometry(QRect(klien, window->size()));
}

void atur_tepi_bingkai_uji(std::optional<QMargins> m) { tepi_uji() = m; }

QScrollArea* scroll_body(QWidget* widget) {
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFocusPolicy(Qt::NoFocus);
    area->setMinimumSize(0, 0);
    // The area takes ownership of the widget; the area itself has no parent until the caller
    // places it.
    area->setWidget(widget);
    return area;
}

void fit_dialog(QWidget* dialog) {
    if (!dialog) return;
    QScreen* screen = dialog->screen();
    if (!screen) return;
    const QRect rect = screen->availableGeometry();
    const QSize lim = batas_dialog(rect);
    // The minimum is lowered first, because resize cannot go below it. The move comes last, as it
    // needs the final size.
    dialog->setMinimumSize(std::min(dialog->minimumWidth(), lim.width()), std::min(dialog->minimumHeight(), lim.height()));
    dialog->resize(std::min(dialog->width(), lim.width()), std::min(dialog->height(), lim.height()));
    pindah_bingkai(dialog, letak_dialog(rect, bingkai(dialog)));
}

}  // namespace kavreno::ui
