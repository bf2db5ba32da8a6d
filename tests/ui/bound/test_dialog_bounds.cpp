#include "ui/bound/dialog_bounds.hpp"

#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>

#include <gtest/gtest.h>

using namespace kavreno::ui;

TEST(DialogBounds, LimitsAndPlace) {
    EXPECT_EQ(batas_dialog(QRect(0, 0, 1920, 1040)), QSize(1872, 968));
    EXPECT_EQ(batas_dialog(QRect(0, 0, 320, 260)), QSize(300, 240));
    const QRect area(0, 0, 1920, 1040);
    struct Kasus {
        QRect frame;
        QPoint want;
    };
    for (const Kasus& k : {Kasus{{1800, 100, 500, 400}, {1407, 100}},  // 13 free columns remain on the right
                           Kasus{{-50, -5, 500, 400}, {12, 12}},
                           Kasus{{100, 700, 500, 400}, {100, 627}},
                           Kasus{{12, 12, 1895, 1014}, {12, 12}},  // fits exactly: kept
                           Kasus{{0, 0, 2000, 1100}, {12, 12}}}) {  // too large: left and top margins win
        EXPECT_EQ(letak_dialog(area, k.frame), k.want) << k.frame.x() << "," << k.frame.y();
        const QPoint p = letak_dialog(area, k.frame);
        if (k.frame.width() <= 1895) { EXPECT_GE(area.right() - (p.x() + k.frame.width() - 1), 13); }
    }
    // A second monitor's area is used as given.
    EXPECT_EQ(letak_dialog(QRect(1920, 0, 1280, 1024), QRect(0, 0, 400, 300)), QPoint(1932, 12));
}

TEST(DialogBounds, FitDialogOnItsScreen) {
    QDialog d;
    d.setMinimumSize(1900, 1000);
    d.resize(2000, 1200);
    ASSERT_NE(d.screen(), nullptr);
    const QRect area = d.screen()->availableGeometry();
    const QSize lim = batas_dialog(area);
    fit_dialog(&d);
    EXPECT_EQ(d.minimumSize(), lim);
    EXPECT_EQ(d.size(), lim);
    EXPECT_GE(d.frameGeometry().left(), area.left() + 12);
    EXPECT_GE(d.frameGeometry().top(), area.top() + 12);
    // A dialog that fits keeps its size and minimum size.
    QDialog s;
    s.setMinimumSize(100, 80);
    s.resize(200, 150);
    s.move(area.left() + 40, area.top() + 40);
    fit_dialog(&s);
    EXPECT_EQ(s.size(), QSize(200, 150));
    EXPECT_EQ(s.minimumSize(), QSize(100, 80));
    EXPECT_EQ(s.pos(), QPoint(area.left() + 40, area.top() + 40));
}

TEST(DialogBounds, ScrollBody) {
    auto* body = new QLabel("body");
    std::unique_ptr<QScrollArea> a(scroll_body(body));
    EXPECT_EQ(a->widget(), body);
    EXPECT_TRUE(a->widgetResizable());
    EXPECT_EQ(a->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(a->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(a->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(a->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(a->minimumSize(), QSize(0, 0));
}

// A window manager's title bar that the platform does not report yet (stood in for here):
// the dialog is placed by the frame it will have, so its title bar stays on the screen.
TEST(DialogBounds, PlacedByTheFrameTitleBarIncluded) {
    atur_tepi_bingkai_uji(QMargins(1, 24, 1, 1));
    QDialog d;
    ASSERT_NE(d.screen(), nullptr);
    const QRect area = d.screen()->availableGeometry();
    d.resize(600, area.height() - 80);
    d.show();
    d.move(area.left() + 300, area.top());
    fit_dialog(&d);
    const QRect frame = bingkai(&d);
    EXPECT_EQ(frame, d.geometry().marginsAdded(QMargins(1, 24, 1, 1)));
    EXPECT_EQ(frame.top(), area.top() + 12);
    EXPECT_GE(frame.left(), area.left() + 12);
    EXPECT_TRUE(area.contains(frame));
    // Inside the area it stays where it is.
    const QRect vorher = d.geometry();
    fit_dialog(&d);
    EXPECT_EQ(d.geometry(), vorher);
    atur_tepi_bingkai_uji(std::nullopt);
    // The platform's own frame counts again.
    EXPECT_EQ(bingkai(&d), d.frameGeometry());
}
