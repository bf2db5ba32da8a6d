#include "project/core/proyek.hpp"
#include "ui/window/jendela_hitung.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kavreno::ui;
using kavreno::project::Json;

TEST(JudulJendela, FileNameWinsThenTitleThenUntitled) {
    Json p = kavreno::project::new_project();
    p["info"]["name"] = "  Dam west  ";
    EXPECT_EQ(judul_jendela(std::nullopt, p, false), "Dam west \u2014 Kavreno");
    EXPECT_EQ(judul_jendela(std::string("/data/x/dam.kvrno"), p, true), "*dam.kvrno \u2014 Kavreno");
    p["info"]["name"] = " \t ";
    EXPECT_EQ(judul_jendela(std::nullopt, p, false), "Untitled \u2014 Kavreno");
    EXPECT_EQ(judul_jendela(std::nullopt, p, true), "*Untitled \u2014 Kavreno");
    EXPECT_EQ(judul_jendela(std::string(), Json::object(), false), "Untitled \u2014 Kavreno");
}

TEST(KartuTeks, NumberColourAndStatusWord) {
    EXPECT_EQ(teks_fs(1.6184), "FS = 1.618");
    EXPECT_EQ(teks_fs(std::numeric_limits<double>::infinity()), "FS = \u2014");
    EXPECT_EQ(teks_fs(std::nan("")), "FS = \u2014");
    EXPECT_EQ(warna_fs(true, true), "#1E7B3A");
    EXPECT_EQ(warna_fs(true, false), "#B3261E");
    EXPECT_EQ(warna_fs(false, true), "#B3261E");
    EXPECT_EQ(kata_status(true, true), "Satisfactory");
    EXPECT_EQ(kata_status(true, false), "Not satisfactory");
    EXPECT_EQ(kata_status(false, true), "Not converged");
}

TEST(TempatKartu, Table) {
    struct Kasus {
        int lebar, tinggi;
        std::optional<int> kw, kh;
        int kartu_w;
        int kotak_x, tepi, kx, ky, maks_h;
    };
    const Kasus kasus[] = {
        {800, 600, 64, 27, 150, 724, 61, 634, 61, 527},
        {800, 600, std::nullopt, std::nullopt, 150, 0, 28, 634, 40, 560},  // no box: y = 40
        {100, 150, 64, 27, 150, 24, 61, 8, 61, 160},                        // narrow, low canvas
        {40, 600, 64, 4, 150, 0, 38, 8, 40, 550},                            // 34 + h below 40
    };
    for (const Kasus& k : kasus) {
        const TempatKartu t = tempat_kartu(k.lebar, k.tinggi, k.kw, k.kh, k.kartu_w);
        if (k.kw) { EXPECT_EQ(t.kotak_x, k.kotak_x) << k.lebar; }
        EXPECT_EQ(t.tepi_bawah, k.tepi) << k.lebar;
        EXPECT_EQ(t.kartu_x, k.kx) << k.lebar;
        EXPECT_EQ(t.kartu_y, k.ky) << k.lebar;
        EXPECT_EQ(t.panel_maks_h, k.maks_h) << k.lebar;
    }
    EXPECT_EQ(panel_x(800, 300), 488);
    EXPECT_EQ(panel_x(200, 300), 8);
}

TEST(LabelPengali, ShortestForm) {
    EXPECT_EQ(label_pengali(1.0), "1\u00d7");
    EXPECT_EQ(label_pengali(1.5), "1.5\u00d7");
    EXPECT_EQ(label_pengali(5.0), "5\u00d7");
}
