// The upper envelope computed in one sweep, against the probing it replaced (three
// intersections of the whole shape with a vertical at every vertex x): the same points,
// bit for bit, on survey-sized ground lines, on awkward shapes and on the bundled projects.
#include "bits.hpp"
#include "project/penampang_uji.hpp"
#include "project/core/berkas_proyek.hpp"
#include "project/core/json_access.hpp"
#include "project/core/geometri.hpp"
#include "project/core/json_berkas.hpp"
#include "project/core/kotak.hpp"
#include "project/core/proyek.hpp"
#include "engine/numerik.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace kavreno::project;
using namespace kavreno::test;
namespace geos = kavreno::engine::geos;

namespace {

// The envelope as it was computed before the sweep: every vertical probed through the
// geometry library. Kept here only as the reference the sweep must match.
Polyline amplop_probe(const GEOSGeometry* U, double x0, double x1) {
    if (geos::kosong(U)) return {};
    const geos::Batas b = geos::batas(U);
    const double ys0 = b.miny - 1.0;
    const double ys1 = b.maxy + 1.0;
    std::set<double, kavreno::engine::KurangNaN> xs{x0, x1};
    for (const GEOSGeometry* bag : geos::bagian(U)) {
        if (std::string(geos::jenis(bag)) != "Polygon") continue;
        std::vector<Ring> cincin = geos::cincin_dalam(bag);
        cincin.push_back(geos::cincin_luar(bag));
        for (const Ring& r : cincin)
            for (const Titik& t : r)
                if (x0 < t.x && t.x < x1) xs.insert(t.x);
    }
    const double eps = 1e-7 * std::max(1.0, x1 - x0);
    Polyline pts;
    for (double x : xs) {
        const std::optional<double> kiri = x > x0 ? _puncak_di(U, std::max(x - eps, x0), ys0, ys1) : std::nullopt;
        const std::optional<double> kanan = x < x1 ? _puncak_di(U, std::min(x + eps, x1), ys0, ys1) : std::nullopt;
        const std::optional<double> tengah = _puncak_di(U, x, ys0, ys1);
        if (kiri && kanan && std::fabs(*kiri - *kanan) > 1e-5) {
            pts.push_back({x, *kiri});
            pts.push_back({x, *kanan});
            continue;
        }
        const std::optional<double> y = tengah ? tengah : (kiri ? kiri : kanan);
        if (y) pts.push_back({x, *y});
    }
    Polyline out = _tanpa_ganda(pts);
    for (Titik& t : out) t = {bulat_desimal(t.x, 9), bulat_desimal(t.y, 9)};
    return out;
}

// The soil body the rebuild makes of a base-box project: the base box and every polygon
// interface, repaired and clipped to the model width.
geos::Geom badan(const Json& p) {
    const Json& g = p["geometry"];
    double x0 = g["x_min"].get<double>(), x1 = g["x_max"].get<double>();
    if (x1 < x0) std::swap(x0, x1);
    const double z0 = g["base"].contains("top") ? g["base"]["top"].get<double>() : 0.0;
    double jumlah = 0.0;
    for (const Json& t : g["base"]["layers"]) jumlah = jumlah + t.get<double>();
    std::vector<geos::Geom> bagian;
    bagian.push_back(geos::kotak(x0, z0 - jumlah, x1, z0));
    const geos::Geom pita = geos::kotak(x0, -10000000.0, x1, 10000000.0);
    for (const Json& r : p["regions"]) {
        if (!r.contains("points") || r["points"].size() < 3) continue;
        geos::Geom P = geos::irisan(poligon_perbaikan(polyline(r["points"])).get(), pita.get());
        if (!geos::kosong(P.get()) && geos::luas(P.get()) > 1e-12) bagian.push_back(std::move(P));
    }
    std::vector<const GEOSGeometry*> semua;
    for (const geos::Geom& b : bagian) semua.push_back(b.get());
    return geos::gabung_semua(semua);
}

void sama_persis(const Polyline& baru, const Polyline& lama, const std::string& nama) {
    ASSERT_EQ(baru.size(), lama.size()) << nama;
    for (std::size_t i = 0; i < baru.size(); ++i) {
        ASSERT_EQ(bits(baru[i].x), bits(lama[i].x)) << nama << ", point " << i << ": x " << baru[i].x << " vs " << lama[i].x;
        ASSERT_EQ(bits(baru[i].y), bits(lama[i].y)) << nama << ", point " << i << ": y " << baru[i].y << " vs " << lama[i].y;
    }
}

// A ground line of n vertices over 0..lebar: rolling terrain with survey noise, a few
// vertical steps, runs of equal elevations and vertices sharing an x.
Polyline tanah_survei(int n, double lebar, std::uint64_t benih) {
    std::mt19937_64 acak(benih);
    auto u01 = [&] { return static_cast<double>(acak() >> 11) * 0x1.0p-53; };
    Polyline g;
    g.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double x = lebar * (i + 0.5 * u01()) / n;
        double y = 12.0 + 6.0 * std::sin(x / 37.0) + 2.0 * std::sin(x / 5.3) + 0.05 * u01();
        if (i % 97 == 0) y = g.empty() ? y : g.back().y;                // flat run
        if (i % 211 == 0 && !g.empty()) g.push_back({x, g.back().y});  // a vertical step
        g.push_back({x, std::round(y * 1000.0) / 1000.0});
    }
    return g;
}

// A base-box project over 0..lebar whose ground is the polygon interface under `tanah`.
Json proyek_survei(const Polyline& tanah, double lebar) {
    Json p = proyek_kotak(0.0, {10.0, 5.0}, Json::array(), Json::array({"A"}));
    p["geometry"]["x_max"] = lebar;
    Ring r = tanah;
    r.push_back({tanah.back().x, 0.0});
    r.push_back({tanah.front().x, 0.0});
    p["regions"] = Json::array({region(r, "B", "ground")});
    return p;
}

}  // namespace

TEST(AmplopSapuan, SurveyGroundLineGivesTheSectionOfTheProbing) {
    // The probing costs a pass over the whole shape per vertical, so the reference is
    // affordable here only up to a few thousand vertices (10,000 took minutes).
    const double lebar = 1000.0;
    Json p = proyek_survei(tanah_survei(2000, lebar, 60), lebar);
    susun_geometri(p);
    const Polyline baru = polyline(p["geometry"]["interfaces"][0]["points"]);
    EXPECT_GT(baru.size(), 2000u);
    const geos::Geom U = badan(p);
    sama_persis(baru, amplop_probe(U.get(), 0.0, lebar), "2,000-vertex ground");
}

namespace {

geos::Geom poligon_dari(const Ring& r) { return poligon_perbaikan(r); }

// Shapes that stress the meeting points: stars, grid coordinates (vertices and vertical
// edges on the probes, equal x values), nearly flat and nearly vertical edges, holes,
// parts lying apart, a top of -0.0, and edges crossing the model edges.
geos::Geom bentuk_acak(std::mt19937_64& acak, int jenis, double x1) {
    auto u01 = [&] { return static_cast<double>(acak() >> 11) * 0x1.0p-53; };
    std::vector<geos::Geom> bagian;
    bagian.push_back(geos::kotak(0.0, -10.0, x1, jenis == 4 ? -0.0 : 0.0));
    const int n_reg = 1 + static_cast<int>(acak() % 4);
    for (int k = 0; k < n_reg; ++k) {
        Ring v;
        switch (jenis) {
            case 0: {  // a ragged ground over a flat foot, reaching past the edges
                const int n = 5 + static_cast<int>(acak() % 200);
                const double xa = -5.0 + u01() * x1 * 0.5, xb = xa + u01() * x1;
                v.push_back({xb, 0.0});
                for (int i = n - 1; i >= 0; --i) v.push_back({xa + (xb - xa) * (i + u01() * 0.5) / n, 10.0 * u01()});
                v.push_back({xa, 0.0});
                break;
            }
            case 1: {  // a star, often floating
                const int n = 3 + static_cast<int>(acak() % 30);
                const double cx = u01() * x1, cy = u01() * 10.0, r = 1.0 + u01() * 20.0;
                for (int i = 0; i < n; ++i) {
                    const double a = 2.0 * std::numbers::pi * i / n, rr = r * (0.2 + u01());
                    v.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
                }
                break;
            }
            case 2: {  // nearly flat and nearly vertical edges
                const double xa = u01() * x1, y = u01() * 5.0;
                const int n = 3 + static_cast<int>(acak() % 20);
                for (int i = 0; i < n; ++i) {
                    const double xx = xa + i * (1.0 + u01());
                    v.push_back({xx, y + (acak() % 2 ? 1e-13 * u01() : 0.0)});
                    v.push_back({xx + 1e-12 * static_cast<double>(acak() % 3), y + 1.0 + u01()});
                }
                v.push_back({xa + n * 2 + 1, y - 1.0});
                v.push_back({xa, y - 1.0});
                break;
            }
            case 3: {  // a ring with a hole
                const double cx = u01() * x1, cy = 2.0 + u01() * 6.0, r = 2.0 + u01() * 8.0;
                const geos::Geom luar = poligon_dari({{cx - r, cy - r}, {cx + r, cy - r}, {cx + r, cy + r}, {cx, cy + 1.5 * r}, {cx - r, cy + r}});
                const geos::Geom dalam = poligon_dari({{cx - r / 2, cy - r / 3}, {cx + r / 3, cy - r / 2}, {cx, cy + r / 2}});
                bagian.push_back(geos::selisih(luar.get(), dalam.get()));
                continue;
            }
            default: {  // coordinates on a quarter-metre grid
                const int n = 3 + static_cast<int>(acak() % 15);
                for (int i = 0; i < n; ++i) v.push_back({std::floor(u01() * x1 * 4.0) / 4.0, std::floor(u01() * 40.0) / 4.0});
                break;
            }
        }
        bagian.push_back(poligon_dari(v));
    }
    std::vector<const GEOSGeometry*> semua;
    for (const geos::Geom& b : bagian) semua.push_back(b.get());
    return geos::gabung_semua(semua);
}

}  // namespace

namespace {

void puncak_sama(const GEOSGeometry* U, const std::vector<double>& xs, const std::string& nama) {
    const geos::Batas b = geos::batas(U);
    const double y0 = b.miny - 1.0, y1 = b.maxy + 1.0;
    const std::vector<std::optional<double>> semua = _puncak_semua(U, xs, y0, y1);
    ASSERT_EQ(semua.size(), xs.size()) << nama;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const std::optional<double> satu = _puncak_di(U, xs[i], y0, y1);
        ASSERT_EQ(semua[i].has_value(), satu.has_value()) << nama << " at x " << xs[i];
        if (satu) {
            ASSERT_EQ(bits(*semua[i]), bits(*satu)) << nama << " at x " << xs[i] << ": " << *semua[i] << " vs " << *satu;
        }
    }
}

// Every vertex x of U, the doubles next to it, the verticals eps to either side and a
// few between and beyond.
std::vector<double> tegak_uji(const GEOSGeometry* U, std::mt19937_64& acak) {
    std::vector<double> xs;
    const geos::Batas b = geos::batas(U);
    const double eps = 1e-7 * std::max(1.0, b.maxx - b.minx);
    for (const GEOSGeometry* bag : geos::bagian(U)) {
        std::vector<Ring> cincin;
        if (std::string(geos::jenis(bag)) == "Polygon") {
            cincin = geos::cincin_dalam(bag);
            cincin.push_back(geos::cincin_luar(bag));
        } else {
            cincin.push_back(geos::koordinat(bag));  // a line or a point beside the areas
        }
        for (const Ring& r : cincin)
            for (const Titik& t : r)
                for (double x : {t.x, std::nextafter(t.x, -1e300), std::nextafter(t.x, 1e300), t.x - eps, t.x + eps})
                    xs.push_back(x);
    }
    for (int i = 0; i < 20; ++i)
        xs.push_back(b.minx - 1.0 + (b.maxx - b.minx + 2.0) * static_cast<double>(acak() >> 11) * 0x1.0p-53);
    return xs;
}

}  // namespace

TEST(PuncakSemua, EveryVerticalAsTheLibraryProbesIt) {
    const double pas10 = std::nextafter(10.0, 100.0);
    struct Kasus {
        const char* nama;
        std::vector<Ring> bagian;
        std::vector<double> xs;
    };
    const Kasus kasus[] = {
        // A vertical one double right of an edge's end: the computed crossing falls
        // outside the edge, and the library takes the end instead.
        {"crossing next to an end", {{{10, 5}, {26.3, 19.7}, {26.3, 1}, {10, 1}}},
         {pas10, 10, 26.3, std::nextafter(26.3, 0.0), 18.5}},
        {"the same, mirrored", {{{-10, 5}, {-26.3, 19.7}, {-26.3, 1}, {-10, 1}}}, {-pas10, -10, -18.5}},
        {"a tip touching the vertical", {{{10, 0}, {20, 5}, {10, 6}}}, {20, 10, 15, std::nextafter(20.0, 0.0)}},
        {"vertical sides", {{{0, 0}, {30, 0}, {30, 1}, {0, 1}}, {{30, 3}, {40, 3}, {40, 4}, {30, 4}}}, {0, 30, 40, 15}},
        {"a nearly flat top", {{{0, 1}, {30, 1 + 1e-15}, {30, 0}, {0, 0}}}, {0.1, 7.7, 29.999, 30}},
        {"verticals that miss", {{{5, 0}, {6, 0}, {6, 1}}}, {4.9, 6.1, -100, 100}},
        {"a repeated point", {{{0, 0}, {10, 2}, {10, 2}, {20, 0}}}, {10, 5, 15, 10}},
    };
    for (const Kasus& k : kasus) {
        std::vector<geos::Geom> bagian;
        for (const Ring& r : k.bagian) bagian.push_back(poligon_perbaikan(r));
        std::vector<const GEOSGeometry*> semua;
        for (const geos::Geom& b : bagian) semua.push_back(b.get());
        const geos::Geom U = geos::gabung_semua(semua);
        puncak_sama(U.get(), k.xs, k.nama);
    }
    std::mt19937_64 acak(5);
    for (int i = 0; i < 40; ++i) {
        const geos::Geom U = bentuk_acak(acak, i % 5, 40.0 + static_cast<double>(i));
        std::vector<double> xs = tegak_uji(U.get(), acak);
        puncak_sama(U.get(), xs, "shape " + std::to_string(i));
        if (i % 4 == 0) {
            // The same verticals asked in order, in reverse, shuffled and twice, with a
            // zero of each sign among them.
            xs.insert(xs.end(), {0.0, -0.0, 0.0});
            std::sort(xs.begin(), xs.end(), kavreno::engine::KurangNaN());
            puncak_sama(U.get(), xs, "shape " + std::to_string(i) + " in order");
            std::reverse(xs.begin(), xs.end());
            puncak_sama(U.get(), xs, "shape " + std::to_string(i) + " in reverse");
            std::shuffle(xs.begin(), xs.end(), acak);
            const std::size_t n = xs.size();
            for (std::size_t k = 0; k < n; k += 3) xs.push_back(xs[k]);
            puncak_sama(U.get(), xs, "shape " + std::to_string(i) + " shuffled");
        }
        if (HasFailure()) return;
    }
}

namespace {

// The body of a base box over 0..x1 and polygon interfaces that reach past the model: each
// is a ragged ground from xa to an edge that rises along the edge line from outside and
// runs on beyond it, so that its part inside the model holds the area and the line where it
// touches the edge (or the one point where it does).
geos::Geom badan_tepi(std::mt19937_64& acak, double x1, int jenis) {
    auto u01 = [&] { return static_cast<double>(acak() >> 11) * 0x1.0p-53; };
    std::vector<geos::Geom> bagian;
    bagian.push_back(geos::kotak(0.0, -10.0, x1, 0.0));
    const geos::Geom pita = geos::kotak(0.0, -10000000.0, x1, 10000000.0);
    const int n_reg = 1 + static_cast<int>(acak() % 3);
    for (int k = 0; k < n_reg; ++k) {
        const bool kanan = (k + jenis) % 2 == 0;
        const double tepi = kanan ? x1 : 0.0, arah = kanan ? 1.0 : -1.0;
        const int n = 3 + static_cast<int>(acak() % 120);
        const double lebar = 2.0 + u01() * x1 * 0.8;
        // The ground towards the edge, then up the edge line and out beyond it.
        Ring v;
        double y = 2.0 + 3.0 * u01();
        for (int i = 0; i <= n; ++i) {
            const double x = tepi - arah * lebar * (n - i) / n;
            y = std::round((y + 0.3 * (u01() - 0.5)) * 1000.0) / 1000.0;
            v.push_back({x, std::max(y, 0.5)});
        }
        const double puncak = v.back().y + (jenis == 2 ? 0.0 : 0.5 + 4.0 * u01());
        if (jenis == 1) v.back().y = std::nextafter(v.back().y, 0.0);  // the ground a double below the line's foot
        v.push_back({tepi, puncak});
        if (jenis == 3) v.push_back({tepi, puncak + 1.0});  // a vertex on the edge line
        const double luar = tepi + arah * (1.0 + 5.0 * u01());
        v.push_back({luar, jenis == 3 ? puncak + 1.0 : puncak});
        v.push_back({luar, 0.0});
        v.push_back({tepi - arah * lebar, 0.0});
        if (!kanan) std::reverse(v.begin(), v.end());
        geos::Geom P = geos::irisan(poligon_dari(v).get(), pita.get());
        if (!geos::kosong(P.get()) && geos::luas(P.get()) > 1e-12) bagian.push_back(std::move(P));
    }
    std::vector<const GEOSGeometry*> semua;
    for (const geos::Geom& b : bagian) semua.push_back(b.get());
    return geos::gabung_semua(semua);
}

}  // namespace

TEST(PuncakSemua, BodiesTouchingTheModelEdgeFromOutsideAsTheLibraryProbesThem) {
    // The part of such an interface inside the model is areas and a line, and so is the
    // body: every vertical meets it where the probing of the whole body does, to the bit,
    // and the envelope is the one of the probing.
    std::mt19937_64 acak(88);
    int berkumpulan = 0;
    for (int i = 0; i < 40; ++i) {
        const int jenis = i % 4;
        const double x1 = 30.0 + 170.0 * static_cast<double>(acak() >> 11) * 0x1.0p-53;
        const geos::Geom U = badan_tepi(acak, x1, jenis);
        const std::string nama = "body " + std::to_string(i) + " of kind " + std::to_string(jenis);
        berkumpulan += std::string(geos::jenis(U.get())) == "GeometryCollection";
        puncak_sama(U.get(), tegak_uji(U.get(), acak), nama);
        sama_persis(_amplop(U.get(), 0.0, x1), amplop_probe(U.get(), 0.0, x1), nama);
        if (HasFailure()) return;
    }
    EXPECT_GE(berkumpulan, 30);
}

TEST(PuncakSemua, VerticalsInsideTheShapeAreProbedOneByOne) {
    // A vertical that starts inside the shape cannot be swept; the answer stays the
    // library's, and an empty shape has no top anywhere.
    const geos::Geom U = poligon_perbaikan({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const std::vector<double> xs{2, 5, 2};
    const auto semua = _puncak_semua(U.get(), xs, 3.0, 4.0);
    ASSERT_EQ(semua.size(), 3u);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        ASSERT_TRUE(semua[i].has_value());
        EXPECT_BITS_EQ(*semua[i], *_puncak_di(U.get(), xs[i], 3.0, 4.0));
    }
    const geos::Geom kosong = geos::poligon_kosong();
    EXPECT_EQ(_puncak_semua(kosong.get(), xs, -1.0, 1.0), std::vector<std::optional<double>>(3));
    EXPECT_TRUE(_puncak_semua(U.get(), {}, -1.0, 11.0).empty());
}

TEST(AmplopSapuan, AwkwardShapesGiveTheEnvelopeOfTheProbing) {
    std::mt19937_64 acak(11);
    for (int i = 0; i < 60; ++i) {
        const int jenis = i % 5;
        const double x1 = 40.0 + 100.0 * static_cast<double>(acak() >> 11) * 0x1.0p-53;
        const geos::Geom U = bentuk_acak(acak, jenis, x1);
        sama_persis(_amplop(U.get(), 0.0, x1), amplop_probe(U.get(), 0.0, x1),
                    "shape " + std::to_string(i) + " of kind " + std::to_string(jenis));
        if (HasFailure()) return;
    }
    // A model width inside the shape, and one wider than it.
    const geos::Geom U = bentuk_acak(acak, 1, 60.0);
    for (const auto& [a, b] : {std::pair(5.0, 30.0), std::pair(-20.0, 90.0), std::pair(7.25, 7.25)})
        sama_persis(_amplop(U.get(), a, b), amplop_probe(U.get(), a, b), "edges " + std::to_string(a) + ".." + std::to_string(b));
}

TEST(AmplopSapuan, BundledProjectsConvertToTheSectionOfTheProbing) {
    namespace fs = std::filesystem;
    std::vector<fs::path> berkas;
    for (const char* folder : {KAVRENO_CONTOH, KAVRENO_DATA_UJI})
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".kvrno") berkas.push_back(e.path());
    ASSERT_GE(berkas.size(), 3u);
    std::size_t dibanding = 0;
    for (const fs::path& f : berkas) {
        Json p = load_project(f.string());
        ke_kotak(p);
        if (!ada_dasar(p)) continue;
        ++dibanding;
        const geos::Geom U = badan(p);
        double x0 = p["geometry"]["x_min"].get<double>(), x1 = p["geometry"]["x_max"].get<double>();
        if (x1 < x0) std::swap(x0, x1);
        sama_persis(polyline(p["geometry"]["interfaces"][0]["points"]), amplop_probe(U.get(), x0, x1), f.filename().string());
    }
    EXPECT_GE(dibanding, 3u);
}

// The ground of a base box of any width the section can hold keeps the corners of its
// polygon interfaces: a corner that is no face is one point at its own height, a vertical
// face keeps both of its ends, and ground that is steep but not vertical stays so. Up to
// 1,000 m of width the envelope is the probing's to the bit, as every file of that width
// was saved with it.
TEST(AmplopLebar, CornersAndFacesKeepTheirPlaceAtEveryWidth) {
    struct Bentuk {
        const char* nama;
        Ring ring;        // the polygon interface, on a base box whose top is at 0
        Polyline tanah;   // the ground from the left edge on, the left edge itself left out
    };
    const Bentuk bentuk[] = {
        {"a slope", {{10, 0}, {25, 8}, {50, 8}, {50, 0}}, {{10, 0}, {25, 8}, {50, 8}}},
        {"a block", {{10, 0}, {10, 3}, {20, 3}, {20, 0}}, {{10, 0}, {10, 3}, {20, 3}, {20, 0}, {50, 0}}},
        {"a face above a slope", {{10, 0}, {20, 5}, {20, 9}, {30, 9}, {30, 0}},
         {{10, 0}, {20, 5}, {20, 9}, {30, 9}, {30, 0}, {50, 0}}},
        {"a floating block", {{10, 2}, {10, 3}, {20, 3}, {20, 2}}, {{10, 0}, {10, 3}, {20, 3}, {20, 0}, {50, 0}}},
        {"a step lower than 1e-5", {{10, 0}, {10, 4e-6}, {20, 4e-6}, {20, 0}}, {{10, 4e-6}, {20, 4e-6}, {50, 0}}},
        {"steep ground", {{10, 0}, {10.25, 6}, {20, 6}, {20, 0}}, {{10, 0}, {10.25, 6}, {20, 6}, {20, 0}, {50, 0}}},
    };
    struct Model {
        double lebar;  // the model runs from geser + 50 - lebar to geser + 50
        double geser;
    };
    // The last row lies far out, where a double steps by 0.125 m.
    const Model model[] = {{1e3, 0}, {1e4, 0}, {1e5, 0}, {1e7, 0}, {1e8, 0}, {1e10, 0}, {1e14, 0}, {1e4, 9e14}};
    for (const Model& m : model) {
        for (const Bentuk& b : bentuk) {
            const std::string nama = std::string(b.nama) + " on a base box " + teks_angka(m.lebar) + " m wide at " +
                                     teks_angka(m.geser);
            const double x0 = m.geser + 50.0 - m.lebar, x1 = m.geser + 50.0;
            Ring ring = b.ring;
            for (Titik& t : ring) t.x += m.geser;
            Json p = proyek_kotak(0.0, {10.0}, Json::array({region(ring, "B")}), Json::array({"A"}));
            p["geometry"]["x_min"] = x0;
            p["geometry"]["x_max"] = x1;
            susun_geometri(p);
            const Polyline tanah = polyline(p["geometry"]["interfaces"][0]["points"]);
            if (m.lebar <= 1000.0) {
                const geos::Geom U = badan(p);
                sama_persis(tanah, amplop_probe(U.get(), x0, x1), nama);
                continue;
            }
            Polyline harap{{x0, 0.0}};
            for (const Titik& t : b.tanah) harap.push_back({t.x + m.geser, t.y});
            ASSERT_EQ(tanah.size(), harap.size()) << nama << ": " << teks(tanah);
            for (std::size_t i = 0; i < harap.size(); ++i) {
                EXPECT_BITS_EQ(tanah[i].x, harap[i].x) << nama << ", point " << i;
                EXPECT_LE(std::fabs(tanah[i].y - harap[i].y), 1e-3) << nama << ", point " << i << ": " << teks(tanah);
            }
        }
        if (HasFailure()) return;
    }
}

// Awkward shapes on a wide base box: every point of the envelope, and every segment of it
// a third and two thirds of the way along, lies on the outline of the shape with nothing of
// the shape above it.
TEST(AmplopLebar, AwkwardShapesOnAWideBoxFollowTheirTop) {
    std::mt19937_64 acak(23);
    for (int i = 0; i < 45; ++i) {
        const int jenis = i % 5;
        const double lebar = i % 3 == 0 ? 1e4 : (i % 3 == 1 ? 1e6 : 1e9);
        const double x1 = 40.0 + 100.0 * static_cast<double>(acak() >> 11) * 0x1.0p-53;
        const geos::Geom bentuk = bentuk_acak(acak, jenis, x1);
        const geos::Geom alas = geos::kotak(x1 - lebar, -10.0, 0.0, 0.0);
        const geos::Geom U = geos::gabung_semua({bentuk.get(), alas.get()});
        const geos::Geom garis_luar = geos::tepi(U.get());
        const double x0 = x1 - lebar;
        const std::string nama = "shape " + std::to_string(i) + " of kind " + std::to_string(jenis) + ", " +
                                 teks_angka(lebar) + " m wide";
        const Polyline env = _amplop(U.get(), x0, x1);
        ASSERT_GE(env.size(), 2u) << nama;
        EXPECT_BITS_EQ(env.front().x, bulat_desimal(x0, 9));
        EXPECT_BITS_EQ(env.back().x, bulat_desimal(x1, 9));
        const auto di_tepi = [&](double x, double y) {
            const geos::Geom t = geos::titik(x, y);
            return geos::jarak(t.get(), garis_luar.get()) <= 1e-6;
        };
        const auto di_atas = [&](double x, double y) {
            const geos::Geom t = geos::titik(x, y + 1e-5);
            return !geos::memuat(U.get(), t.get());
        };
        for (std::size_t k = 0; k < env.size(); ++k) {
            const Titik& p = env[k];
            ASSERT_TRUE(k == 0 || env[k - 1].x <= p.x) << nama << ", point " << k;
            EXPECT_TRUE(di_tepi(p.x, p.y)) << nama << ": (" << p.x << ", " << p.y << ") is off the outline";
            if (k + 1 < env.size() && env[k + 1].x == p.x) continue;
            double atas = p.y;  // the highest point at this x
            for (std::size_t j = k; j > 0 && env[j - 1].x == p.x; --j) atas = std::max(atas, env[j - 1].y);
            EXPECT_TRUE(di_atas(p.x, atas)) << nama << ": (" << p.x << ", " << atas << ") lies under the shape";
            if (k + 1 == env.size() || env[k + 1].x - p.x < 1e-3) continue;
            const Titik& q = env[k + 1];
            for (double f : {1.0 / 3.0, 2.0 / 3.0}) {
                const double x = p.x + (q.x - p.x) * f;
                const double y = p.y + (q.y - p.y) * f;
                EXPECT_TRUE(di_tepi(x, y) && di_atas(x, y)) << nama << ": off the top between x " << p.x << " and " << q.x;
            }
        }
        if (HasFailure()) return;
    }
}
