#include "ui/look/tema.hpp"

#include <QApplication>
#include <QFontInfo>
#include <QSplashScreen>
#include <QStyle>

#include <gtest/gtest.h>

using namespace kavreno::ui;

TEST(Splash, Sizes) {
    struct Fall {
        int px, W;
        double r;
        int want;
        double ratio;
    } const faelle[] = {{1240, 620, 1.0, 620, 1.0},  {1240, 620, 1.5, 930, 1.5}, {500, 620, 1.0, 500, 1.0},
                        {800, 620, 2.0, 800, 800.0 / 620}, {1240, 601, 1.5, 902, 902.0 / 601}};
    for (const Fall& f : faelle) {
        const UkuranSplash u = ukuran_splash(f.px, f.W, f.r);
        EXPECT_EQ(u.lebar_px, f.want) << f.px << " " << f.W << " " << f.r;
        EXPECT_EQ(u.rasio, f.ratio);
    }
}

TEST(Splash, ShowsThePicture) {
    QSplashScreen* s = show_splash(qApp);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isVisible());
    EXPECT_LE(s->pixmap().deviceIndependentSize().width(), 620);
    delete s;
}

TEST(Theme, LightPaletteAndFonts) {
    const QPalette p = QApplication::palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        EXPECT_EQ(p.color(g, QPalette::Window).name(), "#f4f5f6");
        EXPECT_EQ(p.color(g, QPalette::Base).name(), "#ffffff");
        EXPECT_EQ(p.color(g, QPalette::Highlight).name(), "#d8e6f4");
        EXPECT_EQ(p.color(g, QPalette::PlaceholderText).name(), "#6f7b85");
    }
    EXPECT_EQ(QFontInfo(QFont("Segoe UI")).family(), "DejaVu Sans");
    EXPECT_EQ(QFontInfo(QFont("Consolas")).family(), "DejaVu Sans Mono");
    Palet kurang = LIGHT();
    kurang.erase("selection_fg");
    EXPECT_ANY_THROW(_force_light_palette(qApp, kurang));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).name(), "#f4f5f6");
}
