/*
 * Collects the geometry of a project into an index of points, segments and crossings, and finds
 * the place a cursor should snap to. kumpulkan builds the index once for a drawing target, leaving
 * out the object being redrawn so that it does not attract its own new points. snap then tries
 * vertices, crossings, segments and grid lines in that order, and the first kind with a candidate
 * in tolerance wins, even if a later kind lies closer. Distances are measured on the screen
 * through sx and sy, while the results stay in model coordinates.
 */
#include "snap.hpp"

#include "project/core/json_access.hpp"
#include "engine/numerik.hpp"
#include "project/core/geometri.hpp"
#include "project/core/konversi.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace kavreno::project {

using engine::Polyline;
using engine::Titik;

namespace {

constexpr double KE_RADIAN = std::numbers::pi / 180.0;

bool teks_salah_satu(const Json* v, std::initializer_list<std::string_view> kata) {
    // A missing entry (null pointer) or one that is no string matches no word, so the caller lands
    // in its default branch.
    if (v == nullptr || !v->is_string()) return false;
    const std::string& s = v->get_ref<const std::string&>();
    return std::find(kata.begin(), kata.end(), s) != kata.end();
}

}  // namespace

std::pair<Polyline, std::vector<Segmen>> _seg_dari(const Polyline& pts, bool tutup) {
    std::vector<Segmen> seg;
    for (std::size_t k = 0; k + 1 < pts.size(); ++k) seg.push_back({pts[k].x, pts[k].y, pts[k + 1].x, pts[k + 1].y});
    // The closing segment needs three points; with two it would only repeat the first segment
    // backwards. Four points give three segments open and four closed. The returned points never
    // repeat the first one.
    if (tutup && pts.size() >= 3) seg.push_back({pts.back().x, pts.back().y, pts.front().x, pts.front().y});
    return {pts, std::move(seg)};
}

// Solves for t along the first segment and u along the second. For (0,0)-(4,4) and (0,4)-(4,0),
// den is -32, t and u are both 0.5, and the crossing is (2,2).
std::optional<Titik> _potong(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
    const double rx = bx - ax, ry = by - ay, qx = dx - cx, qy = dy - cy;
    const double den = rx * qy - ry * qx;
    // den is the cross product of the two directions and goes to zero when they are parallel.
    // Overlapping segments on one line therefore give no crossing, and the divisions below stay
    // defined.
    if (std::fabs(den) < 1e-12) return std::nullopt;
    const double t = ((cx - ax) * qy - (cy - ay) * qx) / den;
    const double u = ((cx - ax) * ry - (cy - ay) * rx) / den;
    // The small slack on both ends keeps segments that merely touch at an end point from being
    // missed through rounding.
    if (-1e-09 <= t && t <= 1.000000001 && -1e-09 <= u && u <= 1.000000001) return Titik{ax + t * rx, ay + t * ry};
    return std::nullopt;
}

IndeksSnap kumpulkan(const Json& p, std::string_view tujuan) {
    IndeksSnap ix;
    // Adds a polyline's vertices and its segments together. A single point becomes a vertex
    // without a segment, and an empty list adds nothing.
    const auto garis = [&](const Polyline& pts, bool tutup = false) {
        if (pts.size() >= 2) {
            auto [t, s] = _seg_dari(pts, tutup);
            ix.titik.insert(ix.titik.end(), t.begin(), t.end());
            ix.segmen.insert(ix.segmen.end(), s.begin(), s.end());
        } else if (pts.size() == 1) {
            ix.titik.push_back(pts.front());
        }
    };
    // A target is a prefix and an index from 0, so "interface:2" leaves out the third interface.
    // The counters in the loops below must therefore advance for skipped entries too.
    const auto dilewati = [&](std::string_view awalan, std::size_t i) {
        return tujuan == std::string(awalan) + std::to_string(i);
    };

    const Json& g = kunci(p, "geometry");
    std::size_t k = 0;
    for (const Json& f : daftar(kunci(g, "interfaces"))) {
        if (!dilewati("interface:", k)) garis(urut_xy(polyline(kunci(f, "points"))));
        ++k;
    }
    const Polyline S = permukaan_tahap(p);
    // Height of the stage's ground surface at x, used for the tops of the side edges and for the
    // ends of the surcharges.
    const auto ys = [&](double x) { return engine::y_polyline(S, x); };
    const auto [x_min, x_max] = tepi_kiri_kanan(g);  // left edge first, the pair in either order
    const double bawah = angka(kunci(g, "bottom"));
    garis({{x_min, bawah}, {x_max, bawah}});
    // Redrawing the ground surface: its side edges go with it, the base stays.
    if (tujuan != "interface:0") {
        garis({{x_min, ys(x_min)}, {x_min, bawah}});
        garis({{x_max, bawah}, {x_max, ys(x_max)}});
        garis(S);
    }

    const Json& air = kunci(p, "water");
    for (const auto& [kunci_garis, target] :
         {std::pair<std::string_view, std::string_view>{"points", "air"}, {"original", "air_awal"}, {"suction", "air_isap"}})
        if (tujuan != target) garis(urut_xy(polyline(daftar_atau(air, kunci_garis))));
    for (const auto& [kunci_daftar, awalan] : {std::pair<std::string_view, std::string_view>{"isolines", "isoline:"},
                                               {"ru_isolines", "ruiso:"},
                                               {"piezo_surfaces", "piezo:"}}) {
        k = 0;
        for (const Json& r : daftar_atau(air, kunci_daftar)) {
            if (!dilewati(awalan, k)) garis(urut_xy(polyline(kunci(r, "points"))));
            ++k;
        }
    }
    for (const Json& pedoman : daftar_atau(p, "guides")) garis(polyline(pedoman));
    k = 0;
    for (const Json& r : daftar_atau(p, "regions")) {
        // Regions and rigid bodies are outlines: they are closed here and keep their point order,
        // unlike the interface and water lines, which pass through urut_xy first.
        if (!dilewati("region:", k)) garis(polyline(daftar_atau(r, "points")), true);
        ++k;
    }
    k = 0;
    for (const Json& r : daftar_atau(p, "rigid_bodies")) {
        if (!dilewati("kaku:", k)) garis(polyline(kunci(r, "points")), true);
        ++k;
    }
    k = 0;
    for (const Json& r : daftar_atau(rekam_atau(p, "earthwork"), "items")) {
        if (!dilewati("earthwork:", k)) garis(urut_xy(polyline(daftar_atau(r, "points"))));
        ++k;
    }

    const Json& an = kunci(p, "analysis");
    if (tujuan != "poligon") garis(polyline(daftar_atau(an, "polygon")));
    for (const Json& r : daftar_atau(an, "restrictions"))
        garis({{angka(kunci(r, "x1")), angka(kunci(r, "y1"))}, {angka(kunci(r, "x2")), angka(kunci(r, "y2"))}});

    for (const Json& r : daftar_atau(p, "annotations")) {
        const double x1 = angka(kunci(r, "x1")), y1 = angka(kunci(r, "y1"));
        // The first point is handed over as the fallback for the second. Types other than the
        // rectangle and the three line kinds add only their first point.
        const double x2 = angka_atau(r, "x2", x1), y2 = angka_atau(r, "y2", y1);
        const Json* tipe = cari(r, "type");
        if (teks_salah_satu(tipe, {"rectangle"}))
            garis({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}, true);
        else if (teks_salah_satu(tipe, {"dimension", "line", "arrow"}))
            garis({{x1, y1}, {x2, y2}});
        else
            garis({{x1, y1}});
    }

    // Only nails and geotextiles are taken from the engine's elements, with end points already
    // worked out. Anchors and piles are built from their project records below.
    for (const engine::ElemenPerkuatan& e : perkuatan_engine(p)) {
        const std::string jenis = e.at("jenis").get<std::string>();
        if (jenis == "nail" || jenis == "geotekstil")
            garis({{e.at("x1").get<double>(), e.at("y1").get<double>()},
                   {e.at("x2").get<double>(), e.at("y2").get<double>()}});
    }
    const Json& perkuatan = kunci(p, "reinforcement");
    for (const Json& e : daftar(kunci(perkuatan, "anchors"))) {
        const double x = angka(kunci(e, "x")), y = angka(kunci(e, "y"));
        const double t = angka(kunci(e, "angle")) * KE_RADIAN;
        // The root is added to the length, so the far end of the root becomes the snap point
        // rather than the place where it begins.
        const double L = angka(kunci(e, "length")) + angka_atau(e, "root", 0.0);
        // s sets the side towards which the anchor runs. The length passed on is at least 1, so a
        // very short or zero anchor is still judged over some distance.
        const double s = arah_elemen(p, e, std::max(L, 1.0));
        // Positive angles point downwards. From (10, 5) at 30 degrees with L = 8 and s = -1, the
        // end is about (3.07, 1).
        garis({{x, y}, {x + s * L * std::cos(t), y - L * std::sin(t)}});
    }
    for (const Json& e : daftar(kunci(perkuatan, "piles"))) {
        const double h = kepala_tiang(p, e);
        const double x = angka(kunci(e, "x"));
        garis({{x, h}, {x, h - angka(kunci(e, "length"))}});
    }
    for (const Json& r : daftar(kunci(kunci(p, "loads"), "surcharges"))) {
        const double x1 = angka(kunci(r, "x1")), x2 = angka(kunci(r, "x2"));
        // Surcharge ends add points on the ground surface but no segment, as the surface itself
        // already supplies the line between them.
        ix.titik.push_back({x1, ys(x1)});
        ix.titik.push_back({x2, ys(x2)});
    }

    const std::vector<Segmen>& sg = ix.segmen;
    // Runs last so that it sees every segment collected above. The work grows with the square of
    // the count (200 segments make 19900 pairs), so above BATAS_POTONG potong stays empty, and
    // snapping to vertices, segments and the grid still works.
    if (sg.size() <= BATAS_POTONG)
        for (std::size_t i = 0; i < sg.size(); ++i)
            for (std::size_t j = i + 1; j < sg.size(); ++j)
                if (auto c = _potong(sg[i].x1, sg[i].y1, sg[i].x2, sg[i].y2, sg[j].x1, sg[j].y1, sg[j].x2, sg[j].y2))
                    ix.potong.push_back(*c);
    return ix;
}

// ---------------------------------------------------------------- snapping

Titik _proyeksi(double px, double py, double x1, double y1, double x2, double y2, double sx, double sy) {
    // The nearest point is sought in screen coordinates, because unequal scales move it. For
    // (0,0)-(10,10) and the cursor at (10,0), equal scales give t = 0.5 and the point (5,5); with
    // sx = 1 and sy = 2, t is 0.2 and the point (2,2).
    const double ax = x1 * sx, ay = y1 * sy, bx = x2 * sx, by = y2 * sy, cx = px * sx, cy = py * sy;
    const double dx = bx - ax, dy = by - ay;
    const double L2 = engine::pangkat(dx, 2.0) + engine::pangkat(dy, 2.0);
    double t = 0.0;
    // The clamp keeps the result between the end points. A segment of almost no screen length
    // keeps t = 0, its first end, which avoids dividing by nearly zero.
    if (!(L2 < 1e-12)) t = std::max(0.0, std::min(1.0, ((cx - ax) * dx + (cy - ay) * dy) / L2));
    return {x1 + t * (x2 - x1), y1 + t * (y2 - y1)};
}

namespace {

// The least candidate by (squared screen distance, x, y); of equal triples the first.
class Terdekat {
public:
    Terdekat(double x, double y, double sx, double sy) : x_(x), y_(y), sx_(sx), sy_(sy) {}
    void tambah(double ax, double ay) {
        const double d2 = engine::pangkat((ax - x_) * sx_, 2.0) + engine::pangkat((ay - y_) * sy_, 2.0);
        // The first candidate is taken as it comes, since d2_ means nothing before that. Later
        // ones must be strictly less, so an exact repeat changes nothing.
        if (!ada_ || kurang(d2, ax, ay)) {
            ada_ = true;
            d2_ = d2;
            bx_ = ax;
            by_ = ay;
        }
    }
    // Whether a candidate lies within the tolerance; the winner is then (x(), y()).
    bool kena(double tol2) const { return ada_ && d2_ <= tol2; }
    double x() const { return bx_; }
    double y() const { return by_; }

private:
    // Triples compared item by item: the first pair that differs decides.
    bool kurang(double d2, double ax, double ay) const {
        // At equal distance the smaller x wins, then the smaller y: for a cursor at x = 0 between
        // points at -1 and 1 on its own height, -1 is chosen whichever was added first.
        if (!(d2 == d2_)) return d2 < d2_;
        if (!(ax == bx_)) return ax < bx_;
        if (!(ay == by_)) return ay < by_;
        return false;
    }
    double x_, y_, sx_, sy_;
    bool ada_ = false;
    double d2_ = 0.0, bx_ = 0.0, by_ = 0.0;
};

}  // namespace

HasilSnap snap(double x, double y, const IndeksSnap& indeks, double sx, double sy, double tol_px, double grid,
               const std::vector<Titik>& tambahan, std::optional<double> grid_y) {
    // A missing or non-positive vertical spacing falls back to the horizontal one, so
    // the horizontal grid lines never divide by zero.
    const double gyy = (grid_y && *grid_y > 0.0) ? *grid_y : grid;
    // Squared because Terdekat keeps squared distances, which spares the square root.
    const double tol2 = tol_px * tol_px;
    const bool ada_grid = grid > 0.0;
    // Nearest grid line on each axis. With grid 0 these become NaN, but each later use stands
    // behind ada_grid.
    const double gx0 = std::nearbyint(x / grid) * grid;
    const double gy0 = std::nearbyint(y / gyy) * gyy;

    Terdekat titik(x, y, sx, sy);
    for (const Titik& t : indeks.titik) titik.tambah(t.x, t.y);
    for (const Titik& t : tambahan) titik.tambah(t.x, t.y);
    // Vertices are settled before crossings are looked at, so a vertex within tolerance wins over
    // a nearer crossing. The points in tambahan count as vertices.
    if (titik.kena(tol2)) return {titik.x(), titik.y(), SNAP_TITIK};

    Terdekat potong(x, y, sx, sy);
    for (const Titik& t : indeks.potong) potong.tambah(t.x, t.y);
    if (ada_grid) {
        // Crossings of segments with the grid depend on the cursor, so they are found here and not
        // in the index. The lines on either side are tried as well: x = 4.4 with grid 1 tests 3, 4
        // and 5. On (0,0)-(10,5) the line at 4 gives (4,2). The length tests skip segments
        // parallel to the grid line, where the division would fail.
        for (const Segmen& s : indeks.segmen) {
            for (const double gx : {gx0 - grid, gx0, gx0 + grid})
                if (std::fabs(s.x2 - s.x1) > 1e-12 && std::min(s.x1, s.x2) <= gx && gx <= std::max(s.x1, s.x2))
                    potong.tambah(gx, s.y1 + (gx - s.x1) / (s.x2 - s.x1) * (s.y2 - s.y1));
            for (const double gy : {gy0 - gyy, gy0, gy0 + gyy})
                if (std::fabs(s.y2 - s.y1) > 1e-12 && std::min(s.y1, s.y2) <= gy && gy <= std::max(s.y1, s.y2))
                    potong.tambah(s.x1 + (gy - s.y1) / (s.y2 - s.y1) * (s.x2 - s.x1), gy);
        }
    }
    if (potong.kena(tol2)) return {potong.x(), potong.y(), SNAP_POTONG};

    Terdekat garis(x, y, sx, sy);
    for (const Segmen& s : indeks.segmen) {
        const Titik q = _proyeksi(x, y, s.x1, s.y1, s.x2, s.y2, sx, sy);
        garis.tambah(q.x, q.y);
    }
    if (garis.kena(tol2)) return {garis.x(), garis.y(), SNAP_GARIS};

    if (ada_grid) {
        // Each axis snaps by itself, so the result may sit on one grid line only. The reach is
        // capped at a fifth of a cell, or a dense grid would leave no free position between its
        // lines: grid 1 at 50 pixels per unit with tol_px 12 reaches 10 pixels.
        const bool kx = std::fabs(gx0 - x) * sx <= std::min(tol_px, 0.2 * grid * sx);
        const bool ky = std::fabs(gy0 - y) * sy <= std::min(tol_px, 0.2 * gyy * sy);
        if (kx || ky) return {kx ? gx0 : x, ky ? gy0 : y, SNAP_GRID};
    }
    return {x, y, SNAP_BEBAS};
}

}  // namespace kavreno::project
