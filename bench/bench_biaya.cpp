// What files of many rows cost: whole kavreno-cli --script processes on projects made here
// with n, 2n and 4n embankments in a stage, soil polygons on a base box, rows of the PDF
// report's tables (ground points, surcharges, soil assignment entries), anchors (opened, run
// and reported twice), piles (each pile's force is a run without it) and rigid bodies under a
// geotextile (whose pull-out resistance weighs the soil above it), many geotextiles under a
// grid search, layers of one soil under a search, and layers of a soil each
// (the report picture draws every layer across the model); a large imported survey edited a
// hundred times (and undone and redone), stages added one by one, a DXF survey imported, and
// the report of every stage; a surveyed ground imported from DXF and checked (it falls into a
// soil polygon wherever it touches its lowest level), two surveyed grounds a tenth of a
// micrometre apart on a base box, soil pockets placed at random, a survey's peak memory and
// polygonal optimisations of many points; and, in this process, pockets of four shapes
// standing seven ways and random pockets taken out with the shortcuts against the plain
// overlay loop they stand for.
// Each iteration is timed from spawn to exit; the child's peak resident memory is reported.
// KAVRENO_BENCH_CLI names another build of the console program, for
// side-by-side figures.
#include "engine/geos.hpp"
#include "project/core/berkas_proyek.hpp"
#include "project/core/geometri.hpp"
#include "project/core/json_access.hpp"
#include "project/core/kotak.hpp"
#include "project/core/proyek.hpp"
#include "project/core/tahap.hpp"
#include "project/halaman/bidang_input.hpp"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using kavreno::project::Json;

Json titik(double x, double y) { return Json::array({x, y}); }

// The two-soil base box with two soil polygons, a polygonal Spencer surface and one anchor.
Json dasar() { return kavreno::project::load_project((fs::path(KAVRENO_DATA) / "anchor-good.kvrno").string()); }

// n small embankments side by side across the model, their feet at y 6 (on the crest,
// above the ground elsewhere, so that each reaches down to it), in a second stage.
Json timbunan(long n) {
    Json p = dasar();
    p["reinforcement"]["anchors"] = Json::array();
    kavreno::project::tambah_tahap(p);
    Json items = Json::array();
    for (long i = 0; i < n; ++i) {
        const double x0 = 0.5 + static_cast<double>(i) * (39.0 / static_cast<double>(n));
        const double w = 39.0 / static_cast<double>(n) * 0.8;
        items.push_back({{"type", "embankment"},
                         {"material", "9d99acec5ef7"},
                         {"points", Json::array({titik(x0, 6.0), titik(x0 + w * 0.25, 6.5), titik(x0 + w * 0.75, 6.5),
                                                 titik(x0 + w, 6.0)})}});
    }
    p["earthwork"]["items"] = std::move(items);
    kavreno::project::sinkron_tahap(p);
    return p;
}

// n small triangles inside the upper base layer, each a soil polygon of its own.
Json region(long n) {
    Json p = dasar();
    p["reinforcement"]["anchors"] = Json::array();
    for (long i = 0; i < n; ++i) {
        const double x0 = 0.2 + static_cast<double>(i) * (39.6 / static_cast<double>(n));
        const double w = 39.6 / static_cast<double>(n) * 0.8;
        p["regions"].push_back({{"name", "T" + std::to_string(i)},
                                {"material", "c85e15a1e005"},
                                {"points", Json::array({titik(x0, -5.0), titik(x0 + w / 2, -4.5), titik(x0 + w, -5.0)})}});
    }
    kavreno::project::sinkron_tahap(p);
    return p;
}

// n small triangles inside the lower base layer, every tenth a square on the model's bottom
// (the layer's lower edge) instead: each such square notches the layer's outer ring.
Json region_tepi(long n) {
    Json p = dasar();
    p["reinforcement"]["anchors"] = Json::array();
    for (long i = 0; i < n; ++i) {
        const double x0 = 0.2 + static_cast<double>(i) * (39.6 / static_cast<double>(n));
        const double w = 39.6 / static_cast<double>(n) * 0.8;
        Json t = i % 10 == 4 ? Json::array({titik(x0, -14.0), titik(x0 + w, -14.0), titik(x0 + w, -13.5), titik(x0, -13.5)})
                             : Json::array({titik(x0, -12.5), titik(x0 + w / 2, -12.0), titik(x0 + w, -12.5)});
        p["regions"].push_back({{"name", "T" + std::to_string(i)}, {"material", "c85e15a1e005"}, {"points", std::move(t)}});
    }
    kavreno::project::sinkron_tahap(p);
    return p;
}

// The bundled slope with a ground line of n points along its own shape, slightly rough
// (steps of kasar metres).
Json tanah_kasar(long n, double kasar) {
    Json p = kavreno::project::load_project((fs::path(KAVRENO_CONTOH) / "slope.kvrno").string());
    Json garis = Json::array();
    for (long i = 0; i < n; ++i) {
        const double x = -10.0 + 60.0 * static_cast<double>(i) / static_cast<double>(n - 1);
        const double y = x <= 10.0 ? 0.0 : x >= 25.0 ? 8.0 : (x - 10.0) * 8.0 / 15.0;
        garis.push_back(titik(x, y + kasar * static_cast<double>(i % 7)));
    }
    p["geometry"]["interfaces"][0]["points"] = std::move(garis);
    kavreno::project::sinkron_tahap(p);
    return p;
}
Json tanah(long n) { return tanah_kasar(n, 0.01); }

// n strip surcharges side by side on the crest, the first surcharge's values.
Json beban(long n) {
    Json p = dasar();
    p["reinforcement"]["anchors"] = Json::array();
    const Json s = p["loads"]["surcharges"][0];
    Json semua = Json::array();
    for (long i = 0; i < n; ++i) {
        Json b = s;
        b["x1"] = 20.0 + static_cast<double>(i) * 0.001;
        b["x2"] = b["x1"].get<double>() + 0.5;
        semua.push_back(std::move(b));
    }
    p["loads"]["surcharges"] = std::move(semua);
    kavreno::project::sinkron_tahap(p);
    return p;
}

// The bundled slope with n entries in its soil assignment, the two soils in turn (the
// entries past its layers are listed in the report as they stand).
Json tugas(long n) {
    Json p = kavreno::project::load_project((fs::path(KAVRENO_CONTOH) / "slope.kvrno").string());
    Json semua = Json::array();
    for (long i = 0; i < n; ++i) semua.push_back(p["assign"][std::size_t(i % 2)]);
    p["assign"] = std::move(semua);
    kavreno::project::sinkron_tahap(p);
    return p;
}

// n anchors at 50 heads a row, the first anchor's values.
Json angkur(long n) {
    Json p = dasar();
    const Json a = p["reinforcement"]["anchors"][0];
    Json semua = Json::array();
    for (long i = 0; i < n; ++i) {
        Json b = a;
        b["x"] = 13.0 + static_cast<double>(i % 50) * 0.02;
        b["y"] = 3.0 + static_cast<double>(i / 50) * 0.001;
        semua.push_back(std::move(b));
    }
    p["reinforcement"]["anchors"] = std::move(semua);
    kavreno::project::sinkron_tahap(p);
    return p;
}

// The project with a row of every table (scripts/every-row.kvrno; its second stage active).
Json setiap_baris() { return kavreno::project::load_project(KAVRENO_SETIAP_BARIS); }

// n piles across the slope, each reaching the slip circle, the first pile's values.
Json tiang(long n) {
    Json p = setiap_baris();
    const Json a = p["reinforcement"]["piles"][0];
    Json semua = Json::array();
    for (long i = 0; i < n; ++i) {
        Json b = a;
        b["x"] = 26.0 + static_cast<double>(i % 100) * 0.05;
        b["spacing"] = 2.0 + static_cast<double>(i / 100) * 0.01;
        semua.push_back(std::move(b));
    }
    p["reinforcement"]["piles"] = std::move(semua);
    kavreno::project::sinkron_tahap(p);
    return p;
}

// n small rigid bodies on the crest, 100 a row and the rows stacked, over the geotextile.
Json kaku(long n) {
    Json p = setiap_baris();
    const Json a = p["rigid_bodies"][0];
    Json semua = Json::array();
    for (long i = 0; i < n; ++i) {
        Json b = a;
        const double x0 = 30.0 + static_cast<double>(i % 100) * 0.1, y0 = 8.0 + static_cast<double>(i / 100) * 0.01;
        b["name"] = "Block " + std::to_string(i + 1);
        b["points"] = Json::array({titik(x0, y0), titik(x0 + 0.05, y0), titik(x0 + 0.05, y0 + 0.2), titik(x0, y0 + 0.2)});
        semua.push_back(std::move(b));
    }
    p["rigid_bodies"] = std::move(semua);
    kavreno::project::sinkron_tahap(p);
    return p;
}

// n copies of the geotextile (pull-out resistance from the soil above it), each 0.1 mm
// below the one before, so that a slip circle that crosses one crosses them all.
Json geotekstil(long n) {
    Json p = setiap_baris();
    const Json a = p["reinforcement"]["geotextiles"][0];
    Json semua = Json::array();
    for (long i = 0; i < n; ++i) {
        Json b = a;
        b["y1"] = a["y1"].get<double>() - static_cast<double>(i) * 1e-4;
        b["y2"] = a["y2"].get<double>() - static_cast<double>(i) * 1e-4;
        semua.push_back(std::move(b));
    }
    p["reinforcement"]["geotextiles"] = std::move(semua);
    kavreno::project::sinkron_tahap(p);
    return p;
}

// n layers under the second interface, each with a soil of its own, in every stage.
Json lapisan(long n) {
    Json p = setiap_baris();
    const Json m = p["materials"][0];
    Json ids = Json::array();
    for (long i = 0; i < n; ++i) {
        Json b = m;
        char id[24];
        std::snprintf(id, sizeof id, "%012lx", 0xb00000000000L + i);
        b["id"] = id;
        b["name"] = "Layer soil " + std::to_string(i + 1);
        b["c"] = 5.0 + static_cast<double>(i % 20);
        p["materials"].push_back(std::move(b));
        const double y = -3.0 - 11.9 * static_cast<double>(i + 1) / static_cast<double>(n);
        p["geometry"]["interfaces"].push_back({{"points", Json::array({titik(-10.0, y), titik(50.0, y)})}});
        ids.push_back(id);
    }
    for (const Json& id : ids) p["assign"].push_back(id);
    for (Json& st : p["stages"])
        for (const Json& id : ids) st["assign"].push_back(id);
    kavreno::project::sinkron_tahap(p);
    return p;
}

// n layers of one soil: the second interface's soil under n more interfaces spanning the
// model (5,248 make a file near 1 MB).
Json lapisan_satu_tanah(long n) {
    Json p = setiap_baris();
    const Json kedua = p["assign"][1];
    for (long i = 0; i < n; ++i) {
        const double y = -3.0 - 11.9 * static_cast<double>(i + 1) / static_cast<double>(n);
        p["geometry"]["interfaces"].push_back({{"points", Json::array({titik(-10.0, y), titik(50.0, y)})}});
        p["assign"].push_back(kedua);
    }
    for (Json& st : p["stages"]) {
        const Json akhir = st["assign"].back();
        for (long i = 0; i < n; ++i) st["assign"].push_back(akhir);
    }
    kavreno::project::sinkron_tahap(p);
    return p;
}

// A surveyed ground of n vertices over 200 m, falling 20 m with a rolling face and
// centimetre noise, coordinates to 0.1 mm: the points of the DXF survey below.
std::vector<std::pair<double, double>> survei(long n) {
    std::vector<std::pair<double, double>> pts;
    std::uint64_t acak = 7;
    for (long i = 0; i < n; ++i) {
        const double x = 200.0 * static_cast<double>(i) / static_cast<double>(n - 1);
        acak = acak * 6364136223846793005ULL + 1442695040888963407ULL;
        const double y = 30.0 - 20.0 * x / 200.0 + 0.4 * std::sin(x / 3.7) + 0.01 * static_cast<double>(acak >> 11) * 0x1.0p-53;
        pts.emplace_back(std::round(x * 10000.0) / 10000.0, std::round(y * 10000.0) / 10000.0);
    }
    return pts;
}

// The ground line of tanah(n) as one LWPOLYLINE of a DXF drawing (10,000 points are 328 KB):
// its flat toe touches its lowest level at every seventh point, so that the import's base
// box gets a soil polygon between each two touches. The import drops a piece below a
// millionth of its layer's area, which these polygons fall under past 14,000 points: there the
// steps grow with the points (past 12,000), so that each polygon keeps about its area at
// 12,000 and 20,000 points give 953 of them, as a surveyor's toe would.
void tanah_dxf(long n, const fs::path& dir) {
    const double kasar = n > 12000 ? 0.01 * static_cast<double>(n) / 12000.0 : 0.01;
    const Json garis = tanah_kasar(n, kasar)["geometry"]["interfaces"][0]["points"];
    std::ofstream f(dir / "g.dxf");
    f << "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\nGROUND\n90\n" << garis.size() << "\n70\n0\n";
    auto angka = [](double v) {
        char t[32];
        return std::string(t, std::to_chars(t, t + sizeof t, v).ptr);
    };
    for (const Json& p : garis) f << "10\n" << angka(p[0].get<double>()) << "\n20\n" << angka(p[1].get<double>()) << "\n";
    f << "0\nENDSEC\n0\nEOF\n";
}

// A surveyed ground from x0 to x1 in n vertices, as bench_penampang makes it: a slope from
// y0 to y1 rolling by up to four decimetres, centimetre survey noise, coordinates to 0.1 mm.
Json profil(long n, double x0, double x1, double y0, double y1, double gelombang, std::uint64_t benih) {
    std::mt19937_64 acak(benih);
    Json pts = Json::array();
    for (long i = 0; i < n; ++i) {
        const double x = x0 + (x1 - x0) * static_cast<double>(i) / static_cast<double>(n - 1);
        const double y = y0 + (y1 - y0) * (x - x0) / (x1 - x0) + gelombang * (x1 - x) / (x1 - x0) * std::sin(x / 3.7) +
                         0.01 * static_cast<double>(acak() >> 11) * 0x1.0p-53;
        pts.push_back(titik(std::round(x * 10000.0) / 10000.0, std::round(y * 10000.0) / 10000.0));
    }
    return pts;
}

// The survey as one LWPOLYLINE of a DXF file, as a surveyor's drawing holds it.
void tulis_dxf(long n, const fs::path& f) {
    std::ofstream o(f);
    o << "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\nGROUND\n90\n" << n << "\n70\n0\n";
    char b[64];
    for (const auto& [x, y] : survei(n)) {
        std::snprintf(b, sizeof b, "10\n%.4f\n20\n%.4f\n", x, y);
        o << b;
    }
    o << "0\nENDSEC\n0\nEOF\n";
}

// The bundled slope, on which the survey is imported.
Json lereng(long) { return kavreno::project::load_project((fs::path(KAVRENO_CONTOH) / "slope.kvrno").string()); }

// The console program the figures are of.
std::string cli() {
    const char* const lain = std::getenv("KAVRENO_BENCH_CLI");
    return lain && *lain ? lain : KAVRENO_CLI;
}

// The survey imported into the slope and saved by the program as survei.kvrno (n = 100,000
// makes a file of 12 MB), before the timed process.
void survei_berkas(long n, const fs::path& d) {
    tulis_dxf(n, d / "g.dxf");
    std::ofstream(d / "buat.txt") << "import " << (d / "g.dxf").string() << "\nsave " << (d / "survei.kvrno").string() << "\n";
    const std::string perintah = cli() + " --script " + (d / "buat.txt").string() + " > /dev/null";
    if (std::system(perintah.c_str()) != 0) throw std::runtime_error("the survey could not be made");
}

// The bundled slope in n like stages.
Json tahap(long n) {
    Json p = kavreno::project::load_project((fs::path(KAVRENO_CONTOH) / "slope.kvrno").string());
    for (long i = 1; i < n; ++i) kavreno::project::tambah_tahap(p);
    kavreno::project::sinkron_tahap(p);
    return p;
}

// The top of the 200 m base box of the survey sections below.
constexpr double PUNCAK_KOTAK = 9.9401;

// A 200 m section on a base box whose ground is the two polygon interfaces r1 and r2, of the
// first soil, with one circle through the slope; written raw: the open derives the ground
// surface and layer boundaries.
Json dua_antarmuka(Json r1, Json r2) {
    Json p = kavreno::project::new_project();
    p["geometry"]["x_min"] = 0.0;
    p["geometry"]["x_max"] = 200.0;
    p["geometry"]["base"] = Json{{"top", PUNCAK_KOTAK}, {"layers", Json::array({24.9401})}};
    const Json id = p["materials"][0]["id"];
    p["regions"] = Json::array({Json{{"name", "Interface 1"}, {"material", id}, {"points", std::move(r1)}},
                               Json{{"name", "Interface 2"}, {"material", id}, {"points", std::move(r2)}}});
    p["analysis"]["circle"] = Json{{"xc", 95.0}, {"yc", 40.0}, {"R", 30.0}};
    return p;
}

// Two polygon interfaces of n vertices each on the base box: the same surveyed ground, the
// second 1e-7 m above and below the first in turn (so that they cross at every segment), both
// closed half a metre below the box's top.
Json tanah_dekat(long n) {
    Json r1 = profil(n, 0.0, 200.0, 30.0, 10.05, 0.4, 71), r2 = Json::array();
    for (const Json& t : r1) r2.push_back(titik(t[0].get<double>(), t[1].get<double>() + (r2.size() % 2 ? 1e-7 : -1e-7)));
    for (Json* r : {&r1, &r2}) {
        r->push_back(titik(200.0, PUNCAK_KOTAK - 0.5));
        r->push_back(titik(0.0, PUNCAK_KOTAK - 0.5));
    }
    return dua_antarmuka(std::move(r1), std::move(r2));
}

// The same, the second ground lying within 1e-7 m of the first with a noise of its own (each
// vertex moved by up to 1e-7 m up or down at random): their differences fall back to the
// geometry library's snapping noder.
Json tanah_dekat_acak(long n) {
    Json r1 = profil(n, 0.0, 200.0, 30.0, 10.05, 0.4, 71), r2 = Json::array();
    std::mt19937_64 acak(5);
    for (const Json& t : r1)
        r2.push_back(titik(t[0].get<double>(), t[1].get<double>() + 2e-7 * (static_cast<double>(acak() >> 11) * 0x1.0p-53) - 1e-7));
    for (Json* r : {&r1, &r2}) {
        r->push_back(titik(200.0, PUNCAK_KOTAK - 0.5));
        r->push_back(titik(0.0, PUNCAK_KOTAK - 0.5));
    }
    return dua_antarmuka(std::move(r1), std::move(r2));
}

// n soil pockets placed at random in the base box (octagons of 5 cm to 1.2 m across, their
// corners jittered, to the millimetre), overlapping and nested, the three soils in turn.
Json saku_acak(long n) {
    Json p = dasar();
    p["reinforcement"]["anchors"] = Json::array();
    const Json soil[3] = {p["materials"][0]["id"], p["materials"][1]["id"], p["materials"][2]["id"]};
    std::mt19937_64 acak(99);
    auto u = [&](double a, double b) { return a + (b - a) * static_cast<double>(acak() >> 11) * 0x1.0p-53; };
    for (long i = 0; i < n; ++i) {
        const double r = u(0.05, 0.6), cx = u(1.0, 39.0), cy = u(-13.3, -0.7);
        Json t = Json::array();
        for (int k = 0; k < 8; ++k) {
            const double a = 0.7853981633974483 * k, q = r * u(0.6, 1.0);
            t.push_back(titik(std::round((cx + q * std::cos(a)) * 1000.0) / 1000.0,
                              std::round((cy + q * std::sin(a)) * 1000.0) / 1000.0));
        }
        p["regions"].push_back(
            {{"name", "P" + std::to_string(i)}, {"material", soil[i % 3]}, {"points", std::move(t)}});
    }
    kavreno::project::sinkron_tahap(p);
    return p;
}

// n soil pockets in the base box in rings: eight squares closing a piece of the base soil in,
// then three pockets cutting that piece (across its edge, inside it, across it) and five
// triangles below the ring, cut in as holes; the rings first, on a grid over the box.
Json saku_tutup(long n) {
    Json p = dasar();
    p["reinforcement"]["anchors"] = Json::array();
    const Json soil[3] = {p["materials"][0]["id"], p["materials"][1]["id"], p["materials"][2]["id"]};
    const long cincin = std::max(1L, n / 16), kolom = 12, baris = (cincin + kolom - 1) / kolom;
    const double px = 38.0 / kolom, py = 12.6 / static_cast<double>(baris), w = std::min(px, py) / 5.0;
    auto pt = [](double x, double y) { return titik(std::round(x * 1000.0) / 1000.0, std::round(y * 1000.0) / 1000.0); };
    auto kotak = [&](double x, double y, double a, double b) {
        return Json::array({pt(x, y), pt(x + a, y), pt(x + a, y + b), pt(x, y + b)});
    };
    const double dx[8] = {-1, 0, 1, 1, 1, 0, -1, -1}, dy[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
    for (long i = 0; i < 16 * cincin; ++i) {
        const long r = (i / 8) % cincin, k = i % 8;
        const double cx = 1.0 + px * (static_cast<double>(r % kolom) + 0.5);
        const double cy = -0.7 - py * (static_cast<double>(r / kolom) + 0.5);
        Json t;
        if (i < 8 * cincin)
            t = kotak(cx + dx[k] * w - w / 2, cy + dy[k] * w - w / 2, w, w);
        else if (k == 0)
            t = kotak(cx - 0.7 * w, cy - 0.2 * w, 0.4 * w, 0.4 * w);
        else if (k == 2)
            t = kotak(cx - 0.1 * w, cy - 0.1 * w, 0.2 * w, 0.2 * w);
        else if (k == 4)
            t = kotak(cx - 0.6 * w, cy + 0.25 * w, 1.2 * w, 0.1 * w);
        else {
            const double x = cx + (static_cast<double>(k) - 4.0) * w * 0.5;
            t = Json::array({pt(x, cy - 2.2 * w), pt(x + 0.2 * w, cy - 1.96 * w), pt(x + 0.4 * w, cy - 2.2 * w)});
        }
        p["regions"].push_back(
            {{"name", "P" + std::to_string(i)}, {"material", soil[i % 3]}, {"points", std::move(t)}});
    }
    kavreno::project::sinkron_tahap(p);
    return p;
}

// The i-th of four pocket shapes in turn about cx, cy within a radius r: a triangle, a
// square, a star of 5 to 12 points and a round pocket of 90 to 189 vertices whose radius
// waves by a tenth (each but the star with a vertex or edge at cx + r), to the micrometre.
Json bentuk_saku(long i, double cx, double cy, double r) {
    auto pt = [](double x, double y) { return titik(std::round(x * 1e6) / 1e6, std::round(y * 1e6) / 1e6); };
    Json t = Json::array();
    switch (i % 4) {
        case 0:
            t = Json::array({pt(cx - r, cy - r * 0.5), pt(cx + r, cy), pt(cx - r * 0.5, cy + r)});
            break;
        case 1:
            t = Json::array({pt(cx - r, cy - r), pt(cx + r, cy - r), pt(cx + r, cy + r), pt(cx - r, cy + r)});
            break;
        case 2: {
            const long m = 5 + i % 8;
            for (long j = 0; j < 2 * m; ++j) {
                const double a = 3.141592653589793 * static_cast<double>(j) / static_cast<double>(m);
                const double q = j % 2 ? r * 0.5 : r;
                t.push_back(pt(cx + q * std::cos(a), cy + q * std::sin(a)));
            }
            break;
        }
        default: {
            const long m = 90 + i % 100;
            for (long j = 0; j < m; ++j) {
                const double a = 6.283185307179586 * static_cast<double>(j) / static_cast<double>(m);
                const double q = r * (1.0 + 0.1 * std::sin(6.0 * a));
                t.push_back(pt(cx + q * std::cos(a), cy + q * std::sin(a)));
            }
        }
    }
    return t;
}

// The ways the pocket shapes stand in the base box (0..40, layers down to -10 and -14).
enum SusunSaku : long { bebas, berpasangan, bersarang, di_dasar, menggantung, menakik, bertumpang_acak };
const char* const SUSUN_SAKU[] = {"free",    "touching in pairs",          "nested", "on the bottom",
                                  "hanging from the interface", "notching a layer", "overlapping"};

// n pockets of the four shapes in turn on the base box, standing as `susun` says: apart in
// rows (free), each touched by a square beside it, a round pocket holding a star holding a
// triangle (the outer first, or the inner first every other time), across the box's bottom,
// hanging from the interface at -10, across the box's top (notching the upper layer where
// the ground stands above it), or at random, overlapping.
Json saku_bentuk(long susun, long n) {
    Json p = dasar();
    p["reinforcement"]["anchors"] = Json::array();
    const Json soil[3] = {p["materials"][0]["id"], p["materials"][1]["id"], p["materials"][2]["id"]};
    std::mt19937_64 acak(static_cast<std::uint64_t>(7 + susun));
    auto u = [&](double a, double b) { return a + (b - a) * static_cast<double>(acak() >> 11) * 0x1.0p-53; };
    const long kolom = std::max(2L, n / 10 * 2);  // even: a pair stays in one row
    const double w = 38.0 / static_cast<double>(kolom);
    for (long i = 0; i < n; ++i) {
        const double cx = 1.0 + w * (static_cast<double>(i % kolom) + 0.5), r = w * 0.3;
        const double cy = -1.0 - 1.7 * static_cast<double>(i / kolom);
        Json t;
        switch (susun) {
            case berpasangan:
                // The shape i / 2, and a square whose left edge passes through its vertex at cx + r.
                t = i % 2 ? bentuk_saku(1, cx - w + r * 2.0, cy, r) : bentuk_saku(i / 2, cx, cy, r);
                break;
            case bersarang: {
                // Groups of three in the rows' places, each a third of the size of the one
                // it stands in.
                const long g = i / 3, k = g % 2 ? 2 - i % 3 : i % 3;
                const double gx = 1.0 + w * (static_cast<double>(g % kolom) + 0.5);
                const double gy = -1.0 - 1.7 * static_cast<double>(g / kolom);
                t = bentuk_saku(k == 0 ? 3 : k == 1 ? 2 : 0, gx, gy, k == 0 ? w * 0.4 : k == 1 ? w * 0.25 : w * 0.07);
                break;
            }
            case di_dasar:
            case menggantung:
            case menakik: {
                // In a row along the box's bottom, under the interface, or across the box's top.
                const double x = 1.0 + 38.0 * (static_cast<double>(i) + 0.5) / static_cast<double>(n);
                const double q = 38.0 / static_cast<double>(n) * 0.4;
                t = bentuk_saku(i, x, susun == di_dasar ? -14.0 : susun == menggantung ? -10.0 - q : 0.0, q);
                break;
            }
            case bertumpang_acak: t = bentuk_saku(i, u(1.0, 39.0), u(-13.3, -0.7), u(0.1, 0.8)); break;
            default: t = bentuk_saku(i, cx, cy, r);
        }
        p["regions"].push_back({{"name", "P" + std::to_string(i)}, {"material", soil[i % 3]}, {"points", std::move(t)}});
    }
    kavreno::project::sinkron_tahap(p);
    return p;
}

// `k` lines of a command with a number of its own each (each line a change).
std::string berulang(const std::string& awal, long k) {
    std::string t;
    for (long i = 1; i <= k; ++i) t += awal + std::to_string(i) + "\n";
    return t;
}

// The survey of bench_penampang: a 200 m section whose ground is two polygon interfaces on
// a base box, n vertices in all (50,000 are 917 KB written without the derived section), with
// one circle through the slope.
Json survei_proyek(long n) {
    const double top = PUNCAK_KOTAK;
    const long n2 = std::max(10L, n / 33);
    Json r1 = profil(n - n2, 0.0, 194.0, 30.0, 10.05, 0.4, 71);
    r1.push_back(titik(194.0, top));
    r1.push_back(titik(0.0, top));
    Json r2 = profil(n2, 194.0, 200.0, 10.05, 10.02, 0.0, 72);
    r2.push_back(titik(200.0, top));
    r2.push_back(titik(194.0, top));
    return dua_antarmuka(std::move(r1), std::move(r2));
}

// The bundled slope with its circle turned into a polygon of n segments (n + 1 points, as
// `convert polygon` does, also past its limit of 100) under a Spencer optimisation.
Json poligon_lereng(long n) {
    Json p = kavreno::project::konversi_bidang(lereng(0), "polygon", n);
    Json& a = p["analysis"];
    a["mode"] = "optimization";
    a["method"] = "spencer";
    // The analysis as the active analysis of the active stage too.
    p["analyses"][p["analysis_no"].get<std::size_t>()] = a;
    Json& st = p["stages"][p["stage"].get<std::size_t>()];
    st["analysis"] = a;
    st["analyses"][st["analysis_no"].get<std::size_t>()] = a;
    return p;
}

// mentah: the project is written as it is made, without the saving's own check (a base box
// with polygons on its bottom is refused by that check; opening rebuilds its section).
// `siapkan` writes further files the commands read into the run's folder.
void proses(benchmark::State& state, const std::function<Json(long)>& buat, const std::string& perintah,
            bool mentah = false, const std::function<void(long, const fs::path&)>& siapkan = {}) {
    const fs::path dir = fs::temp_directory_path() / ("kavreno-bench-biaya-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    if (siapkan) siapkan(state.range(0), dir);
    const std::string proyek = (dir / "p.kvrno").string(), skrip = (dir / "s.txt").string();
    if (mentah)
        std::ofstream(proyek) << buat(state.range(0)).dump();
    else
        kavreno::project::save_project(buat(state.range(0)), proyek);
    {
        std::ofstream s(skrip);
        s << "open " << proyek << "\n";
        std::string t = perintah;
        for (std::size_t k; (k = t.find("DIR/")) != std::string::npos;) t.replace(k, 3, dir.string());
        s << t;
    }
    state.counters["file_kB"] =
        static_cast<double>(fs::file_size(fs::exists(dir / "g.dxf") ? dir / "g.dxf" : fs::path(proyek))) / 1024.0;
    std::string a0 = cli(), a1 = "--script";
    char* argv[] = {a0.data(), a1.data(), const_cast<char*>(skrip.c_str()), nullptr};
    long rss = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        pid_t pid = 0;
        int status = 0;
        rusage r{};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        const bool ok = ::posix_spawn(&pid, a0.c_str(), &fa, nullptr, argv, environ) == 0 &&
                        ::wait4(pid, &status, 0, &r) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        posix_spawn_file_actions_destroy(&fa);
        if (!ok) {
            state.SkipWithError("kavreno-cli --script failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        rss = std::max(rss, r.ru_maxrss);
    }
    state.counters["child_maxrss_kB"] = static_cast<double>(rss);
    fs::remove_all(dir);
}

// Every size runs once, timed as the whole child process, in seconds.
void sekali(benchmark::internal::Benchmark* b) { b->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond); }

// Opening checks every item against the surface of the items before it; a change of the
// name checks the project again; the run builds the stage's section.
void BM_Timbunan(benchmark::State& state) { proses(state, timbunan, "set info.name X\nrun\n"); }
BENCHMARK(BM_Timbunan)->Arg(400)->Arg(800)->Arg(1600)->Apply(sekali);
// The same projects opened alone (the check builds the stage's section item by item), and
// opened, run and reported in HTML: the name change and the run cost the differences.
void BM_TimbunanBuka(benchmark::State& state) { proses(state, timbunan, ""); }
BENCHMARK(BM_TimbunanBuka)->Arg(400)->Arg(800)->Arg(1600)->Apply(sekali);
void BM_TimbunanHtml(benchmark::State& state) { proses(state, timbunan, "run\nexport DIR/r.html\n"); }
BENCHMARK(BM_TimbunanHtml)->Arg(400)->Arg(800)->Arg(1600)->Apply(sekali);

// Opening a base box with n soil polygons (5,000 is 1,006 KiB); then checked, run and
// saved.
void BM_RegionDasar(benchmark::State& state) { proses(state, region, ""); }
BENCHMARK(BM_RegionDasar)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(5000)->Apply(sekali);
void BM_RegionDasarSimpan(benchmark::State& state) { proses(state, region, "check\nrun\nsave DIR/q.kvrno\n"); }
BENCHMARK(BM_RegionDasarSimpan)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(5000)->Apply(sekali);
void BM_RegionDasarTepi(benchmark::State& state) { proses(state, region_tepi, "check\n", true); }
BENCHMARK(BM_RegionDasarTepi)->Arg(1000)->Arg(2000)->Arg(4000)->Apply(sekali);
// Their report: the model picture hatches every soil polygon.
void BM_RegionDasarLaporan(benchmark::State& state) { proses(state, region, "export DIR/r.html\n"); }
BENCHMARK(BM_RegionDasarLaporan)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(5000)->Apply(sekali);

// The PDF report of a ground line of n points (its table lists every point), against HTML;
// 20,000 points are a file of 1.1 MB as written here, a number a line.
void BM_PdfTanah(benchmark::State& state) { proses(state, tanah, "export DIR/r.pdf\n"); }
BENCHMARK(BM_PdfTanah)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Apply(sekali);
void BM_HtmlTanah(benchmark::State& state) { proses(state, tanah, "export DIR/r.html\n"); }
BENCHMARK(BM_HtmlTanah)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Apply(sekali);

// The PDF report of n surcharges (a table row each, and the picture of them all; 2,500 are
// a file of 1.1 MB).
void BM_PdfBeban(benchmark::State& state) { proses(state, beban, "export DIR/r.pdf\n"); }
BENCHMARK(BM_PdfBeban)->Arg(625)->Arg(1250)->Arg(2500)->Apply(sekali);

// The PDF report of n entries of the soil assignment (a table row each; 20,000 are a file of
// 750 kB).
void BM_PdfTugas(benchmark::State& state) { proses(state, tugas, "export DIR/r.pdf\n"); }
BENCHMARK(BM_PdfTugas)->Arg(5000)->Arg(10000)->Arg(20000)->Apply(sekali);

// n anchors: opened, run and reported, then reported again.
void BM_Angkur(benchmark::State& state) { proses(state, angkur, "run\nexport DIR/a.html\nexport DIR/b.html\n"); }
BENCHMARK(BM_Angkur)->Arg(625)->Arg(1250)->Arg(2500)->Apply(sekali);

// n piles: the run finds each pile's force from the slope analysed without it.
void BM_Tiang(benchmark::State& state) { proses(state, tiang, "run\n"); }
BENCHMARK(BM_Tiang)->Arg(424)->Arg(848)->Arg(1696)->Apply(sekali);

// n rigid bodies: a grid of eight circles, each rating the geotextile's pull-out resistance.
void BM_BendaKaku(benchmark::State& state) { proses(state, kaku, "set analysis.mode grid\nrun\n"); }
BENCHMARK(BM_BendaKaku)->Arg(1120)->Arg(2240)->Arg(4480)->Apply(sekali);

// n geotextiles: each circle of the grid weighs the soil above a hundred points either side
// of its crossing with every geotextile it crosses (2,096 make a file near 1 MB).
void BM_Geotekstil(benchmark::State& state) { proses(state, geotekstil, "set analysis.mode grid\nrun\n"); }
BENCHMARK(BM_Geotekstil)->Arg(524)->Arg(1048)->Arg(2096)->Apply(sekali);

// n layers of a soil each: the HTML report, whose picture draws every layer.
void BM_Lapisan(benchmark::State& state) { proses(state, lapisan, "export DIR/r.html\n"); }
BENCHMARK(BM_Lapisan)->Arg(384)->Arg(768)->Arg(1536)->Apply(sekali);
// The same as a Word report, whose document text (a table row per layer and soil) is the
// largest part it writes.
void BM_LapisanDocx(benchmark::State& state) { proses(state, lapisan, "export DIR/r.docx\n"); }
BENCHMARK(BM_LapisanDocx)->Arg(384)->Arg(768)->Arg(1536)->Apply(sekali);

// n layers of one soil under an optimisation of the slip surface and a grid of circles: every
// slice's weight and base soil look only at the layers its vertical line and height reach.
void BM_LapisanOptimasi(benchmark::State& state) {
    proses(state, lapisan_satu_tanah, "set analysis.mode optimization\nrun\n");
}
BENCHMARK(BM_LapisanOptimasi)->Arg(1312)->Arg(2624)->Arg(5248)->Apply(sekali);
void BM_LapisanGrid(benchmark::State& state) { proses(state, lapisan_satu_tanah, "set analysis.mode grid\nrun\n"); }
BENCHMARK(BM_LapisanGrid)->Arg(1312)->Arg(2624)->Arg(5248)->Apply(sekali);
// The layers of a soil each under an optimisation.
void BM_LapisanTanahOptimasi(benchmark::State& state) { proses(state, lapisan, "set analysis.mode optimization\nrun\n"); }
BENCHMARK(BM_LapisanTanahOptimasi)->Arg(384)->Arg(768)->Arg(1536)->Apply(sekali);

// A hundred name changes of a large imported survey, against its opening alone: the undo
// history keeps each change, not each project (child_maxrss_kB against BM_SurveiBuka's).
void BM_SurveiBuka(benchmark::State& state) { proses(state, lereng, "open DIR/survei.kvrno\n", false, survei_berkas); }
BENCHMARK(BM_SurveiBuka)->Arg(25000)->Arg(50000)->Arg(100000)->Apply(sekali);
void BM_SurveiNama(benchmark::State& state) {
    proses(state, lereng, "open DIR/survei.kvrno\n" + berulang("set info.name N", 100), false, survei_berkas);
}
BENCHMARK(BM_SurveiNama)->Arg(25000)->Arg(50000)->Arg(100000)->Apply(sekali);
// A hundred changes undone and redone.
void BM_SurveiUndo(benchmark::State& state) {
    std::string t = "open DIR/survei.kvrno\n" + berulang("set info.name N", 100);
    for (int i = 0; i < 100; ++i) t += "undo\n";
    for (int i = 0; i < 100; ++i) t += "redo\n";
    proses(state, lereng, t, false, survei_berkas);
}
BENCHMARK(BM_SurveiUndo)->Arg(25000)->Arg(50000)->Arg(100000)->Apply(sekali);
// n stages added one by one to the bundled slope.
void BM_TahapTambah(benchmark::State& state) {
    std::string t;
    for (long i = 0; i < state.range(0); ++i) t += "stage add\n";
    proses(state, lereng, t);
}
BENCHMARK(BM_TahapTambah)->Arg(500)->Arg(1000)->Arg(2000)->Apply(sekali);

// A DXF survey of one polyline of n vertices imported into the bundled slope.
void BM_ImporDxf(benchmark::State& state) {
    proses(state, lereng, "import DIR/g.dxf\n", false, [](long n, const fs::path& d) { tulis_dxf(n, d / "g.dxf"); });
}
BENCHMARK(BM_ImporDxf)->Arg(50000)->Arg(100000)->Arg(200000)->Apply(sekali);

// The report of every stage: n like stages, each with its picture.
void BM_LaporanSemuaTahap(benchmark::State& state) { proses(state, tahap, "run\nexport DIR/r.html all=yes\n"); }
BENCHMARK(BM_LaporanSemuaTahap)->Arg(125)->Arg(250)->Arg(500)->Apply(sekali);

// A surveyed ground imported from DXF (2,500 / 5,000 / 10,000 / 12,000 / 20,000 points become
// 120 / 239 / 477 / 572 / 953 soil polygons on the base box) and checked.
void BM_SurveiDxf(benchmark::State& state) {
    proses(state, [](long) { return kavreno::project::new_project(); }, "import DIR/g.dxf\ncheck\n", false, tanah_dxf);
}
BENCHMARK(BM_SurveiDxf)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(12000)->Arg(20000)->Apply(sekali);

// Two surveyed grounds of n vertices each, 1e-7 m apart (9,600 are 790 KB): opened and checked.
void BM_TanahDekat(benchmark::State& state) { proses(state, tanah_dekat, "check\n", true); }
BENCHMARK(BM_TanahDekat)->Arg(2400)->Arg(4800)->Arg(9600)->Apply(sekali);
// The same with the second ground's own noise (9,600 vertices each are 398 KB as written here).
void BM_TanahDekatAcak(benchmark::State& state) { proses(state, tanah_dekat_acak, "check\n", true); }
BENCHMARK(BM_TanahDekatAcak)->Arg(2400)->Arg(4800)->Arg(9600)->Apply(sekali);

// n soil pockets placed at random in the base box: opened, checked, run and saved.
void BM_SakuAcak(benchmark::State& state) { proses(state, saku_acak, "check\nrun\nsave DIR/q.kvrno\n"); }
BENCHMARK(BM_SakuAcak)->Arg(1000)->Arg(2000)->Arg(4000)->Apply(sekali);
// n pockets in rings closing pieces of the base soil in, then cutting those pieces among holes.
void BM_SakuTutup(benchmark::State& state) { proses(state, saku_tutup, "check\nrun\nsave DIR/q.kvrno\n"); }
BENCHMARK(BM_SakuTutup)->Arg(1000)->Arg(2000)->Arg(4000)->Apply(sekali);

// The pockets of the four shapes standing each way (the section built for a check, in this
// process) and random pockets, with the shortcuts (the new path: the section's own
// potong_region) against the plain overlay loop they stand for (the old path: every pocket
// taken out of every entry by the library's difference, and placed before the first entry
// it overlaps), processor seconds of each and the new path's share of the old: a shortcut
// that stops paying shows as a share above 1. The two sections must be the same to the bit.
double detik_cpu() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
std::vector<kavreno::project::EntriTanah> entri_lapisan(const Json& p) {
    std::vector<kavreno::project::EntriTanah> out;
    for (kavreno::project::LapisanPoligon& l : kavreno::project::layer_polygons(p))
        out.push_back({kavreno::project::poligon_perbaikan(l.titik), std::move(l.tanah)});
    return out;
}
std::vector<kavreno::project::EntriTanah> potong_polos(const Json& p, std::vector<kavreno::project::EntriTanah> polys,
                                                       std::size_t& selisih) {
    namespace geos = kavreno::engine::geos;
    std::vector<const GEOSGeometry*> semua;
    for (const kavreno::project::EntriTanah& e : polys) semua.push_back(e.geom.get());
    const geos::Geom badan = geos::gabung_semua(semua);
    for (const Json& r : p["regions"]) {
        if (r["points"].size() < 3) continue;
        geos::Geom R = geos::irisan(kavreno::project::poligon_perbaikan(kavreno::project::polyline(r["points"])).get(), badan.get());
        if (geos::kosong(R.get()) || !(geos::luas(R.get()) > 1e-9)) continue;
        std::size_t k = polys.size();
        for (std::size_t i = 0; i < polys.size() && k == polys.size(); ++i)
            if (geos::luas(geos::irisan(polys[i].geom.get(), R.get()).get()) > 1e-9) k = i;
        for (kavreno::project::EntriTanah& e : polys) {
            e.geom = geos::selisih(e.geom.get(), R.get());
            ++selisih;
        }
        polys.insert(polys.begin() + static_cast<std::ptrdiff_t>(k), kavreno::project::EntriTanah{std::move(R), r["material"]});
    }
    return polys;
}
std::string wkb_bentuk(const GEOSGeometry* g) {
    std::size_t n = 0;
    unsigned char* b = GEOSGeomToWKB_buf_r(kavreno::engine::geos::konteks(), g, &n);
    std::string out(reinterpret_cast<const char*>(b), n);
    GEOSFree_r(kavreno::engine::geos::konteks(), b);
    return out;
}
void jalur_saku(benchmark::State& state, const Json& p0) {
    Json p = p0;
    kavreno::project::susun_geometri(p);
    double baru = 0.0, lama = 0.0;
    std::size_t selisih_baru = 0, selisih_lama = 0;
    for (auto _ : state) {
        const std::size_t s0 = kavreno::project::jumlah_selisih_saku();
        const double t0 = detik_cpu();
        const std::vector<kavreno::project::EntriTanah> a = kavreno::project::potong_region(p, entri_lapisan(p));
        const double t1 = detik_cpu();
        selisih_baru = kavreno::project::jumlah_selisih_saku() - s0;
        selisih_lama = 0;
        const std::vector<kavreno::project::EntriTanah> b = potong_polos(p, entri_lapisan(p), selisih_lama);
        const double t2 = detik_cpu();
        baru = t1 - t0;
        lama = t2 - t1;
        state.SetIterationTime(baru);
        bool sama = a.size() == b.size();
        for (std::size_t i = 0; sama && i < a.size(); ++i)
            sama = a[i].tanah == b[i].tanah && wkb_bentuk(a[i].geom.get()) == wkb_bentuk(b[i].geom.get());
        if (!sama) {
            state.SkipWithError("the section differs from the plain overlay loop's");
            break;
        }
    }
    state.counters["new_s"] = baru;
    state.counters["old_s"] = lama;
    state.counters["new_per_old"] = lama > 0.0 ? baru / lama : 0.0;
    state.counters["new_differences"] = static_cast<double>(selisih_baru);
    state.counters["old_differences"] = static_cast<double>(selisih_lama);
}
// Arguments: the way the pockets stand (SUSUN_SAKU) and their number.
void BM_SakuBentuk(benchmark::State& state) {
    state.SetLabel(SUSUN_SAKU[state.range(0)]);
    jalur_saku(state, saku_bentuk(state.range(0), state.range(1)));
}
BENCHMARK(BM_SakuBentuk)
    ->ArgsProduct({{bebas, berpasangan, bersarang, di_dasar, menggantung, menakik, bertumpang_acak}, {100, 300}})
    ->Apply(sekali);
void BM_SakuAcakJalur(benchmark::State& state) { jalur_saku(state, saku_acak(state.range(0))); }
BENCHMARK(BM_SakuAcakJalur)->Arg(250)->Arg(500)->Apply(sekali);

// A survey of n vertices: opened, checked, run and saved, with the child's peak memory.
void BM_SurveiMemori(benchmark::State& state) { proses(state, survei_proyek, "check\nrun\nsave DIR/q.kvrno\n", true); }
BENCHMARK(BM_SurveiMemori)->Arg(12500)->Arg(25000)->Arg(50000)->Apply(sekali);
// One vertex edit right after open: the edit builds the section it makes, not that of the
// project it replaces as well.
void BM_SurveiEdit(benchmark::State& state) { proses(state, survei_proyek, "edit region.1 5000 y=25.5\n", true); }
BENCHMARK(BM_SurveiEdit)->Arg(12500)->Arg(25000)->Arg(50000)->Apply(sekali);

// Sarma against Spencer on the same 40-segment surface through a survey of n vertices:
// every Sarma block weighs its columns against the ground's large soil polygon.
void BM_SurveiSarma(benchmark::State& state) {
    proses(state, survei_proyek, "convert polygon 40\nset analysis.method sarma\nrun\n", true);
}
BENCHMARK(BM_SurveiSarma)->Arg(2500)->Arg(5000)->Arg(10000)->Apply(sekali);
void BM_SurveiSpencer(benchmark::State& state) {
    proses(state, survei_proyek, "convert polygon 40\nset analysis.method spencer\nrun\n", true);
}
BENCHMARK(BM_SurveiSpencer)->Arg(2500)->Arg(5000)->Arg(10000)->Apply(sekali);
// The same under Ru water 0.3: more sides and bases lose their friction, and kc repeats passes.
void BM_SurveiSarmaRu(benchmark::State& state) {
    proses(state, survei_proyek,
           "convert polygon 40\nset analysis.method sarma\nset water.type ru\nset water.ru 0.3\nrun\n", true);
}
BENCHMARK(BM_SurveiSarmaRu)->Arg(2500)->Arg(5000)->Arg(10000)->Apply(sekali);
void BM_SurveiSpencerRu(benchmark::State& state) {
    proses(state, survei_proyek,
           "convert polygon 40\nset analysis.method spencer\nset water.type ru\nset water.ru 0.3\nrun\n", true);
}
BENCHMARK(BM_SurveiSpencerRu)->Arg(2500)->Arg(5000)->Arg(10000)->Apply(sekali);
// The same with 5 segments: fewer, wider blocks, the same 30 columns each.
void BM_SurveiSarma5(benchmark::State& state) {
    proses(state, survei_proyek, "convert polygon 5\nset analysis.method sarma\nrun\n", true);
}
BENCHMARK(BM_SurveiSarma5)->Arg(2500)->Arg(5000)->Arg(10000)->Apply(sekali);
void BM_SurveiSpencer5(benchmark::State& state) {
    proses(state, survei_proyek, "convert polygon 5\nset analysis.method spencer\nrun\n", true);
}
BENCHMARK(BM_SurveiSpencer5)->Arg(2500)->Arg(5000)->Arg(10000)->Apply(sekali);
// A polygonal optimisation of the 5-segment surface: every trial moves one point, and the
// blocks and sides it leaves as they were are found again.
void BM_SurveiSarmaOptimasi5(benchmark::State& state) {
    proses(state, survei_proyek, "convert polygon 5\nset analysis.method sarma\nset analysis.mode optimization\nrun\n",
           true);
}
BENCHMARK(BM_SurveiSarmaOptimasi5)->Arg(2500)->Arg(5000)->Arg(10000)->Apply(sekali);

// A polygonal optimisation of n segments: every sweep moves each of the n + 1 points in
// turn, each trial a Spencer analysis of n slices.
void BM_OptimasiPoligonTitik(benchmark::State& state) { proses(state, poligon_lereng, "run\n"); }
BENCHMARK(BM_OptimasiPoligonTitik)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Apply(sekali);

}  // namespace

int main(int argc, char** argv) {
    // The session keeps a command history in the home folder: keep it out of the real one.
    const fs::path rumah = fs::temp_directory_path() / "kavreno-bench-biaya-home";
    fs::create_directories(rumah);
    setenv("HOME", rumah.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
