// The report list: its cells, the sections and their rows as the engineer reads them.
#include "laporan/laporan.hpp"

#include "project/core/json_access.hpp"
#include "project/hitung/hitung.hpp"
#include "project/core/proyek.hpp"
#include "project/hitung/result_tables.hpp"

#include "app/png_uji.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kavreno::app;
using kavreno::project::Json;
using kavreno::project::example_project;
using kavreno::project::new_project;

namespace {

// The em dash that a cell shows when it has no finite number or no entry to show.
const std::string STRIP = "\u2014";

// The keys in report order, so a comparison with a list checks both which sections are present and
// their sequence.
std::vector<std::string> kunci_bagian(const Laporan& L) {
    std::vector<std::string> k;
    for (const auto& b : L) k.push_back(b.key);
    return k;
}

// The result refers into L. A test that keeps it must hold the report in a variable, as L_b and
// L_r do; a temporary report is good only within the expression that creates it.
const Bagian& bagian(const Laporan& L, const std::string& key) {
    for (const auto& b : L)
        if (b.key == key) return b;
    throw std::runtime_error("no section " + key);
}

// Matches the kind as well as the title, so a paragraph or picture with the same title is passed
// over. The reference lives as long as the section it came from.
const Blok& tabel(const Bagian& b, const std::string& judul) {
    for (const auto& x : b.blocks)
        if (x.jenis == "table" && x.judul == judul) return x;
    throw std::runtime_error("no table " + judul);
}

std::vector<std::string> teks_baris(const std::vector<Sel>& r) {
    std::vector<std::string> t;
    for (const auto& c : r) t.push_back(teks_sel(c));
    return t;
}

// The value cell of an Item/Value table row.
std::string nilai(const Blok& t, const std::string& item) {
    // Compares the displayed text of the first cell and returns that of the second. A missing
    // label gives a marker instead of an exception, so the failed comparison prints which label
    // was absent and the test carries on.
    for (const auto& r : t.rows)
        if (teks_sel(r[0]) == item) return teks_sel(r[1]);
    return "<missing " + item + ">";
}


// Switches off the input sections. The project section stays, and so do pictures and results when
// there are any.
Json bagian_off() { return Json{{"inputs", false}}; }

}  // namespace

TEST(ReportCells, NumberTextAndPngSize) {
    EXPECT_EQ(_n(Json()), STRIP);
    EXPECT_EQ(_n(std::numeric_limits<double>::quiet_NaN()), STRIP);
    EXPECT_EQ(_n(-std::numeric_limits<double>::infinity()), STRIP);
    // The double nearest 2.675 lies slightly below it, so two decimals give 2.67. The next value,
    // 0.125, is stored exactly and is a true tie, which goes to the even digit: 0.12.
    EXPECT_EQ(_n(2.675, 2), "2.67");
    EXPECT_EQ(_n(0.125, 2), "0.12");
    // A value that rounds to zero is read without a sign.
    EXPECT_EQ(_n(-0.0), "0.000");
    EXPECT_EQ(_n(-0.0004, 3), "0.000");
    EXPECT_EQ(_n(Json(-0.004), 2), "0.00");
    // The sign is dropped only when the rounded value is zero; -0.006 rounds to -0.01 and keeps
    // it.
    EXPECT_EQ(_n(-0.006, 2), "-0.01");
    EXPECT_EQ(_n(Json(3)), "3.000");
    // A number cell holds the value and its text separately. Showing it returns the stored text,
    // so 1.5 reads as 1.50 without being formatted again.
    Num n{1.5, "1.50"};
    EXPECT_EQ(teks_sel(n), "1.50");
    EXPECT_TRUE(_is_number(n));
    EXPECT_FALSE(_is_number(Sel(true)));
    // Bytes that do not begin with the PNG signature give a size of 0 by 0 and no error, so
    // callers can tell another format by it.
    EXPECT_EQ(png_size(""), (std::pair<std::uint32_t, std::uint32_t>(0, 0)));
    EXPECT_EQ(png_size("\xFF\xD8\xFF\xE0 jpeg"), (std::pair<std::uint32_t, std::uint32_t>(0, 0)));
    EXPECT_EQ(png_size(png_palsu(1800, 900)), (std::pair<std::uint32_t, std::uint32_t>(1800, 900)));
    // The top bit of the width is set, so this fails if the four bytes are put together as a
    // signed number.
    EXPECT_EQ(png_size(png_palsu(0x80000000u, 1)).first, 0x80000000u);
    // Here the signature is right but nothing follows it. A cut-off PNG is an error, unlike a file
    // of another format.
    EXPECT_THROW(png_size("\x89PNG\r\n\x1a\n"), kavreno::UserError);
}

TEST(ReportComposition, SectionsOfANewProject) {
    // A null result stands for a project that has not been run, so no results section follows the
    // inputs.
    const Laporan L = susun(new_project(), Json());
    EXPECT_EQ(kunci_bagian(L), (std::vector<std::string>{"project", "settings", "geometry", "materials", "water", "analysis"}));
    const Blok& p = L[0].blocks.at(0);
    std::vector<std::string> label;
    for (const auto& r : p.rows) label.push_back(teks_sel(r[0]));
    EXPECT_EQ(label, (std::vector<std::string>{"Project Title", "Company", "Designer", "Date", "Notes"}));
    const Blok& s = tabel(bagian(L, "settings"), "Settings");
    EXPECT_EQ(nilai(s, "Unit weight of water"), "10.000 kN/m\u00b3");
    EXPECT_EQ(nilai(s, "Required FS \u2014 permanent"), "1.50");
    EXPECT_EQ(nilai(s, "Required FS \u2014 seismic"), "1.10");
    // Water follows Soils directly when there is no reinforcement and no load.
    EXPECT_EQ(tabel(bagian(L, "water"), "Water").rows.size(), 1u);
    const Blok& a = tabel(bagian(L, "analysis"), "Analysis settings");
    EXPECT_EQ(a.rows.size(), 4u);
    EXPECT_EQ(nilai(a, "Design situation"), "Permanent");
}

TEST(ReportComposition, InputsOffAndPictures) {
    Json p = new_project();
    const std::string png = png_palsu(1800, 900);
    // The model picture is passed in but does not appear: without inputs there is no geometry
    // section for it to head, and without a result no results section either.
    EXPECT_EQ(kunci_bagian(susun(p, Json(), png, bagian_off())), (std::vector<std::string>{"project"}));
    std::string b64 = base64_encode(png);
    std::string pecah;
    // Puts a line break after every four characters, as wrapped base64 has. The second picture
    // must still decode to the same bytes as the first.
    for (std::size_t i = 0; i < b64.size(); i += 4) pecah += b64.substr(i, 4) + "\n";
    // A stored picture without bytes, or whose bytes are another format, is said to be left out.
    p["pictures"] = Json::array({Json{{"png", b64}, {"title", "Section A"}}, Json{{"png", pecah}, {"title", ""}},
                                Json{{"png", ""}, {"title", "Detail"}},
                                Json{{"png", base64_encode("GIF89a\x01\x00\x01\x00")}, {"title", ""}}});
    const Laporan L = susun(p, Json(), std::nullopt, bagian_off());
    EXPECT_EQ(kunci_bagian(L), (std::vector<std::string>{"project", "pictures"}));
    const auto& bl = L[1].blocks;
    ASSERT_EQ(bl.size(), 4u);
    EXPECT_EQ(bl[0].judul, "Section A");
    // An untitled picture is named by its place in the list, counted from 1. Pictures that are
    // left out keep their place, so the last one below is Picture 4 although the third was
    // dropped.
    EXPECT_EQ(bl[1].judul, "Picture 2");
    EXPECT_EQ(bl[0].png, png);
    EXPECT_EQ(bl[1].png, png);
    EXPECT_EQ(bl[2].jenis, "p");
    EXPECT_EQ(bl[2].judul, "The picture \u201cDetail\u201d is left out: it holds no PNG picture.");
    EXPECT_EQ(bl[3].jenis, "p");
    EXPECT_EQ(bl[3].judul, "The picture \u201cPicture 4\u201d is left out: it holds no PNG picture.");
    // Three characters are not a whole base64 group of four. Text that cannot be decoded stops the
    // report, whereas an empty string above only led to a sentence about the picture.
    p["pictures"][0]["png"] = "abc";
    EXPECT_THROW(susun(p, Json()), kavreno::UserError);
    // A record without the png key at all is an error too, of a different type from undecodable
    // text.
    p["pictures"][0] = Json{{"title", "no bytes"}};
    EXPECT_THROW(susun(p, Json()), kavreno::KeyError);
    // The model picture heads the geometry without a result.
    Json q = new_project();
    const Laporan G = susun(q, Json(), png);
    EXPECT_EQ(bagian(G, "geometry").blocks[0].jenis, "image");
    EXPECT_EQ(bagian(G, "geometry").blocks[0].judul, "Slope geometry and input");
}

TEST(ReportComposition, SettingsByVerification) {
    struct Kasus {
        std::string ver, label, nilai_;
    };
    // The label sought depends on the verification chosen, so each case names its own. The LRFD
    // and polygonal/circular factors keep two decimals, while the partial factors drop trailing
    // zeros: 1.4 and 1/1, not 1.40 and 1.00/1.00.
    const Kasus kasus[] = {
        {"lrfd", "LRFD Service I", "ES 1.00\u20131.00 \u00b7 LL 0.00\u20131.00 \u00b7 \u03c6SS 0.65"},
        {"lrfd", "LRFD Extreme I", "ES 0.75\u20131.50 \u00b7 LL 0.00\u20131.75 \u00b7 \u03c6SS 0.90"},
        {"cn", "Required FS \u2014 transient", "polygonal 1.35 \u00b7 circular 1.30"},
        {"cn", "Required FS \u2014 seismic", "polygonal 1.15 \u00b7 circular 1.15"},
        {"en1997", "Partial factors",
         "\u03b3\u03c6\u2032 1.25 \u00b7 \u03b3c\u2032 1.25 \u00b7 \u03b3cu 1.4 \u00b7 \u03b3G 1/1 \u00b7 \u03b3Q 1.3 \u00b7 \u03b3R 1 \u00b7 \u03b3w 1"},
        {"limit", "Reduction of tan \u03c6\u2032", "1.00"},
    };
    for (const auto& k : kasus) {
        Json p = new_project();
        p["options"]["verification"] = k.ver;
        EXPECT_EQ(nilai(tabel(bagian(susun(p, Json()), "settings"), "Settings"), k.label), k.nilai_) << k.ver;
    }
    Json p = new_project();
    p["options"]["verification"] = "en1997";
    // The other approach moves the factors from the soil to the loads and the resistance: the 1.25
    // on strength becomes 1, while the first permanent load factor goes from 1 to 1.35 and the
    // resistance factor from 1 to 1.1.
    p["options"]["approach"] = "DA2";
    EXPECT_EQ(nilai(tabel(bagian(susun(p, Json()), "settings"), "Settings"), "Partial factors"),
              "\u03b3\u03c6\u2032 1 \u00b7 \u03b3c\u2032 1 \u00b7 \u03b3cu 1 \u00b7 \u03b3G 1.35/1 \u00b7 \u03b3Q 1.5 \u00b7 \u03b3R 1.1 \u00b7 \u03b3w 1");
    // An unknown verification has no set of rows to show, so it throws. Unknown words for the
    // method, the surface, the situation and the approach are printed instead, as the next test
    // checks.
    p["options"]["verification"] = "nope";
    EXPECT_THROW(susun(p, Json()), kavreno::KeyError);
}

TEST(ReportComposition, WordsTheChecksRefuseAreShownAsTheFileHoldsThem) {
    // Such a file opens and its run is refused with a finding; the report of its inputs
    // shows the word instead of failing.
    Json p = new_project();
    p["analysis"]["method"] = "unknown";
    p["analysis"]["surface"] = "";
    p["analysis"]["situation"] = "weird";
    const Laporan L = susun(p, Json());
    const auto& t = tabel(bagian(L, "analysis"), "Analysis settings");
    EXPECT_EQ(nilai(t, "Method"), "unknown");
    // An empty word stays empty; it is not replaced by the dash that a null number gets.
    EXPECT_EQ(nilai(t, "Slip surface"), "");
    EXPECT_EQ(nilai(t, "Design situation"), "weird");
    p["options"]["verification"] = "en1997";
    p["options"]["approach"] = "DA9";
    EXPECT_EQ(nilai(tabel(bagian(susun(p, Json()), "settings"), "Settings"), "Design approach"), "DA9");
}

TEST(ReportComposition, UsUnitsPointTable) {
    // The point is given in metres and converted for display: 10 × 3.2808 = 32.808 ft. The unit in
    // the headings changes with it.
    const Blok t = _xy_tabel("G", Json::array({Json::array({0.0, 10.0})}), "US");
    EXPECT_EQ(t.header, (std::vector<std::string>{"No", "x [ft]", "y [ft]"}));
    EXPECT_EQ(teks_baris(t.rows[0]), (std::vector<std::string>{"1", "0.000", "32.808"}));
    // The row number is an integer cell, not text and not a measured value with decimals.
    EXPECT_TRUE(std::holds_alternative<std::int64_t>(t.rows[0][0]));
    const Num* y = std::get_if<Num>(&t.rows[0][2]);
    ASSERT_NE(y, nullptr);
    // Exact equality is meant: the cell keeps the converted value in full precision, and only its
    // text is rounded to three decimals.
    EXPECT_EQ(y->raw, 10.0 * 3.280839895013123);
    // A record without a direction reads like one set to auto.
    EXPECT_EQ(_arah_teks(Json::object()), "into the slope");
    Json p = new_project();
    p["options"]["units"] = "US";
    const Laporan L = susun(p, Json());
    // 10 kN/m³ is the same unit weight as 63.659 pcf; the project keeps the metric value and only
    // the report converts it.
    EXPECT_EQ(nilai(tabel(bagian(L, "settings"), "Settings"), "Unit weight of water"), "63.659 pcf");
    EXPECT_EQ(nilai(tabel(bagian(L, "settings"), "Settings"), "Units"), "US customary (kip, ft, ksf)");
    EXPECT_EQ(_arah_teks(Json{{"direction", "left"}}), "to the left");
}

TEST(ReportComposition, GeometryAndSoils) {
    Json p = new_project();
    const std::string id = p["materials"][0]["id"];
    p["materials"][0]["name"] = "Fill";
    // A total-stress soil is shown with a friction angle of 0 (undrained). The uc value set next
    // to it must not show up in the report, which is why it is given here.
    p["materials"][0]["total"] = true;
    p["materials"][0]["uc"] = 5.0;
    // The stages are deliberately incomplete: the first has no points, the second has only a type,
    // and the third names a material that does not exist. Each must still get a block, with a dash
    // for the unknown material.
    p["earthwork"] = Json{{"items", Json::array({Json{{"type", "embankment"}, {"material", id}, {"points", Json::array()}},
                                               Json{{"type", "cut"}}, Json{{"type", "embankment"}, {"material", "zzz"}}})}};
    const Laporan L = susun(p, Json());
    const Bagian& g = bagian(L, "geometry");
    std::vector<std::string> judul;
    for (const auto& b : g.blocks) judul.push_back(b.judul);
    ASSERT_GE(judul.size(), 5u);
    EXPECT_EQ(judul[0], "Model extent");
    EXPECT_EQ(judul[1], "Ground surface");
    // Counted from the end, because the number of interface blocks between the ground surface and
    // the stages depends on the project.
    EXPECT_EQ(judul[judul.size() - 3], "Stage earthwork 1: Embankment (Fill)");
    EXPECT_EQ(judul[judul.size() - 2], "Stage earthwork 2: Earth cut");
    EXPECT_EQ(judul.back(), "Stage earthwork 3: Embankment (\u2014)");
    const Bagian& s = bagian(L, "materials");
    const Blok& sp = tabel(s, "Soil parameters");
    EXPECT_EQ(teks_sel(sp.rows[0][2]), STRIP);
    EXPECT_EQ(teks_sel(sp.rows[0][4]), "0 (undrained)");
    EXPECT_EQ(teks_sel(sp.rows[0][5]), "Total (cu)");
    const Blok& ex = s.blocks.at(1);
    EXPECT_EQ(ex.judul, "Additional soil parameters");
    ASSERT_EQ(ex.rows.size(), 1u);  // no uc row for a total-stress soil
    EXPECT_EQ(teks_sel(ex.rows[0][1]), "Total stress (undrained): pore pressure not applied");
    EXPECT_EQ(s.blocks.at(2).judul, "Assignment");
}

// The model edges in either order: the report's left edge is the smaller of the pair.
TEST(ReportComposition, ModelExtentOfASwappedPair) {
    Json urut = example_project(), tukar = example_project();
    std::swap(tukar["geometry"]["x_min"], tukar["geometry"]["x_max"]);
    const Laporan a = susun(urut, Json()), b = susun(tukar, Json());
    for (const char* baris : {"Model left x", "Model right x", "Model bottom elevation"})
        EXPECT_EQ(nilai(tabel(bagian(b, "geometry"), "Model extent"), baris),
                  nilai(tabel(bagian(a, "geometry"), "Model extent"), baris))
            << baris;
    // Agreement between the two reports would also hold if both were wrong in the same way, so the
    // left edge is pinned to a number as well.
    EXPECT_EQ(nilai(tabel(bagian(b, "geometry"), "Model extent"), "Model left x"), "-10.000 m");
}

TEST(ReportComposition, ReinforcementRows) {
    Json p = new_project();
    // A reference into the project: the records assigned through it below are what the report
    // reads.
    auto& r = p["reinforcement"];
    r["anchors"] = Json::array({Json{{"x", 10.0}, {"y", 5.0}, {"length", 8.0}, {"root", 6.0}, {"angle", 15.0}, {"direction", "auto"},
                                   {"spacing", 2.0}, {"force", 150.0}}});
    // This nail carries values for more than one mode. With bond chosen, the text gives the bond
    // strength and hole diameter and not the pullout of 50; with bar chosen, it gives the formula
    // with the bar diameter and fy. A head strength of zero reads as a free head.
    r["nails"] = Json::array({Json{{"x", 1.0}, {"y", 2.0}, {"length", 6.0}, {"angle", 10.0}, {"spacing", 1.5}, {"pullout_mode", "bond"},
                                 {"pullout", 50.0}, {"bond", 100.0}, {"diameter", 0.1}, {"strength_mode", "bar"}, {"bar_diameter", 0.032},
                                 {"fy", 500000.0}, {"head", 0.0}}});
    // In calculate mode the capacity cell shows the coefficient C, although a pullout of 30 is
    // stored too. The fixed flag is the integer 1 here, not a boolean, and must still read as
    // Fixed.
    r["geotextiles"] = Json::array({Json{{"x1", 0.0}, {"y1", 0.0}, {"x2", 5.0}, {"y2", 0.0}, {"strength", 40.0}, {"capacity_mode", "calculate"},
                                       {"pullout", 30.0}, {"C", 0.8}, {"fixed", 1}}});
    // The first pile has one shear value and a rectangular section. The second takes its shear
    // from a table over depth, so its row says per depth and the table gets a block of its own.
    r["piles"] = Json::array({Json{{"x", 12.0}, {"y", 3.0}, {"length", 10.0}, {"spacing", 2.0}, {"shear", 100.0}, {"section", "rectangular"},
                                 {"sx", 0.6}, {"sy", 0.8}},
                             Json{{"x", 14.0}, {"y", 3.0}, {"length", 10.0}, {"spacing", 2.0}, {"distribution", "table"}, {"factor", 1.2},
                                 {"demand", Json::array({Json::array({1.0, 10.0}), Json::array({2.0, 20.0}), Json::array({3.0, 30.0})})}}});
    const Laporan L_b = susun(p, Json());
    const Bagian& b = bagian(L_b, "reinforcement");
    // One table for each of the four kinds of reinforcement, plus the demand table of the second
    // pile.
    ASSERT_EQ(b.blocks.size(), 5u);
    EXPECT_EQ(teks_baris(tabel(b, "Anchors").rows[0]),
              (std::vector<std::string>{"1", "10.000", "5.000", "8.000", "6.000", "15.0", "into the slope", "2.000", "150.000"}));
    const auto nail = teks_baris(tabel(b, "Nails").rows[0]);
    EXPECT_EQ(nail[7], "bond 100.000 kPa, hole 0.100 m");
    EXPECT_EQ(nail[8], "\u03c0\u00b7ds\u00b2/4\u00b7fy: ds 0.032 m, fy 500000 kPa");
    EXPECT_EQ(nail[9], "free head");
    const auto geo = teks_baris(tabel(b, "Geotextiles").rows[0]);
    EXPECT_EQ(geo[6], "calculated, C = 0.80");
    EXPECT_EQ(geo[7], "Fixed");
    const Blok& pl = tabel(b, "Stabilizing piles");
    EXPECT_EQ(teks_sel(pl.rows[0][5]), "0.600 \u00d7 0.800");
    EXPECT_EQ(teks_sel(pl.rows[1][6]), "per depth");
    EXPECT_EQ(teks_sel(pl.rows[1][8]), "shear demand table \u00d7 1.20");
    EXPECT_EQ(tabel(b, "Pile 2: shear demand table (Pondrix)").rows.size(), 3u);
    p["options"]["units"] = "US";
    // The same anchor again in the other units: its length of 8 m becomes 26.247 ft.
    EXPECT_EQ(teks_sel(tabel(bagian(susun(p, Json()), "reinforcement"), "Anchors").rows[0][3]), "26.247");
}

TEST(ReportComposition, LoadsAndEarthquake) {
    Json p = new_project();
    // The strip load leaves out name, q2 and angle, which show as an empty cell, a dash and 0.0.
    // The trapezoidal load gives the last two.
    p["loads"]["surcharges"] = Json::array({Json{{"type", "strip"}, {"kind", "permanent"}, {"x1", 10.0}, {"x2", 15.0}, {"q", 20.0}},
                                           Json{{"type", "trapezoidal"}, {"x1", 0.0}, {"x2", 1.0}, {"q", 10.0}, {"q2", 30.0}, {"angle", 12.25}}});
    p["loads"]["seismic_standard"] = "gb50111";
    p["loads"]["kh"] = 0.2;
    p["loads"]["kv"] = 0.1;
    p["loads"]["ci"] = 0.25;
    p["loads"]["cz"] = 1.0;
    p["loads"]["c0"] = 0.65;
    const Laporan L_b = susun(p, Json());
    const Bagian& b = bagian(L_b, "loads");
    const Blok& s = tabel(b, "Surcharges");
    EXPECT_EQ(teks_baris(s.rows[0]),
              (std::vector<std::string>{"1", "", "Strip", "Permanent", "10.000", "15.000", "20.000 kPa", STRIP, "0.0"}));
    EXPECT_EQ(teks_sel(s.rows[1][7]), "30.000 kPa");
    // 12.25 is stored exactly and is a tie at one decimal, so it goes to the even digit: 12.2.
    EXPECT_EQ(teks_sel(s.rows[1][8]), "12.2");
    const Blok& e = tabel(b, "Earthquake");
    EXPECT_EQ(e.rows.size(), 7u);
    // The expected figures are 0.2 × 0.25 = 0.05 for Kh and 0.1 × 0.25 × 0.65 = 0.01625 for Kv,
    // shown with four decimals. With cz at 1.0, that factor changes neither.
    EXPECT_EQ(nilai(e, "Effective Kh / Kv (before distribution)"), "0.0500 / 0.0163");
}

TEST(ReportComposition, WaterAndAnalysisTexts) {
    Json p = new_project();
    p["water"]["type"] = "ru";
    p["water"]["ru"] = 0.25;
    p["water"]["ru_isolines"] = Json::array({Json{{"points", Json::array()}, {"ru", 0.3}}, Json{{"points", Json::array()}, {"ru", 0.45}}});
    // The first surface has a single point and gets no block, yet it keeps its number: the two
    // that are shown are 2 and 3. The Ru interfaces are numbered differently, their first entry
    // being 2, and are listed even without points.
    p["water"]["piezo_surfaces"] =
        Json::array({Json{{"points", Json::array({Json::array({0, 1})})}}, Json{{"name", "Clay"}, {"points", Json::array({Json::array({0, 1}), Json::array({2, 1})})}},
                    Json{{"points", Json::array({Json::array({0, 1}), Json::array({2, 1})})}}});
    p["analysis"]["mode"] = "grid";
    p["analysis"]["restrictions"] = Json::array({Json{{"x1", 0.0}, {"y1", 0.0}, {"x2", 1.0}, {"y2", 1.0}}});
    const Laporan L = susun(p, Json());
    std::vector<std::string> judul;
    for (const auto& b : bagian(L, "water").blocks) judul.push_back(b.judul);
    EXPECT_EQ(judul, (std::vector<std::string>{"Water", "Ru interface 2: Ru = 0.300", "Ru interface 3: Ru = 0.450",
                                               "Piezometric surface 2: Clay", "Piezometric surface 3"}));
    const Bagian& a = bagian(L, "analysis");
    EXPECT_EQ(nilai(a.blocks[0], "Grid search"),
              "rotation 0.0\u00b0, centre x 2 \u00d7 1.000 m, centre z 2 \u00d7 1.000 m, radius 2 \u00d7 1.000 m (repetitions each side \u00d7 step)");
    EXPECT_EQ(tabel(a, "Restrictions").header.size(), 5u);
    p["analysis"]["mode"] = "random";
    p["analysis"]["surface"] = "polygonal";
    // With automatic ranges off, the ranges typed below become part of the sentence, so every one
    // of them is given a distinct value that can be recognised in it.
    p["analysis"]["random"]["auto_ranges"] = false;
    p["analysis"]["random"]["xi1"] = 5.0;
    p["analysis"]["random"]["xi2"] = 15.0;
    p["analysis"]["random"]["xt1"] = 25.0;
    p["analysis"]["random"]["xt2"] = 35.0;
    p["analysis"]["random"]["angle1"] = -10.0;
    p["analysis"]["random"]["angle2"] = 10.0;
    const Laporan L_r = susun(p, Json());
    const Bagian& r = bagian(L_r, "analysis");
    EXPECT_EQ(nilai(r.blocks[0], "Random search"),
              "irregular surfaces: 10 initiation points \u00d7 10, initiation x 5.000 to 15.000 m, termination x 25.000 to 35.000 m, "
              "segment 2.000 m, initial direction -10.0\u00b0 to 10.0\u00b0");
    // The polygonal surface adds this column to the restrictions; the table above, before the
    // surface was changed, had five.
    EXPECT_EQ(tabel(r, "Restrictions").header.back(), "Deflects");
    p["analysis"]["mode"] = "optimization";
    // Point indices are stored from 0 and shown from 1, so 0 and 3 read as 1 and 4. Index 3 is
    // also in the vertical-only list, and the report names it under both.
    p["analysis"]["fixed_points"] = Json::array({0, 3});
    p["analysis"]["x_only_points"] = Json::array({1});
    p["analysis"]["y_only_points"] = Json::array({3});
    EXPECT_EQ(nilai(bagian(susun(p, Json()), "analysis").blocks[0], "Polygon points (optimization)"),
              "1 fixed, 2 horizontal only, 4 fixed, 4 vertical only");
}

// A random record of an older file keeps lacking what completion does not add: the report
// of such a random search names the setting it cannot describe.
TEST(ReportComposition, ARandomSearchWithoutASettingItDescribesIsNamed) {
    struct Kasus {
        const char* surface;
        const char* acak;  // merged into the default random record
        const char* kunci;  // then removed from it
        std::string pesan;
    };
    const std::string awal = "The random search settings lack the ";
    // The merged settings bring the removed key into play: manual ranges for xt1, a depth limit
    // for y_min, the block shape for n_block. The first two cases need no merge, since n_per and
    // seg are described with the default record.
    const Kasus kasus[] = {
        {"circular", "{}", "n_per", awal + "number of surfaces per initiation point (n_per)."},
        {"polygonal", "{}", "seg", awal + "segment length (seg)."},
        {"polygonal", R"({"auto_ranges": false})", "xt1", awal + "start of the termination range (xt1)."},
        {"circular", R"({"limit_depth": true})", "y_min", awal + "lowest elevation (y_min)."},
        {"polygonal", R"({"shape": "block"})", "n_block", awal + "number of sliding blocks (n_block)."},
    };
    for (const Kasus& k : kasus) {
        Json p = new_project();
        p["analysis"]["mode"] = "random";
        p["analysis"]["surface"] = k.surface;
        p["analysis"]["random"].update(Json::parse(k.acak));
        // Removed after the merge, so the record lacks the key whatever the merge put there.
        p["analysis"]["random"].erase(k.kunci);
        // Stays in place if nothing is thrown, so a report that silently passes over the gap fails
        // with a readable text.
        std::string keluar = "(no error)";
        try {
            susun(p, Json());
        } catch (const kavreno::UserError& e) {
            keluar = e.what();
        }
        EXPECT_EQ(keluar, k.pesan) << k.kunci;
    }
}

TEST(ReportComposition, ResultsOfARun) {
    const Json p = example_project();
    const Json h = kavreno::project::run(p);
    const std::string png = png_palsu(10, 10);
    const Laporan L = susun(p, h, png);
    EXPECT_EQ(L.back().key, "results");
    // Once there is a result the picture belongs to the results section, so the geometry begins
    // with its first table again.
    EXPECT_EQ(bagian(L, "geometry").blocks[0].judul, "Model extent");
    const Bagian& r = L.back();
    EXPECT_EQ(r.blocks[0].judul, "Slope, critical slip surface and slices");
    EXPECT_EQ(r.blocks[1].judul, "Results");
    const Blok& sl = tabel(r, "Slices");
    ASSERT_FALSE(sl.rows.empty());
    EXPECT_TRUE(std::holds_alternative<std::int64_t>(sl.rows[0][0]));
    // Every measured value of the slice table is a number cell: the value of the result
    // table and the report's text of it, so that a spreadsheet keeps the number.
    const kavreno::project::Tabel roh = kavreno::project::tabel(h, "slices", "SI");
    // The loop below indexes both tables with the same row, so a difference in length has to stop
    // the test first.
    ASSERT_EQ(roh.rows.size(), sl.rows.size());
    std::size_t angka = 0;
    for (std::size_t i = 0; i < sl.rows.size(); ++i)
        for (std::size_t c = 1; c < sl.rows[i].size(); ++c) {
            // Column 0 is the slice number, an integer cell, and is left out of the loop. The
            // remaining columns must be floating-point in the result table and number cells in the
            // report.
            const Json& v = roh.rows[i][c];
            ASSERT_TRUE(v.is_number_float()) << i << " " << c;
            const Num* n = std::get_if<Num>(&sl.rows[i][c]);
            ASSERT_NE(n, nullptr) << "row " << i << " column " << c << " is " << teks_sel(sl.rows[i][c]);
            EXPECT_EQ(n->raw, v.get<double>());
            EXPECT_EQ(n->text, _n(v.get<double>(), 3));
            ++angka;
        }
    // Guards against a loop that compared next to nothing, which would otherwise pass.
    EXPECT_GE(angka, 100u);
    const std::string v = r.blocks.back().judul;
    // rfind with start 0 can match only at the beginning, so this is a prefix test: the factor of
    // safety is pinned, the wording after it is left open.
    EXPECT_EQ(v.rfind("Verification: FS = " + _n(h["F"], 3) + ", ", 0), 0u) << v;
    // Slices off, no picture: the Results table and the verdict only (plus warnings).
    const Laporan M = susun(p, h, std::nullopt, Json{{"inputs", false}, {"slices", false}});
    EXPECT_EQ(kunci_bagian(M), (std::vector<std::string>{"project", "results"}));
    EXPECT_EQ(M[1].blocks.front().judul, "Results");
    EXPECT_EQ(M[1].blocks.back().jenis, "p");
}

TEST(ReportComposition, SearchTablesAndVerdict) {
    // A result written by hand with only a few keys. The verification says ok, but the run did not
    // converge, and the verdict below must then be NOT SATISFACTORY.
    Json h{{"method_name", "Bishop"}, {"surface", "circular"}, {"mode", "random"}, {"F", 1.2}, {"converged", false},
          {"verification", Json{{"ok", true}, {"teks", "required 1.50 (permanent)"}}}, {"slices", Json::array()},
          {"warnings", Json::array({"one", "two"})}};
    Json trials = Json::array();
    // Every seventh trial has no factor of safety. Among the others F falls as i grows, from 2.999
    // at i = 1 to 2.501 at i = 499, so the most critical surfaces stand at the end of the list and
    // not at its start.
    for (int i = 0; i < 500; ++i) trials.push_back(Json{{"entry", 1.0}, {"exit", 2.0}, {"xc", 0.0}, {"yc", 0.0}, {"R", 5.0},
                                                       {"F", i % 7 == 0 ? Json() : Json(3.0 - i * 0.001)}});
    h["trials"] = trials;
    Json grid = Json::array();
    // The first grid point has no factor and the other 124 tie at 2.0; the table must still stop
    // at 20 rows.
    for (int i = 0; i < 125; ++i) grid.push_back(Json{{"xc", 0.0}, {"yc", 0.0}, {"R", 1.0}, {"F", i == 0 ? Json() : Json(2.0)}});
    h["grid"] = grid;
    const Laporan L = susun(new_project(), h, std::nullopt, bagian_off());
    const Bagian& r = L.back();
    // The heading counts all 500 trials, including those without a factor.
    const Blok& t = tabel(r, "Random search \u2014 10 most critical of 500 trial surfaces");
    EXPECT_EQ(t.rows.size(), 10u);
    EXPECT_EQ(tabel(r, "Grid search \u2014 20 lowest factors of safety").rows.size(), 20u);
    const auto n = r.blocks.size();
    // Counted from the end: the notes stand right before the verdict, in the order of the
    // warnings, whatever tables come earlier.
    EXPECT_EQ(r.blocks[n - 3].judul, "Note: one");
    EXPECT_EQ(r.blocks[n - 2].judul, "Note: two");
    EXPECT_EQ(r.blocks[n - 1].judul, "Verification: FS = 1.200, required 1.50 (permanent) \u2014 NOT SATISFACTORY.");
    // An empty object is not null, so it is taken as a result, and its missing keys are an error.
    EXPECT_THROW(susun(new_project(), Json::object()), kavreno::KeyError);
}

namespace {
// Stands in for a painter: it returns the bare PNG signature when there is no result, and no
// picture otherwise. The signature is enough here because composing the report does not need the
// picture's size.
std::optional<std::string> pelukis_uji(const Json&, const Json& hasil) {
    return hasil.is_null() ? std::optional<std::string>("\x89PNG\r\n\x1a\n") : std::nullopt;
}
}  // namespace

TEST(ReportComposition, PictureFromTheRegisteredPainter) {
    // Has to come before the registration: with no painter set, the geometry begins with a table.
    EXPECT_EQ(bagian(susun_laporan(new_project(), Json()), "geometry").blocks[0].jenis, "table");
    daftar_pelukis_gambar(&pelukis_uji);
    const Laporan L = susun_laporan(new_project(), Json());
    EXPECT_EQ(bagian(L, "geometry").blocks[0].jenis, "image");
    // The registration outlasts the test, so it is cleared for the tests that run after it in the
    // same program.
    daftar_pelukis_gambar(nullptr);
}

// A model picture the painter could not draw (empty bytes) is said where it would stand: in
// the geometry without a result, in the results with one. No picture asked for: nothing said.
TEST(ReportComposition, AModelPictureThatCannotBeDrawnIsSaidWhereItWouldStand) {
    const Json p = example_project();
    const Json h = kavreno::project::run(p);
    // Empty bytes inside the optional mean that a picture was asked for and could not be drawn;
    // std::nullopt, used further down, means that none was asked for.
    const Laporan tanpa_hasil = susun(p, Json(), std::string());
    const Blok& g = bagian(tanpa_hasil, "geometry").blocks[0];
    EXPECT_EQ(g.jenis, "p");
    EXPECT_EQ(g.judul, KALIMAT_TANPA_GAMBAR);
    const Laporan dengan_hasil = susun(p, h, std::string());
    const Blok& r = bagian(dengan_hasil, "results").blocks[0];
    EXPECT_EQ(r.jenis, "p");
    EXPECT_EQ(r.judul, "The picture of the slope, critical slip surface and slices is left out: the section of this "
                       "project cannot be drawn from its input; correct what check names.");
    const Laporan tanpa_gambar = susun(p, h, std::nullopt);
    EXPECT_EQ(bagian(tanpa_gambar, "results").blocks[0].judul, "Results");
    EXPECT_EQ(bagian(tanpa_gambar, "geometry").blocks[0].judul, "Model extent");
}

TEST(ReportComposition, SurplusAtAnAngleThatRoundsToZeroHasNoSign) {
    const Json p = example_project();
    Json h = kavreno::project::run(p);
    // The angles cover both sides of the sign rule: -0.001 rounds to zero and is shown as 0.00,
    // while -12.5 keeps its minus. The negative force keeps its sign too.
    h["surplus"] = Json{{"Fd", 1.5}, {"top", 12.345}, {"top_angle", -0.001}, {"bottom", -3.5}, {"bottom_angle", -12.5}};
    const Laporan L = susun(p, h, std::nullopt, Json{{"inputs", false}, {"slices", false}});
    const Blok& t = tabel(L.back(), "Results");
    // The force summed from the top is the one reported at the toe, and the one from the bottom at
    // the crest; the FS in the label is the stored Fd with two decimals.
    EXPECT_EQ(nilai(t, "Surplus sliding force at the toe (from top, FS 1.50)"), "12.35 kN/m at 0.00\u00b0");
    EXPECT_EQ(nilai(t, "Surplus sliding force at the crest (from bottom, FS 1.50)"), "-3.50 kN/m at -12.50\u00b0");
}
