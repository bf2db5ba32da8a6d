#include "ui/bound/dialog_bounds.hpp"

#include <QScreen>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace kavreno::ui {

QSize batas_dialog(const QRect& avail) {
    return QSize(std::max(300, avail.width() - 48), std::max(240, avail.height() - 72));
}

QPoint letak_dialog(const QRect& avail, const QRect& frame) {
    const int x = std::max(avail.left() + TEPI_DIALOG, std::min(frame.left(), avail.right() - frame.width() - TEPI_DIALOG));
    const int y = std::max(avail.top() + TEPI_DIALOG, std::min(frame.top(), avail.bottom() - frame.height() - TEPI_DIALOG));
    return QPoint(x, y);
}

QScrollArea* scroll_body(QWidget* widget) {
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFocusPolicy(Qt::NoFocus);
    area->setMinimumSize(0, 0);
    area->setWidget(widget);
    return area;
}

void fit_dialog(QWidget* dialog) {
    if (!dialog) return;
    QScreen* screen = dialog->screen();
    if (!screen) return;
    const QRect rect = screen->availableGeometry();
    const QSize lim = batas_dialog(rect);
    dialog->setMinimumSize(std::min(dialog->minimumWidth(), lim.width()), std::min(dialog->minimumHeight(), lim.height()));
    dialog->resize(std::min(dialog->width(), lim.width()), std::min(dialog->height(), lim.height()));
    dialog->move(letak_dialog(rect, dialog->frameGeometry()));
}

}  // namespace kavreno::ui
