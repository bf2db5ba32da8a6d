// The workflow's step tables and the description helpers.
#include "dasar/errors.hpp"
#include "ui/steps/langkah.hpp"

#include <QDialog>
#include <QFontMetrics>
#include <QLabel>

#include <gtest/gtest.h>

#include <set>

using namespace kavreno::ui;
using kavreno::project::Json;

// TITLES and STEPS must keep the same order, because the loop compares them by position. TITLES
// holds an entry more: "annotations" has a title, but its key does not appear among the steps. An
// unknown key gives an empty title instead of an error.
TEST(Langkah, TitlesHoldTheElevenStepsAndAnnotations) {
    EXPECT_EQ(TITLES.size(), 12u);
    std::set<std::string_view> kunci;
    for (std::size_t i = 0; i < STEPS.size(); ++i) {
        EXPECT_EQ(TITLES[i].first, STEPS[i].key);
        EXPECT_EQ(TITLES[i].second, STEPS[i].title);
        kunci.insert(STEPS[i].key);
    }
    EXPECT_EQ(judul_langkah("geometry"), "Interfaces");
    EXPECT_EQ(judul_langkah("annotations"), "Annotations");
    EXPECT_EQ(kunci.count("annotations"), 0u);
    EXPECT_EQ(judul_langkah("nope"), "");
    // GAMBAR is a dialog result of its own. If it equalled a Qt code, leaving a step for the
    // canvas would read as OK or Cancel.
    EXPECT_NE(GAMBAR, QDialog::Accepted);
    EXPECT_NE(GAMBAR, QDialog::Rejected);
}

TEST(Langkah, FieldAndColumnHoldTheFiveEntriesAndTheFurtherOnes) {
    const Json f = field("R", "Radius", "length", 0.01);
    // A bound left out is stored as null, not omitted.
    EXPECT_EQ(f, (Json{{"key", "R"}, {"label", "Radius"}, {"unit", "length"}, {"lo", 0.01}, {"hi", nullptr}}));
    const Kolom c = col("u", "Pore pressure u", "stress");
    EXPECT_EQ(c.d, (Json{{"attr", "u"}, {"header", "Pore pressure u"}, {"unit", "stress"}, {"lo", nullptr},
                        {"hi", nullptr}}));
    // Further entries are kept beside the five and never replace one of them.
    const Json g = field("k", "K", nullptr, nullptr, 5, Json{{"kind", "int"}, {"hi", 9}, {"tip", "t"}});
    // The argument 5 wins over the 9 among the further entries. Five fixed entries plus kind and
    // tip make 7.
    EXPECT_EQ(g["hi"], 5);
    EXPECT_EQ(g["kind"], "int");
    EXPECT_EQ(g["tip"], "t");
    EXPECT_EQ(g.size(), 7u);
    const Kolom w = col("x", "X", nullptr, nullptr, nullptr, Json{{"width", 150}}, [](const Json&) { return false; });
    EXPECT_EQ(w.d["width"], 150);
    ASSERT_TRUE(w.used);
    EXPECT_FALSE(w.used(Json::object()));
}

TEST(Langkah, PointRowsAndBack) {
    EXPECT_EQ(_xy_rows(Json::array()), Json::array());
    EXPECT_EQ(_xy_points(Json::array()), Json::array());
    // The third number, 7, is dropped, and the integers 1 and 2 become floating-point numbers.
    const Json rows = _xy_rows(Json::array({Json::array({1, 2, 7})}));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0]["x"].is_number_float());
    EXPECT_EQ(rows[0]["x"].get<double>(), 1.0);
    EXPECT_EQ(rows[0]["y"].get<double>(), 2.0);
    EXPECT_EQ(rows[0].size(), 2u);
    const Json pts = _xy_points(Json::array({Json{{"x", 1.5}, {"y", -2}}}));
    // The way back does not convert: -2 is written as an integer, not as -2.0.
    EXPECT_EQ(pts.dump(), "[[1.5,-2]]");
    // A point that is too short, a text coordinate and a missing key each raise their own error
    // type.
    EXPECT_THROW(_xy_rows(Json::array({Json::array({1})})), kavreno::IndexError);
    EXPECT_THROW(_xy_rows(Json::array({Json::array({1, "a"})})), kavreno::TypeError);
    EXPECT_THROW(_xy_points(Json::array({Json{{"x", 1}}})), kavreno::KeyError);
}

TEST(Langkah, FixedCaptionKeepsThreeLinesWhateverItsText) {
    std::unique_ptr<QLabel> l(_ket_tetap(QString(400, QChar('w')) + QStringLiteral(" end")));
    // Equal minimum and maximum fix the height: with a line spacing of 15 it is 3 * 15 + 6 = 51.
    const int h = 3 * QFontMetrics(l->font()).lineSpacing() + 6;
    EXPECT_EQ(l->minimumHeight(), h);
    EXPECT_EQ(l->maximumHeight(), h);
    EXPECT_EQ(l->alignment(), Qt::AlignTop | Qt::AlignLeft);
    EXPECT_EQ(l->objectName(), "Caption");
}
