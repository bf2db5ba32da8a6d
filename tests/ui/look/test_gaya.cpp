#include "dasar/errors.hpp"
#include "ui/look/gaya.hpp"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace kavreno::ui;

namespace {
int count(const std::string& s, const std::string& what) {
    int n = 0;
    for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + what.size())) ++n;
    return n;
}
}  // namespace

TEST(Palette, SoilColour) {
    struct Fall {
        const char* color;
        long long idx;
        const char* want;
    } const faelle[] = {
        {"", 0, "#E7C66B"},         {"", 3, "#7FA0B5"},       {" #e7c66b ", 1, "#C9A24B"},
        {" #B5462E ", 5, "#B5462E"}, {"", 12, "#9FB87A"},     {"#E7C66B", -1, "#B0A0C0"},
        {"red", 0, "red"},
    };
    for (const Fall& f : faelle) EXPECT_EQ(soil_color(f.color, f.idx), f.want) << f.color << " " << f.idx;
}

TEST(Palette, ValuesAndSizes) {
    EXPECT_EQ(LIGHT().size(), 57u);
    for (const auto& [k, v] : LIGHT()) {
        ASSERT_EQ(v.size(), 7u) << k;
        EXPECT_EQ(v.front(), '#');
    }
    EXPECT_EQ(warna_palet(LIGHT(), "text"), "#25303A");
    EXPECT_EQ(FIELD_CONTENT_H, 19);
    EXPECT_EQ(BTN_CONTENT_H, 17);
    EXPECT_EQ(SERIES_COLORS[2], "#2E7D52");
}

TEST(StyleSheet, RulesAndFolders) {
    const std::string q = build_qss(LIGHT());
    EXPECT_EQ(count(q, " { "), 153);  // the 149 rules, the three named below and the pinned field height
    for (const char* s : {"QLabel#ErrorText { color: #B3261E; }","QLabel#HoverReadout { background-color: #FFFFFF; color: #25303A; border: 1px solid #AEB7BE",
                          "QFrame#StepHint { background: transparent; border: none; }",
                          "QLabel#StepHintText { color: #5C6873; font-size: 12px; }",
                          "min-height: 17px; max-height: 17px",
                          "QComboBox { min-height: 19px; max-height: 19px; }",
                          "QSpinBox, QDoubleSpinBox { min-width: 104px; max-width: 120px; }"})
        EXPECT_NE(q.find(s), std::string::npos) << s;
    EXPECT_EQ(q.find("__ICON_DIR_URL__"), std::string::npos);
    EXPECT_EQ(q.find('{' + std::string("text}")), std::string::npos);
    const std::string chevron = ICON_DIR_URL() + "/chevron-down.svg";
    EXPECT_NE(q.find("url(\"" + chevron + "\")"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(chevron));
    EXPECT_TRUE(std::filesystem::exists(IMG_DIR_URL() + "/menu_gutter.png"));
    EXPECT_NE(ICON_DIR_URL().back(), '/');
}

TEST(StyleSheet, MissingKeyIsNamed) {
    Palet p = LIGHT();
    p.erase("accent_hover");
    try {
        build_qss(p);
        FAIL() << "no error";
    } catch (const kavreno::KeyError& e) {
        EXPECT_NE(std::string(e.what()).find("accent_hover"), std::string::npos);
    }
}

// Buttons and the fields beside them keep one 23-pixel grid.
TEST(StyleSheet, SampleDialogSizes) {
    QDialog d;
    auto* v = new QVBoxLayout(&d);
    auto* row = new QHBoxLayout;
    auto* le = new QLineEdit("12.5");
    auto* sb = new QSpinBox;
    auto* cb = new QComboBox;
    cb->addItems({"Free", "Fixed"});
    auto* ok = new QPushButton("OK");
    row->addWidget(le);
    row->addWidget(sb);
    row->addWidget(cb);
    row->addWidget(ok);
    v->addLayout(row);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    v->addWidget(box);
    d.show();
    d.adjustSize();
    EXPECT_EQ(ok->size(), QSize(75, 23));
    EXPECT_GE(box->button(QDialogButtonBox::Ok)->width(), 106);
    EXPECT_EQ(box->button(QDialogButtonBox::Ok)->height(), 23);
    EXPECT_EQ(le->height(), 23);
    EXPECT_EQ(sb->height(), 23);
    EXPECT_EQ(cb->height(), 23);
    EXPECT_GE(sb->width(), 104);
    EXPECT_LE(sb->width(), 120);
}
