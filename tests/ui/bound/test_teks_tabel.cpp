#include "dasar/errors.hpp"
#include "ui/bound/teks_tabel.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kavreno::ui;

namespace {

Json kol(const char* attr, const char* header, Json extra = Json::object()) {
    Json d = {{"header", header}, {"attr", attr}};
    for (auto& [k, v] : extra.items()) d[k] = v;
    return d;
}

const std::vector<Json> XY{kol("x", "x"), kol("y", "y")};

Json baris_baru() { return Json{{"x", nullptr}, {"y", nullptr}, {"tag", "keep"}}; }

// The message of a refusal, or "" when the text is read.
std::string pesan(const QString& text, const std::vector<Json>& cols = XY, std::size_t sekarang = 0,
                  bool replace = false) {
    try {
        baca_teks_tabel(text, cols, baris_baru, sekarang, replace);
    } catch (const kavreno::UserError& e) {
        return e.what();
    }
    return "";
}

std::vector<Json> baca(const QString& text, const std::vector<Json>& cols = XY) {
    return baca_teks_tabel(text, cols, baris_baru, 0, false);
}

QString ulang(const QString& s, int n) {
    QString out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

}  // namespace

TEST(TeksTabel, RefusalsNameTheRowAndChangeNothing) {
    const std::vector<Json> batas{kol("x", "x", {{"lo", 0}, {"lo_open", true}}), kol("y", "Angle", {{"hi", 90}})};
    const std::vector<Json> pilih{kol("k", "Kind", {{"kind", "choice"}, {"choices", Json::array({Json::array({"embankment", "Embankment"})})}})};
    const std::vector<std::tuple<QString, std::vector<Json>, std::string>> cases{
        {"1;2;3", XY, "Row 1: expected 2 columns in the displayed order."},
        {"1;2\n\n3", XY, "Row 3: expected 2 columns in the displayed order."},
        {"x\ty\r\n", XY, "There are no data rows."},
        {" \n\t\n  ", XY, "There are no rows to paste."},
        {"", XY, "There are no rows to paste."},
        {"\nx;y\n1;2", XY, "Row 2: x must be a finite number."},
        {"1;", XY, "Row 1: y must be a finite number."},
        {"0;1", batas, "Row 1: x is below its allowed range."},
        {"-1;1", batas, "Row 1: x is below its allowed range."},
        {"1;90.0001", batas, "Row 1: Angle exceeds its allowed range."},
        {"1;90", batas, ""},
        {"EMBANKMENT", pilih, "Row 1: unknown Kind."},
        {"embankment\nEmbankment", pilih, ""},
    };
    for (const auto& [text, cols, want] : cases) EXPECT_EQ(pesan(text, cols), want) << text.toStdString();
    // Four fields, split at commas, where two were expected.
    EXPECT_EQ(pesan("1,5,2,5"), "Row 1: expected 2 columns in the displayed order.");
}

TEST(TeksTabel, SeparatorsHeadingsAndLineEnds) {
    auto xy = [](const std::vector<Json>& rows) {
        std::vector<std::pair<double, double>> out;
        for (const Json& r : rows) {
            EXPECT_EQ(r.at("tag"), "keep");  // columns not read keep the factory's values
            out.emplace_back(r.at("x").get<double>(), r.at("y").get<double>());
        }
        return out;
    };
    using V = std::vector<std::pair<double, double>>;
    EXPECT_EQ(xy(baca("X;Y\n1;2")), (V{{1, 2}}));
    EXPECT_EQ(xy(baca("Offset (m);Level (m)\n3;4")), (V{{3, 4}}));
    EXPECT_EQ(xy(baca("1,5;2,5")), (V{{1.5, 2.5}}));
}

TEST(TeksTabel, TabsWinAndLinesEndAnyWay) {
    // "1;2" and "3,5;4" become the two tab-separated fields.
    std::vector<Json> r = baca_teks_tabel("1\t2\n3,5\t4", XY, baris_baru, 0, false);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].at("x").get<double>(), 3.5);
    for (const QString& text : {QString("1;2\r\n3;4\r\n"), QString("1;2\r3;4"), QString("1;2\n3;4\n"),
                                QString(QChar(0xFEFF)) + QChar(0xFEFF) + "1;2\n3;4"}) {
        r = baca(text);
        ASSERT_EQ(r.size(), 2u) << text.toStdString();
        EXPECT_EQ(r[1].at("y").get<double>(), 4.0);
    }
    // One data column: each line is one value, commas are decimal commas.
    const std::vector<Json> satu{kol("x", "x")};
    r = baca("1,5\n2", satu);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].at("x").get<double>(), 1.5);
    // A quoted field keeps separators and line breaks; text columns are trimmed.
    const std::vector<Json> teks{kol("n", "Name", {{"kind", "text"}}), kol("x", "x")};
    r = baca("\"a;\"\"b\"\"\n c\";7", teks);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].at("n"), "a;\"b\"\n c");
    // A first line whose numeric field is empty is a heading, without a message.
    r = baca("My label;\nA ; 1", teks);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].at("n"), "A");
}

TEST(TeksTabel, OverLongFieldGivesASentence) {
    const QString panjang = ulang("1", static_cast<int>(FIELD_MAKS) + 1);
    const std::string m1 = pesan(panjang + ";2");
    EXPECT_NE(m1.find("longer than 131072 characters"), std::string::npos) << m1;
    const std::string m2 = pesan(panjang, {kol("x", "x")});
    EXPECT_NE(m2.find("longer than 131072 characters"), std::string::npos) << m2;
}

TEST(TeksTabel, RowLimit) {
    EXPECT_EQ(pesan("1;2", XY, 9999), "");
    EXPECT_EQ(pesan("1;2\n3;4", XY, 9999), "A table can contain at most 10000 rows.");
    const QString banyak = ulang("1;2\n", 10000);
    EXPECT_EQ(pesan(banyak, XY, 5000, true), "");
    EXPECT_EQ(pesan(banyak + "1;2", XY, 0, true), "A table can contain at most 10000 rows.");
}

TEST(TeksTabel, CopyTextAndRoundTrip) {
    const std::vector<Json> cols{kol("x", "x"), kol("k", "Kind", {{"kind", "choice"}, {"choices", Json::array({Json::array({1, "One"}), Json::array({2, "Two"})})}}),
                                kol("n", "Name", {{"kind", "text"}})};
    EXPECT_EQ(tulis_teks_tabel(cols, Json::array(), "."), "x\tKind\tName\r\n");
    Json rows = Json::array({Json{{"x", 100.0}, {"k", 1}, {"n", "a\tb"}}, Json{{"x", 1e-5}, {"k", 2}, {"n", "say \"hi\""}},
                           Json{{"x", 0.30000000000000004}, {"k", 2}, {"n", ""}}});
    const QString teks = tulis_teks_tabel(cols, rows, ",");
    EXPECT_EQ(teks, "x\tKind\tName\r\n100,0\t1\t\"a\tb\"\r\n1e-05\t2\t\"say \"\"hi\"\"\"\r\n0,30000000000000004\t2\t\r\n");
    auto fab = [] { return Json::object(); };
    for (const QString& titik : {QString("."), QString(",")}) {
        const std::vector<Json> back = baca_teks_tabel(tulis_teks_tabel(cols, rows, titik), cols, fab, 3, false);
        ASSERT_EQ(back.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(back[i].at("x").get<double>(), rows[i].at("x").get<double>());
            EXPECT_EQ(back[i].at("k"), rows[i].at("k"));
            EXPECT_EQ(back[i].at("n"), rows[i].at("n"));
        }
    }
    // A single empty field is written as two quotes; null, flags and whole numbers.
    EXPECT_EQ(tulis_teks_tabel({kol("n", "Name", {{"kind", "text"}})}, Json::array({Json{{"n", ""}}}), "."), "Name\r\n\"\"\r\n");
    EXPECT_EQ(teks_sel(Json(), "."), "");
    EXPECT_EQ(teks_sel(true, "."), "True");
    EXPECT_EQ(teks_sel(-7, ","), "-7");
    EXPECT_EQ(teks_sel(1e16, ","), "1e+16");
    // A null number is copied empty and refused on paste.
    const std::string m = [&] {
        try {
            baca_teks_tabel(tulis_teks_tabel(XY, Json::array({Json{{"x", nullptr}, {"y", 1.0}}}), "."), XY, fab, 0, false);
        } catch (const kavreno::UserError& e) {
            return std::string(e.what());
        }
        return std::string();
    }();
    EXPECT_EQ(m, "Row 1: x must be a finite number.");
}

TEST(TeksTabel, Words) {
    for (const char* s : {"x", "", "Level (m)", "1e"}) EXPECT_TRUE(kata(s)) << s;
    for (const char* s : {"1", "1,5", " -2.5e3 ", "1_000", "inf", "NaN", "Infinity", "2*3", ".5"}) EXPECT_FALSE(kata(s)) << s;
}
