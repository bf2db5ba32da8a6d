#include "geometri.hpp"

#include "teks_angka.hpp"
#include "batas.hpp"
#include "dasar/errors.hpp"
#include "json_access.hpp"
#include "engine/numerik.hpp"
#include "simpan.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

namespace kavreno::project {

namespace geos = engine::geos;
using engine::Polyline;
using engine::Ring;
using engine::Titik;

namespace {

// Parts, pockets and fills of this area (m²) or less count as nothing.
constexpr double LUAS_NOL = 1e-9;

bool berjenis(const GEOSGeometry* g, const char* nama) { return std::strcmp(geos::jenis(g), nama) == 0; }

// The model edges, the smaller first.
std::pair<double, double> tepi_model(const Json& g) {
    const double a = angka(kunci(g, "x_min"));
    const double b = angka(kunci(g, "x_max"));
    return {std::min(a, b), std::max(a, b)};
}

// The points of a record's "points" list; none when the key is missing or null.
Polyline titik_opsional(const Json& rec) {
    const Json* t = cari(rec, "points");
    return t && !t->is_null() ? polyline(*t) : Polyline{};
}

// The items of an earthwork record held under "earthwork" of r, appended to out.
void tambah_item(const Json& r, std::vector<const Json*>& out) {
    const Json* ew = cari(r, "earthwork");
    if (ew == nullptr) return;
    const Json* items = cari(*ew, "items");
    if (items == nullptr) return;
    for (const Json& e : daftar(*items)) out.push_back(&e);
}

Ring tanpa_penutup(Ring r) {
    if (!r.empty()) r.pop_back();
    return r;
}

}  // namespace

std::size_t jumlah_titik(const Json& rec) {
    const Json* t = cari(rec, "points");
    if (t == nullptr || t->is_null()) return 0;
    return daftar(*t).size();
}

namespace {

// bulat_desimal in integers: v is m·2^e exactly, so v·10^n rounded half to even is an exact
// integer N, and where N < 2^53 the one division N / 10^n of two exact doubles is the double
// nearest to the rounded value (ties to even), as reading its decimal text gives. Empty
// where that does not hold (the text route then decides).
std::optional<double> bulat_bilangan_bulat(double v, int n) {
    static constexpr std::uint64_t P10[16] = {1ULL,
                                              10ULL,
                                              100ULL,
                                              1000ULL,
                                              10000ULL,
                                              100000ULL,
                                              1000000ULL,
                                              10000000ULL,
                                              100000000ULL,
                                              1000000000ULL,
                                              10000000000ULL,
                                              100000000000ULL,
                                              1000000000000ULL,
                                              10000000000000ULL,
                                              100000000000000ULL,
                                              1000000000000000ULL};
    if (n < 0 || n > 15) return std::nullopt;
    const std::uint64_t bit = std::bit_cast<std::uint64_t>(v);
    const bool negatif = (bit >> 63) != 0;
    const int eksponen = static_cast<int>((bit >> 52) & 0x7ff);
    const std::uint64_t pecahan = bit & ((std::uint64_t{1} << 52) - 1);
    if (eksponen == 0x7ff) return std::nullopt;
    const std::uint64_t m = eksponen == 0 ? pecahan : (pecahan | (std::uint64_t{1} << 52));
    const int e = eksponen == 0 ? -1074 : eksponen - 1075;
    if (e >= 0) return v;  // a whole number: already on every decimal place
    using U128 = unsigned __int128;
    const U128 P = static_cast<U128>(m) * P10[n];  // below 2^103
    const int k = -e;
    U128 N = 0;
    if (k < 120) {
        const U128 q = P >> k;
        const U128 r = P - (q << k);
        const U128 separuh = U128{1} << (k - 1);
        N = q + ((r > separuh || (r == separuh && (q & 1) != 0)) ? 1 : 0);
    }  // else P < 2^(k-1): less than half a unit of the last place, N = 0
    if (N >= (U128{1} << 53)) return std::nullopt;
    const double d = static_cast<double>(static_cast<std::uint64_t>(N)) / static_cast<double>(P10[n]);
    return negatif ? -d : d;
}

}  // namespace

double bulat_desimal(double v, int n) {
    if (!std::isfinite(v)) return v;
    if (const std::optional<double> cepat = bulat_bilangan_bulat(v, n)) return *cepat;
    // The fixed-decimal text is the exact value rounded half to even; reading it back
    // gives the nearest double.
    return *baca_angka(teks_tetap(v, n));
}

double bulat_desimal_teks(double v, int n) {
    if (!std::isfinite(v)) return v;
    return *baca_angka(teks_tetap(v, n));
}

geos::Geom poligon_perbaikan(const Ring& titik) {
    geos::periksa_hingga(titik, "polygon");
    const bool tutup = !titik.empty() && !(titik.front() == titik.back());
    if (titik.size() + (tutup ? 1 : 0) < 4) return geos::poligon_kosong();
    return geos::buffer0(geos::poligon(titik).get());
}

namespace {

// The closed ring r started k vertices on.
Ring putar_cincin(const Ring& r, std::size_t k) {
    if (r.size() < 2) return r;
    const std::size_t n = r.size() - 1;
    Ring out;
    out.reserve(r.size());
    for (std::size_t j = 0; j < n; ++j) out.push_back(r[(j + k) % n]);
    out.push_back(out.front());
    return out;
}

// Whether the points lie within moderate finite coordinates and no position follows its twin
// (the ring's closing point aside).
bool terbatas_tanpa_ulang(const Ring& titik) {
    std::size_t m = titik.size();
    if (m > 1 && titik.front() == titik.back()) --m;
    const double batas = 1e15;
    for (std::size_t k = 0; k < m; ++k) {
        const Titik& t = titik[k];
        if (!(std::fabs(t.x) <= batas && std::fabs(t.y) <= batas)) return false;
        if (t == titik[(k + 1) % m]) return false;
    }
    return true;
}

}  // namespace

std::optional<Polyline> tanah_di_atas_alas(const Ring& titik, std::optional<double> alas) {
    std::size_t m = titik.size();
    if (m > 1 && titik.front() == titik.back()) --m;
    if (m < 4) return std::nullopt;
    auto v = [&](std::size_t k) -> const Titik& { return titik[k % m]; };
    std::size_t dicoba = 0;
    for (std::size_t i = 0; i < m && dicoba < 4; ++i) {
        const Titik& a = v(i);
        const Titik& b = v(i + 1);
        // The level edge a-b, an upright edge into a and one out of b.
        if (!(a.y == b.y && (!alas || a.y == *alas) && a.x != b.x && v(i + m - 1).x == a.x && v(i + 2).x == b.x))
            continue;
        ++dicoba;
        Polyline run;
        run.reserve(m - 2);
        for (std::size_t k = 2; k < m; ++k) run.push_back(v(i + k));
        if (a.x < b.x) std::reverse(run.begin(), run.end());  // the run went from b back over to a
        bool cocok = true;
        for (std::size_t k = 0; k < run.size() && cocok; ++k)
            cocok = run[k].y > a.y && (k + 1 == run.size() || run[k].x < run[k + 1].x);
        if (cocok) return run;
    }
    return std::nullopt;
}

bool garis_luar_sah(const Ring& titik) {
    // A ground over a level base, with moderate finite coordinates and no position repeated,
    // is a simple polygon, and any two of its edges that are not neighbours lie apart in x or
    // in y, so the library can find no crossing in it: it is valid, as the library's own test
    // would say.
    if (terbatas_tanpa_ulang(titik) && tanah_di_atas_alas(titik)) return true;
    try {
        const geos::Geom p = geos::poligon(titik);
        const char v = GEOSisValid_r(geos::konteks(), p.get());
        if (v == 2) geos::gagal("validity");
        return v == 1;
    } catch (const kavreno::GeometryError&) {
        return false;  // a ring the library cannot even build is no valid outline
    }
}

bool garis_luar_sah_tersimpan(const Json& titik, const Ring* dibaca) {
    // Room for the outlines of a section with many polygon interfaces: the rebuild asks
    // first and the checks after it, and both should find the answer kept.
    thread_local Simpanan<bool> s(64);
    const Masukan m{&titik};
    if (std::shared_ptr<const bool> ada = s.cari(m)) return *ada;
    const bool sah = garis_luar_sah(dibaca ? *dibaca : polyline(titik));
    s.simpan(m, std::make_shared<const bool>(sah));
    return sah;
}

geos::Geom poligon_perbaikan_sah(const Ring& titik) {
    // Where a zero of either sign meets its twin the buffer keeps one of them by rules of
    // its own: such an outline is left to it.
    for (const Titik& t : titik)
        if ((t.x == 0.0 && std::signbit(t.x)) || (t.y == 0.0 && std::signbit(t.y))) return poligon_perbaikan(titik);
    Ring r;
    r.reserve(titik.size() + 1);
    for (const Titik& t : titik)
        if (r.empty() || !(r.back() == t)) r.push_back(t);
    // Closed on an exact copy of the first position, as the buffer writes it.
    if (r.size() > 1 && r.front() == r.back()) r.back() = r.front();
    else r.push_back(r.front());
    geos::Geom apa_adanya = geos::poligon(r);
    char ccw = 0;
    const GEOSGeometry* luar = GEOSGetExteriorRing_r(geos::konteks(), apa_adanya.get());
    const GEOSCoordSequence* seq = luar ? GEOSGeom_getCoordSeq_r(geos::konteks(), luar) : nullptr;
    if (!seq || !GEOSCoordSeq_isCCW_r(geos::konteks(), seq, &ccw)) geos::gagal("orientation");
    if (!ccw) return apa_adanya;
    std::reverse(r.begin(), r.end());
    return geos::poligon(r);
}

geos::Geom potong_pita(const GEOSGeometry* P, double x0, double x1) {
    const double tinggi = 10000000.0;
    bool utuh = x0 < x1 && !geos::kosong(P) && std::string_view(geos::jenis(P)) == "Polygon" &&
                GEOSGetNumInteriorRings_r(geos::konteks(), P) == 0;
    if (utuh) {
        const geos::Batas b = geos::batas(P);
        utuh = x0 <= b.minx && b.maxx <= x1 && -tinggi < b.miny && b.maxy < tinggi;
    }
    if (utuh) {
        // Closed: the last position repeats the first, as the clip keeps it, its sign of zero
        // included (which putar_cincin would take from the first).
        const Ring r = geos::cincin_luar(P);
        if (r.size() >= 4) {
            Ring putar(r.begin() + 1, r.end());
            putar.push_back(r[1]);
            return geos::poligon(putar);
        }
    }
    const geos::Geom band = geos::kotak(x0, -tinggi, x1, tinggi);
    return geos::irisan(P, band.get());
}

// ---------------------------------------------------------------- layers

std::vector<LapisanPoligon> layer_polygons(const Json& p) {
    const Json& g = kunci(p, "geometry");
    const auto [kiri, kanan] = tepi_model(g);
    const Json& ifs = daftar(kunci(g, "interfaces"));
    const Json& assign = daftar(kunci(p, "assign"));
    std::vector<LapisanPoligon> out;
    const std::size_t n = ifs.size();
    for (std::size_t k = 0; k < n; ++k) {
        Ring ring = polyline(kunci(ifs[k], "points"));
        Polyline bawah;
        if (k + 1 < n) {
            bawah = polyline(kunci(ifs[k + 1], "points"));
        } else {
            const double dasar = angka(kunci(g, "bottom"));
            bawah = {{kiri, dasar}, {kanan, dasar}};
        }
        ring.insert(ring.end(), bawah.rbegin(), bawah.rend());
        Json mid = k < assign.size() ? assign[k] : Json(nullptr);
        out.push_back({std::move(ring), std::move(mid)});
    }
    return out;
}

namespace {

// Whether the x of the points never decrease (a NaN breaks the order).
bool x_naik(const Polyline& pts) {
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
        if (!(pts[i].x <= pts[i + 1].x)) return false;
    return true;
}

// y_polyline_urut with the order of pts known.
double y_bagi(const Polyline& pts, bool naik, double x) {
    if (pts.empty() || !naik || std::isnan(x) || x <= pts.front().x || x >= pts.back().x) return engine::y_polyline(pts, x);
    // The scan skips every segment ending left of x; the first one reaching x is found by
    // bisection and the scan goes on from there, segment by segment, as it would.
    const auto it = std::lower_bound(pts.begin() + 1, pts.end(), x, [](const Titik& t, double v) { return t.x < v; });
    return engine::y_polyline_dari(pts, x, static_cast<std::size_t>(it - pts.begin()) - 1);
}

}  // namespace

double y_polyline_urut(const Polyline& pts, double x) { return y_bagi(pts, x_naik(pts), x); }

double y_polyline_urut(const Polyline& pts, bool naik, double x) { return y_bagi(pts, naik, x); }

bool x_tidak_turun(const Polyline& pts) { return x_naik(pts); }

std::vector<LapisanPoligon> lapisan_efektif(const Json& p) {
    std::vector<LapisanPoligon> lap = layer_polygons(p);
    const Json& g = kunci(p, "geometry");
    std::vector<Polyline> antar;
    for (const Json& f : daftar(kunci(g, "interfaces"))) antar.push_back(polyline(kunci(f, "points")));

    // Does a deeper interface rise above one listed before it anywhere? (Elevations by
    // bisection: pairs of long interfaces cost their lengths times a logarithm.)
    std::vector<bool> naik;
    for (const Polyline& f : antar) naik.push_back(x_naik(f));
    bool silang = false;
    for (std::size_t i = 1; i < antar.size() && !silang; ++i) {
        for (std::size_t j = 0; j < i && !silang; ++j) {
            for (const Polyline* sumber : {&antar[i], &antar[j]}) {
                for (const Titik& t : *sumber) {
                    if (y_bagi(antar[i], naik[i], t.x) > y_bagi(antar[j], naik[j], t.x) + 1e-9) {
                        silang = true;
                        break;
                    }
                }
                if (silang) break;
            }
        }
    }
    if (!silang) return lap;

    const auto [x0, x1] = tepi_model(g);
    const double dasar = angka(kunci(g, "bottom"));
    std::vector<geos::Geom> efektif;
    for (const Polyline& f : antar) {
        Ring r = f;
        r.push_back({x1, dasar});
        r.push_back({x0, dasar});
        geos::Geom di_bawah = poligon_perbaikan(r);
        efektif.push_back(efektif.empty() ? std::move(di_bawah) : geos::irisan(efektif.back().get(), di_bawah.get()));
    }
    std::vector<LapisanPoligon> out;
    for (std::size_t k = 0; k < lap.size(); ++k) {
        const geos::Geom P = k + 1 < efektif.size() ? geos::selisih(efektif[k].get(), efektif[k + 1].get())
                                                    : geos::salin(efektif[k].get());
        for (const GEOSGeometry* b : geos::bagian(P.get())) {
            if (!berjenis(b, "Polygon") || geos::kosong(b) || !(geos::luas(b) > LUAS_NOL)) continue;
            out.push_back({tanpa_penutup(geos::cincin_luar(b)), lap[k].tanah});
        }
    }
    return out;
}

// ---------------------------------------------------------------- pockets

namespace {

// The well-known binary of g: two geometries are the same to the bit when theirs are.
std::string wkb_dari(const GEOSGeometry* g) {
    std::size_t n = 0;
    unsigned char* b = GEOSGeomToWKB_buf_r(geos::konteks(), g, &n);
    if (!b) throw kavreno::GeometryError("The geometry library failed (well-known binary).");
    std::string out(reinterpret_cast<const char*>(b), n);
    GEOSFree_r(geos::konteks(), b);
    return out;
}

thread_local std::size_t diukur = 0;
thread_local std::size_t dikurangi = 0;
thread_local std::size_t dilubangi = 0;
thread_local std::size_t dilingkari = 0;

// The holes of a polygon or of the polygons of a collection.
std::size_t jumlah_lubang(const GEOSGeometry* g) {
    std::size_t n = 0;
    if (geos::kosong(g)) return n;
    for (const GEOSGeometry* q : geos::bagian(g))
        if (berjenis(q, "Polygon") && !geos::kosong(q))
            n += static_cast<std::size_t>(std::max(0, GEOSGetNumInteriorRings_r(geos::konteks(), q)));
    return n;
}

}  // namespace

namespace {

// _cakram_jauh of the polygon of the rings (its holes and its outer ring).
std::optional<bool> cakram_jauh_cincin(const std::vector<const Ring*>& cincin, const Titik& xy, double r) {
    if (!(r > 0.0) || !std::isfinite(r) || !std::isfinite(xy.x) || !std::isfinite(xy.y)) return std::nullopt;
    // The farthest any vertex lies from the point in x or y: the library's distance to an
    // edge is then within a few units of rounding of that length of the true distance.
    double jauh = 0.0;
    for (const Ring* c : cincin)
        for (const Titik& t : *c) {
            if (!std::isfinite(t.x) || !std::isfinite(t.y)) return std::nullopt;
            jauh = std::max({jauh, std::fabs(t.x - xy.x), std::fabs(t.y - xy.y)});
        }
    const double batas = r + 1e-9 * (1.0 + jauh);
    bool dalam = false;
    for (const Ring* cp : cincin) {
        const Ring& c = *cp;
        if (c.size() < 4) return std::nullopt;
        // The sides of the point a vertex lies beyond by more than batas (right, left, above,
        // below): the edge's bounds lie farther than batas from the point in x or in y where
        // both its ends lie beyond one side (the differences round as the coordinates order).
        auto sisi = [&](const Titik& t) {
            return (t.x - xy.x > batas ? 1u : 0u) | (xy.x - t.x > batas ? 2u : 0u) | (t.y - xy.y > batas ? 4u : 0u) |
                   (xy.y - t.y > batas ? 8u : 0u);
        };
        unsigned s_a = sisi(c.front());
        for (std::size_t i = 0; i + 1 < c.size(); ++i) {
            const Titik& a = c[i];
            const Titik& b = c[i + 1];
            const unsigned s_b = sisi(b);
            // Farther than batas in x or in y, or it is not settled here.
            if ((s_a & s_b) == 0) return std::nullopt;
            s_a = s_b;
            // Even-odd count of the crossings of the ray to the right: every edge lies farther
            // than r from the point, far beyond the rounding of the crossing's x.
            if ((a.y > xy.y) != (b.y > xy.y)) {
                const double x = a.x + (xy.y - a.y) * (b.x - a.x) / (b.y - a.y);
                if (x > xy.x) dalam = !dalam;
            }
        }
    }
    return dalam;
}

}  // namespace

std::optional<bool> _cakram_jauh(const GEOSGeometry* q, const Titik& xy, double r) {
    if (!(r > 0.0) || !std::isfinite(r) || !std::isfinite(xy.x) || !std::isfinite(xy.y)) return std::nullopt;
    if (geos::kosong(q) || !berjenis(q, "Polygon")) return std::nullopt;
    std::vector<Ring> cincin = geos::cincin_dalam(q);
    cincin.push_back(geos::cincin_luar(q));
    std::vector<const Ring*> semua;
    for (const Ring& c : cincin) semua.push_back(&c);
    return cakram_jauh_cincin(semua, xy, r);
}

namespace {

// Whether the disk of radius r about the point lies inside one polygon of g: the point is
// inside that polygon and at least r from each of its rings. A polygon none of whose edges
// comes near the disk is settled by counting crossings (_cakram_jauh), without preparing it
// for the library's point test and measuring its boundary: on a surveyed ground that polygon
// is the whole layer, and every pocket asked it again.
bool cakram_di(const GEOSGeometry* g, const GEOSGeometry* titik, const Titik& xy, double r) {
    for (const GEOSGeometry* q : geos::bagian(g)) {
        if (!berjenis(q, "Polygon") || geos::kosong(q)) continue;
        const geos::Batas b = geos::batas(q);
        if (xy.x - r < b.minx || xy.x + r > b.maxx || xy.y - r < b.miny || xy.y + r > b.maxy) continue;
        if (const std::optional<bool> jauh = _cakram_jauh(q, xy, r)) {
            if (*jauh) return true;
            continue;
        }
        const geos::Siap siap = geos::siapkan(q);
        if (!geos::siap_berpotongan(siap.get(), titik)) continue;
        if (geos::jarak(titik, geos::tepi(q).get()) >= r) return true;
    }
    return false;
}

// A pocket about to be cut in, with a disk inside it when one is found: the pieces that
// hold that disk too overlap it without an overlay.
struct Saku {
    const GEOSGeometry* R;
    geos::Geom titik;  // null when no disk was found
    Titik xy{};
    double r = 0.0;
};

// r is the smallest disk that settles an overlap: short of falling back to a coarse grid,
// the library's overlay moves no vertex by as much as a millionth of the section's size,
// so a disk of this radius shared by the pocket and a piece keeps the area of their
// intersection far above LUAS_NOL.
Saku saku_dengan_cakram(const GEOSGeometry* R, double r) {
    Saku s{R, nullptr};
    try {
        geos::Geom t = geos::titik_wakil(R);
        if (geos::kosong(t.get())) return s;
        const Titik xy = geos::koordinat(t.get()).front();
        if (!cakram_di(R, t.get(), xy, r)) return s;
        s.titik = std::move(t);
        s.xy = xy;
        s.r = r;
    } catch (const kavreno::GeometryError&) {
        // No disk: every piece is overlaid, as it always could be.
    }
    return s;
}

// Whether the library's intersection of the piece P with the pocket holds more than
// LUAS_NOL of area. Bounds that do not meet give an empty intersection, and a disk of the
// pocket's inside that also lies inside P gives a large one; only the remaining pieces
// are overlaid (on long surveyed grounds an overlay with a piece cut into thousands of
// slivers is what costs).
bool bertumpang(const GEOSGeometry* P, const Saku& s) {
    if (geos::kosong(P)) return false;
    const geos::Batas a = geos::batas(P);
    const geos::Batas b = geos::batas(s.R);
    if (a.maxx < b.minx || b.maxx < a.minx || a.maxy < b.miny || b.maxy < a.miny) return false;
    if (s.titik) {
        try {
            if (cakram_di(P, s.titik.get(), s.xy, s.r)) return true;
        } catch (const kavreno::GeometryError&) {
            // Measured by the overlay below.
        }
    }
    ++diukur;
    return geos::luas(geos::irisan(P, s.R).get()) > LUAS_NOL;
}

// The library's difference rebuilds its first operand even when the second lies clear of
// its bounds, and a polygon of one ring comes back from that rebuild with its ring starting
// one vertex on, nothing else changed. A base box with thousands of pockets pays every
// pocket against every other piece that way; a piece whose rebuild is seen to follow that
// rule once is instead given the turns it is owed, and turned when it next meets a pocket
// or at the end. A piece of holes or several parts is held to the rule for every ring of it
// together, where its rings lie apart from each other. Any other shape (rings that touch, a
// rebuild seen to differ) is always overlaid.
geos::Geom banyak_poligon(std::vector<geos::Geom> bagian);
bool sama_bit(const Ring& a, const Ring& b);
geos::Batas batas_cincin(const Ring& r);
bool lepas(const geos::Batas& a, const geos::Batas& b);

// Whether the library's distance of the lines through the rings a and b is above d (d far
// above the rounding of coordinates). The library takes the least of its distances of every
// pair of edges; a pair whose bounds stand more than 2d apart in x or y is farther than d
// however rounded, so only the pairs left are asked of the library, each as two edges.
bool garis_berjauhan(const Ring& a, const Ring& b, double d);
// The same of the areas the rings bound, as the library's distance of the two polygons.
bool area_berjauhan(const Ring& a, const Ring& b, double d);

class SelisihJauh {
public:
    SelisihJauh() = default;
    // For a piece already held to the rule (rapi) or known to fall outside it.
    explicit SelisihJauh(bool rapi) : keadaan_(rapi ? Keadaan::ya : Keadaan::tidak) {}

    // Whether g is not empty and its bounds meet bR.
    static bool bertemu(const geos::Geom& g, const geos::Batas& bR) {
        if (geos::kosong(g.get())) return false;
        const geos::Batas b = geos::batas(g.get());
        return !(b.maxx < bR.minx || bR.maxx < b.minx || b.maxy < bR.miny || bR.maxy < b.miny);
    }

    // Whether the difference of g with a pocket of bounds bR is settled as a pending turn.
    // tepi is the margin by a millionth of which rings must lie apart.
    bool tunda_putar(const geos::Geom& g, const geos::Batas& bR, double tepi) {
        if (keadaan_ == Keadaan::tidak || geos::kosong(g.get()) || bertemu(g, bR)) return false;
        if (!boleh_putar(g.get(), tepi)) return false;
        ++putaran_;
        return true;
    }

    // As tunda_putar, for a piece known not to be empty and to lie clear of the pocket's bounds.
    bool tunda_putar_jauh(const geos::Geom& g, double tepi) {
        if (!boleh_putar(g.get(), tepi)) return false;
        ++putaran_;
        return true;
    }

    // Whether every turn of g's one ring comes back from the library's rebuild against a box
    // clear of it as the next turn, to the bit: a ring a rebuild would move, snap or refuse
    // in some turn is overlaid as always. Only small rings are held to this (each turn is
    // one overlay); others are overlaid.
    static bool berputar_rapi(const GEOSGeometry* g) {
        if (geos::kosong(g) || std::string_view(geos::jenis(g)) != "Polygon" || !geos::cincin_dalam(g).empty())
            return false;
        const Ring luar = geos::cincin_luar(g);
        const std::size_t n = luar.size();
        if (n < 4 || n - 1 > 64) return false;
        // A ring seen through every turn once (in whichever turn it came) is known: a piece a
        // pocket's bounds met without reaching it comes back turned, and is asked again.
        std::string kunci = kunci_putaran(luar);
        std::set<std::string>& dilihat = rapi_dilihat();
        if (dilihat.count(kunci)) return true;
        try {
            const geos::Batas b = geos::batas(g);
            const double x = b.maxx + 1.0 + (b.maxx - b.minx), y = b.maxy + 1.0 + (b.maxy - b.miny);
            const geos::Geom di_luar = geos::kotak(x, y, x + 1.0, y + 1.0);
            if (wkb(putar(g, 0).get()) != wkb(g)) return false;
            for (std::size_t k = 0; k < n - 1; ++k) {
                ++dikurangi;
                const geos::Geom dibangun = geos::selisih(putar(g, k).get(), di_luar.get());
                if (!poligon_cincin_sama(dibangun.get(), putar_cincin(luar, k + 1))) return false;
            }
        } catch (const kavreno::GeometryError&) {
            return false;  // refused in some turn, or bounds too far out for a box beyond them
        }
        if (dilihat.size() > 100000) dilihat.clear();
        dilihat.insert(std::move(kunci));
        return true;
    }

    // Sees the turns of many one-ring polygons ahead of their own checks (berputar_rapi),
    // so that each is then known: thousands of pockets each paid a rebuild per turn. Rings
    // whose bounds lie apart by a millionth of the margin tepi are rebuilt together, as the
    // parts of one collection turned alike, against a box clear of them all, one difference
    // per turn of the longest; rings that lie apart are noded and rebuilt each alone, so a
    // group whose every ring came back as its own next turn in every turn is known as each
    // ring's own check finds it. Any other answer leaves each ring of the group to its own
    // check, as before.
    static void berputar_rapi_bersama(const std::vector<const GEOSGeometry*>& gs, double tepi) {
        struct Calon {
            Ring luar;
            std::string kunci;
            geos::Batas b;
        };
        std::set<std::string>& dilihat = rapi_dilihat();
        std::vector<Calon> calon;
        for (const GEOSGeometry* g : gs) {
            try {
                if (!g || !satu_cincin(g)) continue;
                Ring luar = geos::cincin_luar(g);
                if (luar.size() < 4 || luar.size() - 1 > 64) continue;
                std::string kunci = kunci_putaran(luar);
                if (dilihat.count(kunci) || wkb(putar(g, 0).get()) != wkb(g)) continue;
                const geos::Batas b = batas_cincin(luar);
                calon.push_back({std::move(luar), std::move(kunci), b});
            } catch (const kavreno::GeometryError&) {
                // Left to its own check.
            }
        }
        // Each ring into the first group whose rings all lie apart from it, at most 32 a group.
        const double d = tepi * 1e-6;
        std::vector<std::vector<std::size_t>> kelompok;
        for (std::size_t i = 0; i < calon.size(); ++i) {
            const geos::Batas& bi = calon[i].b;
            const geos::Batas w{bi.minx - d, bi.miny - d, bi.maxx + d, bi.maxy + d};
            bool masuk = false;
            for (std::vector<std::size_t>& k : kelompok) {
                if (k.size() >= 32) continue;
                if (std::all_of(k.begin(), k.end(), [&](std::size_t j) { return lepas(w, calon[j].b); })) {
                    k.push_back(i);
                    masuk = true;
                    break;
                }
            }
            if (!masuk) kelompok.push_back({i});
        }
        for (const std::vector<std::size_t>& k : kelompok) {
            if (k.size() < 2) continue;  // its own check is as cheap
            std::size_t n = 0;
            geos::Batas b = calon[k.front()].b;
            for (const std::size_t j : k) {
                n = std::max(n, calon[j].luar.size() - 1);
                b = {std::min(b.minx, calon[j].b.minx), std::min(b.miny, calon[j].b.miny),
                     std::max(b.maxx, calon[j].b.maxx), std::max(b.maxy, calon[j].b.maxy)};
            }
            bool baik = true;
            try {
                const double x = b.maxx + 1.0 + (b.maxx - b.minx), y = b.maxy + 1.0 + (b.maxy - b.miny);
                const geos::Geom di_luar = geos::kotak(x, y, x + 1.0, y + 1.0);
                for (std::size_t t = 0; t < n && baik; ++t) {
                    std::vector<geos::Geom> bagian;
                    for (const std::size_t j : k) bagian.push_back(geos::poligon(putar_cincin(calon[j].luar, t)));
                    ++dikurangi;
                    const geos::Geom dibangun = geos::selisih(banyak_poligon(std::move(bagian)).get(), di_luar.get());
                    baik = bagian_berputar(dibangun.get(), calon, k, t + 1);
                }
            } catch (const kavreno::GeometryError&) {
                baik = false;  // refused, or bounds too far out for a box beyond them
            }
            if (!baik) continue;
            for (const std::size_t j : k) {
                if (dilihat.size() > 100000) dilihat.clear();
                dilihat.insert(calon[j].kunci);
            }
        }
    }

    // Whether the parts of g are the rings of the group k each started t vertices on, one
    // part a ring, each ring once, to the bit.
    template <typename C>
    static bool bagian_berputar(const GEOSGeometry* g, const std::vector<C>& calon, const std::vector<std::size_t>& k,
                                std::size_t t) {
        if (geos::kosong(g)) return false;
        const std::vector<const GEOSGeometry*> bag = geos::bagian(g);
        if (bag.size() != k.size()) return false;
        std::vector<bool> dipakai(k.size(), false);
        for (std::size_t p = 0; p < bag.size(); ++p) {
            if (!satu_cincin(bag[p])) return false;
            const Ring r = geos::cincin_luar(bag[p]);
            bool ketemu = false;
            // Mostly in their order; else any ring not yet matched.
            for (std::size_t a = 0; a < k.size() && !ketemu; ++a) {
                const std::size_t q = (p + a) % k.size();
                if (dipakai[q] || !sama_bit(r, putar_cincin(calon[k[q]].luar, t))) continue;
                dipakai[q] = true;
                ketemu = true;
            }
            if (!ketemu) return false;
        }
        return true;
    }

    // The ring r started at its least vertex: the same for every turn of it.
    static std::string kunci_putaran(const Ring& r) {
        std::size_t m = 0;
        for (std::size_t j = 1; j + 1 < r.size(); ++j)
            if (std::memcmp(&r[j], &r[m], sizeof(Titik)) < 0) m = j;
        const Ring t = putar_cincin(r, m);
        return std::string(reinterpret_cast<const char*>(t.data()), t.size() * sizeof(Titik));
    }
    // The rings of one-ring polygons seen through every turn.
    static std::set<std::string>& rapi_dilihat() {
        thread_local std::set<std::string> s;
        return s;
    }
    // Whether g is the polygon of the one ring r, to the bit: what the comparison of their
    // well-known binaries (type, rings, coordinates) tells, without writing them.
    static bool poligon_cincin_sama(const GEOSGeometry* g, const Ring& r) {
        return !geos::kosong(g) && berjenis(g, "Polygon") && GEOSGetNumInteriorRings_r(geos::konteks(), g) == 0 &&
               sama_bit(geos::cincin_luar(g), r);
    }

    // Whether the rings of g together may be given their turns, where g is a polygon with
    // holes or a collection of polygons whose rings, of at most 64 vertices each, lie apart
    // from each other by a millionth of the margin tepi (so that each is rebuilt alone): each
    // turn is then seen to come back from the library's rebuild against a box clear of it as
    // the next turn, to the bit, as the piece is given it (lihat_banyak), one rebuild of the
    // piece alone for each far pocket, as the plain overlay pays, until it has been seen
    // through as many turns as its longest ring has; a piece a later pocket reaches is not
    // seen through turns it never takes. Its rings are kept in bag_ meanwhile.
    bool mulai_banyak(const GEOSGeometry* g, double tepi) {
        std::optional<std::vector<std::vector<Ring>>> bag = cincin_semua(g);
        if (!bag) return false;
        const bool banyak = berjenis(g, "MultiPolygon");
        std::vector<const Ring*> semua;
        std::size_t n = 0;
        for (const std::vector<Ring>& p : *bag)
            for (const Ring& r : p) {
                if (r.size() < 4 || r.size() - 1 > 64) return false;
                n = std::max(n, r.size() - 1);
                semua.push_back(&r);
            }
        if (semua.size() > 32) return false;
        try {
            std::vector<geos::Batas> bb;
            for (const Ring* r : semua) bb.push_back(batas_cincin(*r));
            for (std::size_t a = 0; a < semua.size(); ++a)
                for (std::size_t b = a + 1; b < semua.size(); ++b)
                    if (!lepas(bb[a], bb[b]) &&
                        !garis_berjauhan(*semua[a], *semua[b], tepi * 1e-6))
                        return false;
            // Written back from these rings as the library has it: parts of two dimensions.
            if (GEOSGeom_getCoordinateDimension_r(geos::konteks(), g) != 2) return false;
        } catch (const kavreno::GeometryError&) {
            return false;
        }
        bag_ = std::move(*bag);
        banyak_ = banyak;
        n_ = n;
        dilihat_ = 0;
        awal_ = 0;
        keadaan_ = Keadaan::sebagian;
        return true;
    }

    // Whether the piece g, given awal_ turns since bag_ was read and owed putaran_ more,
    // comes back from the library's rebuild in that turn as the next: seen once for each turn.
    bool lihat_banyak(const GEOSGeometry* g) {
        const std::size_t k = awal_ + putaran_;
        if (k < dilihat_) return true;
        if (k != dilihat_) return false;  // a turn skipped: not settled here
        try {
            const geos::Batas b = geos::batas(g);
            const double x = b.maxx + 1.0 + (b.maxx - b.minx), y = b.maxy + 1.0 + (b.maxy - b.miny);
            const geos::Geom di_luar = geos::kotak(x, y, x + 1.0, y + 1.0);
            ++dikurangi;
            const geos::Geom dibangun = geos::selisih(rakit_putar(bag_, banyak_, k).get(), di_luar.get());
            if (!rakit_sama(dibangun.get(), bag_, banyak_, k + 1)) return false;
        } catch (const kavreno::GeometryError&) {
            return false;  // refused in some turn, or bounds too far out for a box beyond them
        }
        dilihat_ = k + 1;
        if (dilihat_ >= n_) {
            keadaan_ = Keadaan::ya;
            bag_.clear();
        }
        return true;
    }

    // Whether g is the piece of the parts bag, every ring started k vertices on, to the bit:
    // what the comparison of their well-known binaries (type, parts, rings, coordinates)
    // tells, without writing them.
    static bool rakit_sama(const GEOSGeometry* g, const std::vector<std::vector<Ring>>& bag, bool banyak, std::size_t k) {
        if (geos::kosong(g) || !berjenis(g, banyak || bag.size() != 1 ? "MultiPolygon" : "Polygon")) return false;
        const std::vector<const GEOSGeometry*> bd = geos::bagian(g);
        if (bd.size() != bag.size()) return false;
        for (std::size_t p = 0; p < bd.size(); ++p) {
            if (geos::kosong(bd[p]) || !berjenis(bd[p], "Polygon")) return false;
            if (!sama_bit(geos::cincin_luar(bd[p]), putar_cincin(bag[p][0], k))) return false;
            const std::vector<Ring> dalam = geos::cincin_dalam(bd[p]);
            if (dalam.size() + 1 != bag[p].size()) return false;
            for (std::size_t j = 0; j < dalam.size(); ++j)
                if (!sama_bit(dalam[j], putar_cincin(bag[p][j + 1], k))) return false;
        }
        return true;
    }

    // Gives g the turns it is owed.
    void wujudkan(geos::Geom& g) {
        if (putaran_ == 0) return;
        if (satu_cincin(g.get())) {
            g = putar(g.get(), putaran_);
        } else {
            const std::optional<std::vector<std::vector<Ring>>> bag = cincin_semua(g.get());
            g = rakit_putar(*bag, berjenis(g.get(), "MultiPolygon"), putaran_);
        }
        awal_ += putaran_;
        putaran_ = 0;
    }

private:
    // sebagian: a piece of several rings being seen through its turns.
    enum class Keadaan { belum, ya, tidak, sebagian };

    static std::string wkb(const GEOSGeometry* g) { return wkb_dari(g); }

    // A polygon of one ring.
    static bool satu_cincin(const GEOSGeometry* g) {
        return !geos::kosong(g) && berjenis(g, "Polygon") && GEOSGetNumInteriorRings_r(geos::konteks(), g) == 0;
    }

    // Whether the piece g may be given one more turn: a piece of one ring seen through every
    // turn once, one of several rings seen in each turn as it takes it.
    bool boleh_putar(const GEOSGeometry* g, double tepi) {
        if (keadaan_ == Keadaan::belum) {
            if (satu_cincin(g))
                keadaan_ = berputar_rapi(g) ? Keadaan::ya : Keadaan::tidak;
            else if (!mulai_banyak(g, tepi))
                keadaan_ = Keadaan::tidak;
        }
        if (keadaan_ == Keadaan::sebagian && !lihat_banyak(g)) {
            keadaan_ = Keadaan::tidak;
            bag_.clear();
        }
        return keadaan_ != Keadaan::tidak;
    }

    // The rings of each part of g (its outer ring, then its holes), for a polygon or a
    // collection of polygons none of which is empty; none for anything else.
    static std::optional<std::vector<std::vector<Ring>>> cincin_semua(const GEOSGeometry* g) {
        if (geos::kosong(g) || !(berjenis(g, "Polygon") || berjenis(g, "MultiPolygon"))) return std::nullopt;
        std::vector<std::vector<Ring>> out;
        for (const GEOSGeometry* q : geos::bagian(g)) {
            if (geos::kosong(q) || !berjenis(q, "Polygon")) return std::nullopt;
            std::vector<Ring> rs = geos::cincin_dalam(q);
            rs.insert(rs.begin(), geos::cincin_luar(q));
            out.push_back(std::move(rs));
        }
        return out;
    }

    // The parts with every ring started k vertices on: a polygon, or a collection of them.
    static geos::Geom rakit_putar(const std::vector<std::vector<Ring>>& bag, bool banyak, std::size_t k) {
        std::vector<geos::Geom> bagian;
        for (const std::vector<Ring>& p : bag) {
            std::vector<Ring> dalam;
            for (std::size_t j = 1; j < p.size(); ++j) dalam.push_back(putar_cincin(p[j], k));
            bagian.push_back(geos::poligon_berlubang(putar_cincin(p[0], k), dalam));
        }
        if (!banyak && bagian.size() == 1) return std::move(bagian.front());
        return banyak_poligon(std::move(bagian));
    }

    // The polygon of g's one ring started k vertices on.
    static geos::Geom putar(const GEOSGeometry* g, std::size_t k) {
        const Ring luar = geos::cincin_luar(g);
        if (luar.size() < 4) return nullptr;
        return geos::poligon(putar_cincin(luar, k));
    }

    Keadaan keadaan_ = Keadaan::belum;
    std::size_t putaran_ = 0;
    // While sebagian: the piece's rings at turn 0, whether a collection, the turns to be
    // seen, those seen, and the turns given to the piece since (written out).
    std::vector<std::vector<Ring>> bag_;
    bool banyak_ = false;
    std::size_t n_ = 0;
    std::size_t dilihat_ = 0;
    std::size_t awal_ = 0;
};

// Whether two rings hold the same coordinates to the bit (−0 and 0 told apart).
bool sama_bit(const Ring& a, const Ring& b) {
    static_assert(sizeof(Titik) == 2 * sizeof(double));
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Titik)) == 0);
}

geos::Batas batas_cincin(const Ring& r) {
    geos::Batas b{r.front().x, r.front().y, r.front().x, r.front().y};
    for (const Titik& t : r) {
        b.minx = std::min(b.minx, t.x);
        b.miny = std::min(b.miny, t.y);
        b.maxx = std::max(b.maxx, t.x);
        b.maxy = std::max(b.maxy, t.y);
    }
    return b;
}

// Bounds apart by more than nothing (bounds that touch meet).
bool lepas(const geos::Batas& a, const geos::Batas& b) {
    return a.maxx < b.minx || b.maxx < a.minx || a.maxy < b.miny || b.maxy < a.miny;
}

geos::Batas lebarkan(const geos::Batas& b, double d) { return {b.minx - d, b.miny - d, b.maxx + d, b.maxy + d}; }

bool garis_berjauhan(const Ring& a, const Ring& b, double d) {
    if (a.size() < 2 || b.size() < 2) return geos::jarak(geos::garis(a).get(), geos::garis(b).get()) > d;
    double s = 0.0;
    for (const Ring* r : {&a, &b})
        for (const Titik& t : *r) s = std::max({s, std::fabs(t.x), std::fabs(t.y)});
    // Beyond the rounding of an edge's distance, however long the edge.
    const double w = 2.0 * d + s * 1e-12;
    if (!(w < std::numeric_limits<double>::infinity())) return geos::jarak(geos::garis(a).get(), geos::garis(b).get()) > d;
    const geos::Batas bb = lebarkan(batas_cincin(b), w);
    for (std::size_t i = 0; i + 1 < a.size(); ++i) {
        const Titik& p = a[i];
        const Titik& q = a[i + 1];
        const geos::Batas e = lebarkan({std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)}, w);
        if (lepas(e, bb)) continue;
        for (std::size_t j = 0; j + 1 < b.size(); ++j) {
            const Titik& u = b[j];
            const Titik& v = b[j + 1];
            if (lepas(e, {std::min(u.x, v.x), std::min(u.y, v.y), std::max(u.x, v.x), std::max(u.y, v.y)})) continue;
            if (!(geos::jarak(geos::ruas(p, q).get(), geos::ruas(u, v).get()) > d)) return false;
        }
    }
    return true;
}

// The library's distance of two areas is nought where the first point of either lies in or
// on the other, and otherwise that of their lines.
bool area_berjauhan(const Ring& a, const Ring& b, double d) {
    if (a.empty() || b.empty()) return geos::jarak(geos::poligon(a).get(), geos::poligon(b).get()) > d;
    if (!garis_berjauhan(a, b, d)) return false;
    return !geos::berpotongan(geos::titik(a[0].x, a[0].y).get(), geos::poligon(b).get()) &&
           !geos::berpotongan(geos::titik(b[0].x, b[0].y).get(), geos::poligon(a).get());
}

// The collection of polygons of the parts, in their order.
geos::Geom banyak_poligon(std::vector<geos::Geom> bagian) {
    std::vector<GEOSGeometry*> mentah;
    mentah.reserve(bagian.size());
    for (geos::Geom& g : bagian) mentah.push_back(g.release());
    // The collection owns the members from here, also when it cannot be made.
    return geos::periksa(GEOSGeom_createCollection_r(geos::konteks(), GEOS_MULTIPOLYGON, mentah.data(),
                                                     static_cast<unsigned int>(mentah.size())),
                         "collection");
}

// The library's difference of a polygon with a pocket gives back every ring the pocket does
// not reach rebuilt, each starting one vertex on, and a pocket inside the outer ring, clear
// of every hole, as one more hole after them. A base box with thousands of pockets in one
// layer pays that rebuild of every hole for every pocket. A piece held here keeps its outer
// ring and the holes not yet seen through every turn in the library's own difference with
// each pocket (a polygon of a few rings), and a hole seen to come back as its next turn once
// per vertex is given the turns it is owed when the piece is written out. The last holes a
// pocket meets (the pocket cut in just before, mostly) go into that difference too, and the
// outer ring always does, so what the pocket joins or notches comes from the library itself.
// Holes stay apart from each other and from the outer ring by more than the margin, so that
// no ring left out of the difference meets another: a pocket that does not keep to this, a
// rebuild seen to do anything else, and every other shape are overlaid whole, as always.
class LubangTunda {
    // The turns of a ring, counted from its least vertex, seen to come back from a rebuild as
    // their next turns: one record for every hole of that ring, so that a hole seen in some
    // turns before its layer was overlaid whole is not seen in them again once taken up.
    struct Putaran {
        std::vector<char> dilihat;
        std::size_t jumlah = 0;
    };
    struct Lubang {
        Ring cincin;  // as last seen, or as at `sejak` once seen through every turn
        geos::Batas batas;
        std::size_t dilihat = 0;  // turns seen
        std::size_t sejak = 0;    // the step since which it is only turned
        std::shared_ptr<Putaran> putaran{};  // the turns seen, while some are not
        std::size_t posisi = 0;            // the turn of cincin, from its least vertex
    };
    // A part of the piece besides the first (soil that pockets closed in): a polygon whose
    // rings come back from a rebuild as their next turns, as at step `sejak`. Its turns are
    // seen as it is given them, one rebuild of the part alone for each step it is turned in
    // (the share of it that every whole overlay would pay), until it has been seen through
    // every turn: a part that the next pockets cut or that leaves with its layer is not seen
    // through turns it never takes.
    struct Pulau {
        Ring cincin;  // its outer ring
        geos::Batas batas;
        std::size_t sejak = 0;
        std::vector<Ring> dalam;  // its holes
        std::size_t putaran = 0;  // the turns to be seen: the vertices of its longest ring
        std::size_t dilihat = 0;  // the turns seen from `sejak` on
    };
    // The outer ring as a polygon, prepared for containment (the prepared one released first).
    struct Kulit {
        geos::Geom g;
        geos::Siap siap;
        Ring cincin;  // its ring
    };

public:
    bool aktif() const { return aktif_; }
    const geos::Batas& batas() const { return batas_; }
    std::size_t jumlah_lubang() const { return lubang_.size(); }

    // The holes whose bounds meet the bounds bR of the pocket R widened by the margin, in the
    // piece's order: the only holes that come nearer to the pocket than the margin. None when
    // R is not one ring.
    // With pulau given, the other parts the pocket comes near (not apart from it) are listed
    // there, in order, instead.
    std::optional<std::vector<std::size_t>> muat(const GEOSGeometry* R, const geos::Batas& bR,
                                                 std::vector<std::size_t>* pulau = nullptr) const {
        if (!aktif_ || !satu_cincin(R)) return std::nullopt;
        const geos::Batas e = lebarkan(bR, tepi_);
        if (pulau) pulau->clear();
        for (std::size_t k = 0; k < pulau_.size(); ++k) {
            const Pulau& p = pulau_[k];
            if (lepas(p.batas, e) || pulau_lepas(p, R)) continue;
            if (!pulau) return std::nullopt;  // the pocket comes near another part
            pulau->push_back(k);
        }
        std::vector<std::size_t> kena;
        for (std::size_t j = 0; j < lubang_.size(); ++j)
            if (!lepas(lubang_[j].batas, e)) kena.push_back(j);
        return kena;
    }

    // Whether the pocket R lies apart from the part p (by the library's distance of the two
    // areas, as held holes lie apart): then neither holds a point of the other, the part is
    // met by nothing and is only turned, as a part whose bounds the pocket does not reach.
    bool pulau_lepas(const Pulau& p, const GEOSGeometry* R) const {
        try {
            const Ring rR = geos::cincin_luar(R);
            return rR.size() >= 4 && area_berjauhan(p.cincin, rR, jarak_lubang(tepi_));
        } catch (const kavreno::GeometryError&) {
            return false;  // the piece is written out, as always
        }
    }

    // Whether the bounds bR, widened by the margin, lie inside the outer ring.
    bool di_kulit(const geos::Batas& bR) const { return aktif_ && di_dalam(kulit_->siap.get(), lebarkan(bR, tepi_)); }

    // The outer ring with the holes kena, as the held piece has them now.
    geos::Geom sekitar(const std::vector<std::size_t>& kena) const {
        std::vector<Ring> dalam;
        for (const std::size_t j : kena) dalam.push_back(sekarang(lubang_[j]));
        return geos::poligon_berlubang(luar_sekarang(), dalam);
    }

    // Starts holding g: one polygon whose holes, widened by the margin, lie inside its outer
    // ring and clear of each other. Not tried again before the piece changes once refused.
    bool mulai(const geos::Geom& g, double tepi) {
        if (aktif_) return true;
        if (ditolak_) return false;
        ditolak_ = true;
        try {
            return mulai_dari(g, tepi);
        } catch (const kavreno::GeometryError&) {
            return false;  // overlaid whole, as always
        }
    }

    // Takes the pocket R out of the piece being held: a new hole when R fits (dalam, the
    // holes kena that it comes near taken with it), else a pocket clear of its bounds. False,
    // and nothing changed, when the library's answer does not follow the rule or the library
    // refuses the rings.
    // The other parts pulau, as muat lists them, are taken out of alone.
    bool langkah(const GEOSGeometry* R, bool dalam, const std::vector<std::size_t>& kena,
                 const std::vector<std::size_t>& pulau = {}) {
        try {
            return langkah_dari(R, dalam, kena, pulau);
        } catch (const kavreno::GeometryError&) {
            return false;  // the whole piece is overlaid, and answers for itself
        }
    }

private:
    bool mulai_dari(const geos::Geom& g, double tepi) {
        if (geos::kosong(g.get())) return false;
        // A piece of several parts is held by its first; the others must be single rings seen
        // through every turn.
        const GEOSGeometry* utama = g.get();
        std::vector<Pulau> pulau;
        if (berjenis(g.get(), "MultiPolygon")) {
            const std::vector<const GEOSGeometry*> bagian = geos::bagian(g.get());
            if (bagian.size() < 2) return false;
            utama = bagian[0];
            for (std::size_t k = 1; k < bagian.size(); ++k) {
                const std::optional<bool> dilihat = pulau_rapi(bagian[k], tepi);
                if (!dilihat) return false;
                Ring r = geos::cincin_luar(bagian[k]);
                const geos::Batas b = batas_cincin(r);
                pulau.push_back(Pulau{std::move(r), b, 0, geos::cincin_dalam(bagian[k])});
                pulau_putaran(pulau.back(), *dilihat);
            }
        }
        if (geos::kosong(utama) || !berjenis(utama, "Polygon")) return false;
        Ring luar = geos::cincin_luar(utama);
        std::vector<Ring> dalam = geos::cincin_dalam(utama);
        auto kulit = std::make_unique<Kulit>();
        kulit->g = geos::poligon(luar);
        kulit->cincin = luar;
        kulit->siap = geos::siapkan(kulit->g.get());
        std::vector<Lubang> lubang;
        lubang.reserve(dalam.size());
        for (Ring& r : dalam) {
            if (r.size() < 4) return false;
            const geos::Batas b = batas_cincin(r);
            if (!cincin_di_kulit(*kulit, r, b, tepi)) return false;
            lubang.push_back(Lubang{std::move(r), b});
        }
        // Apart from each other: swept in the order of their left edges.
        std::vector<std::size_t> urut(lubang.size());
        for (std::size_t j = 0; j < urut.size(); ++j) urut[j] = j;
        std::sort(urut.begin(), urut.end(),
                  [&](std::size_t a, std::size_t b) { return lubang[a].batas.minx < lubang[b].batas.minx; });
        const double dekat = jarak_lubang(tepi);
        for (std::size_t a = 0; a < urut.size(); ++a) {
            const geos::Batas e = lebarkan(lubang[urut[a]].batas, dekat);
            for (std::size_t b = a + 1; b < urut.size() && !(e.maxx < lubang[urut[b]].batas.minx); ++b)
                if (!lepas(e, lubang[urut[b]].batas) && !berjauhan(lubang[urut[a]].cincin, lubang[urut[b]].cincin, dekat))
                    return false;
        }
        // The other parts inside the outer ring, by the margin, and apart from every hole and
        // from each other.
        for (std::size_t k = 0; k < pulau.size(); ++k) {
            if (!cincin_di_kulit(*kulit, pulau[k].cincin, pulau[k].batas, tepi) &&
                !cincin_di_luar_kulit(*kulit, pulau[k].cincin, tepi))
                return false;
            const geos::Batas e = lebarkan(pulau[k].batas, dekat);
            for (const Lubang& l : lubang)
                if (!lepas(e, l.batas) && !jauh_dari_pulau(l.cincin, l.batas, pulau[k], dekat)) return false;
            for (std::size_t m = k + 1; m < pulau.size(); ++m)
                if (!lepas(e, pulau[m].batas) && !pulau_berjauhan(pulau[k], pulau[m], dekat)) return false;
        }
        luar_ = std::move(luar);
        luar_putar_ = 0;
        luar_rapi_ = false;
        kulit_ = std::move(kulit);
        lubang_ = std::move(lubang);
        pulau_ = std::move(pulau);
        batas_ = batas_semua(geos::batas(utama));
        jendela_.clear();
        langkah_ = 0;
        tepi_ = tepi;
        for (std::size_t j = 0; j < lubang_.size(); ++j)
            if (!sudah_dilihat(lubang_[j])) jendela_.push_back(j);
        aktif_ = true;
        ditolak_ = false;
        return true;
    }

    bool langkah_dari(const GEOSGeometry* R, bool dalam, const std::vector<std::size_t>& kena,
                      const std::vector<std::size_t>& pulau) {
        if (!dalam && (!kena.empty() || !pulau.empty())) return false;
        // Every part this step turns, in a turn not seen before, is seen in it first: the step
        // is taken only where each comes back as its next turn (a part the pocket cuts is
        // taken out of instead).
        for (std::size_t k = 0; k < pulau_.size(); ++k)
            if (!std::binary_search(pulau.begin(), pulau.end(), k) && !lihat_pulau(pulau_[k])) return false;
        // The holes of the window in a turn not seen before; the others, unless the pocket comes
        // near them, come back as their next turns as they were seen to, and are only turned.
        std::vector<std::size_t> jendela, tahu_saja;
        for (const std::size_t j : jendela_) {
            if (!turn_dilihat(lubang_[j]))
                jendela.push_back(j);
            else if (!std::binary_search(kena.begin(), kena.end(), j))
                tahu_saja.push_back(j);
        }
        // Holes of the window that one frame cannot hold with the pocket and the holes it comes
        // near would stretch that frame to the outer ring: each is seen in a frame of its own
        // instead, rebuilt against a box clear of it.
        std::vector<std::size_t> sendiri;
        if (!dalam) {
            if (!jendela.empty() && !bingkai_muat(std::nullopt, jendela)) sendiri = jendela;
        } else if (!jendela.empty() && di_kulit(batas_bR(R))) {
            std::vector<std::size_t> semua;
            std::set_union(jendela.begin(), jendela.end(), kena.begin(), kena.end(), std::back_inserter(semua));
            if (!bingkai_muat(batas_bR(R), semua) && bingkai_muat(batas_bR(R), kena))
                std::set_difference(jendela.begin(), jendela.end(), kena.begin(), kena.end(), std::back_inserter(sendiri));
        }
        std::vector<Ring> dilihat_sendiri = lihat_bersama(sendiri);
        if (dilihat_sendiri.size() != sendiri.size()) {
            dilihat_sendiri.clear();
            dilihat_sendiri.reserve(sendiri.size());
            for (const std::size_t j : sendiri) {
                std::optional<Ring> r = lihat_sendiri(lubang_[j]);
                if (!r) return false;
                dilihat_sendiri.push_back(std::move(*r));
            }
        }
        // Seen: each hole takes its rebuild, and leaves the window once seen through every turn;
        // a hole in a turn seen before takes its next turn.
        auto terima_sendiri = [&] {
            for (std::size_t a = 0; a < sendiri.size(); ++a) terlihat(lubang_[sendiri[a]], std::move(dilihat_sendiri[a]));
            for (const std::size_t j : tahu_saja) {
                Lubang& l = lubang_[j];
                l.cincin = putar_cincin(l.cincin, 1);
                l.posisi = (l.posisi + 1) % (l.cincin.size() - 1);
            }
        };
        if (!dalam && luar_rapi_ && (jendela.empty() || !sendiri.empty())) {
            // A pocket clear of the piece's bounds, with every hole either seen through every
            // turn or seen just now on its own: each ring comes back as its next turn, the
            // outer ring as where a frame stands for it.
            ++luar_putar_;
            ++langkah_;
            terima_sendiri();
            std::size_t w = 0;
            for (const std::size_t j : jendela_)
                if (di_jendela(lubang_[j])) jendela_[w++] = j;
            jendela_.resize(w);
            return true;
        }
        // The holes the pocket comes near and those not yet seen through every turn, in the
        // piece's order: the library meets the pocket with these as in the whole piece.
        std::vector<std::size_t> idx;
        {
            std::vector<std::size_t> dibawa;
            std::set_difference(jendela.begin(), jendela.end(), sendiri.begin(), sendiri.end(), std::back_inserter(dibawa));
            std::set_union(dibawa.begin(), dibawa.end(), kena.begin(), kena.end(), std::back_inserter(idx));
        }
        std::vector<Ring> masuk;
        masuk.reserve(idx.size());
        for (const std::size_t j : idx) masuk.push_back(sekarang(lubang_[j]));
        ++dikurangi;
        dilubangi += masuk.size();
        // A pocket that keeps clear of the outer ring leaves it as it leaves an untouched hole:
        // started one vertex on. A layer notched by many pockets would pay its whole outer ring
        // in every such difference, so the rings handed over are framed instead by a box
        // around them and the pocket that lies inside the outer ring, apart from it and from
        // them by more than the margin; that box must come back as its own next turn.
        // A pocket clear of the piece's bounds needs no room in the frame, where the outer ring
        // is seen to turn.
        std::optional<Ring> bingkai;
        if (dalam ? di_kulit(batas_bR(R)) : luar_rapi_) {
            std::optional<geos::Batas> b;
            if (dalam) b = batas_bR(R);
            for (const Ring& r : masuk) {
                const geos::Batas c = batas_cincin(r);
                b = b ? gabung(*b, c) : c;
            }
            if (b) {
                const geos::Batas e = lebarkan(*b, tepi_);
                if (di_dalam(kulit_->siap.get(), lebarkan(e, tepi_)))
                    // Clockwise from its lower left corner, as the library writes an outer ring.
                    bingkai = Ring{{e.minx, e.miny}, {e.minx, e.maxy}, {e.maxx, e.maxy}, {e.maxx, e.miny}, {e.minx, e.miny}};
            }
        }
        if (!bingkai && dalam) bingkai = bingkai_lepas(R, masuk);
        geos::Geom D;
        const GEOSGeometry* D0 = nullptr;  // the part of D made from the outer ring
        Ring luar;
        if (bingkai) {
            dilingkari += bingkai->size();
            D = geos::selisih(geos::poligon_berlubang(*bingkai, masuk).get(), R);
            D0 = bagian_pertama(D.get());
            if (!D0 || !sama_bit(geos::cincin_luar(D0), putar_cincin(*bingkai, 1)))
                bingkai.reset();  // the whole outer ring goes in, as without the box
        }
        if (bingkai) {
            luar = luar_;  // turned below, by the count
        } else {
            luar_ = luar_sekarang();
            luar_putar_ = 0;
            dilingkari += luar_.size();
            D = geos::selisih(geos::poligon_berlubang(luar_, masuk).get(), R);
            D0 = bagian_pertama(D.get());
            if (!D0) return false;
            luar = geos::cincin_luar(D0);
        }
        std::vector<Ring> keluar = geos::cincin_dalam(D0);
        // The library gives the holes back in the order of the rings their first edges come
        // from: a hole the pocket does not reach as its own next turn, in its place, and the
        // pocket with what it joins as one hole in the place of the first hole it takes an
        // edge from (after every hole when it takes none). Each hole handed over is found
        // back as its next turn, or is one the pocket reaches (tetap 0); at most one hole is
        // new, at baru.
        std::vector<char> tetap(idx.size(), 0);
        std::vector<std::size_t> di(idx.size(), 0);  // where a hole that stays comes back
        std::optional<std::size_t> baru;
        std::size_t q = 0;
        for (std::size_t a = 0; a < idx.size(); ++a) {
            const Ring r = putar_cincin(masuk[a], 1);
            if (q < keluar.size() && sama_bit(keluar[q], r)) {
                tetap[a] = 1;
                di[a] = q++;
            } else if (!baru && q + 1 < keluar.size() && sama_bit(keluar[q + 1], r)) {
                baru = q;
                tetap[a] = 1;
                di[a] = q + 1;
                q += 2;
            } else if (!std::binary_search(kena.begin(), kena.end(), idx[a])) {
                return false;  // a hole the pocket does not come near must come back turned
            }
        }
        if (q < keluar.size()) {
            if (baru || q + 1 != keluar.size()) return false;
            baru = q;
        }
        // The first ring of the new hole: the first hole reached with a vertex outside the
        // pocket (an edge of it stays); a hole inside the pocket gives none, and a hole that
        // is neither is not settled here.
        std::optional<std::size_t> asal;
        {
            const geos::Siap sR = geos::siapkan(R);
            for (std::size_t a = 0; a < idx.size() && !asal; ++a) {
                if (tetap[a]) continue;
                if (titik_di_luar(sR.get(), masuk[a])) {
                    asal = idx[a];
                } else if (GEOSPreparedContainsProperly_r(geos::konteks(), sR.get(), geos::poligon(masuk[a]).get()) != 1) {
                    return false;
                }
            }
        }
        // A pocket that reaches the outer ring changes it. The holes the pocket did not reach
        // lie apart from it by more than the margin, so inside the new ring as inside the old.
        std::unique_ptr<Kulit> kulit;
        if (luar.size() < 4) return false;
        if (!bingkai && !sama_bit(luar, putar_cincin(luar_, 1))) {
            if (baru) return false;  // a new hole beside a changed outer ring is not settled here
            kulit = std::make_unique<Kulit>();
            kulit->g = geos::poligon(luar);
            kulit->cincin = luar;
            kulit->siap = geos::siapkan(kulit->g.get());
            // A hole handed over that stays may lie near the pocket, and so near the new ring:
            // it must lie apart from it as every held hole does (the library would give a hole
            // that touches the outer ring before the others).
            for (std::size_t a = 0; a < idx.size(); ++a)
                if (tetap[a] && !cincin_di_kulit(*kulit, masuk[a], batas_cincin(masuk[a]), tepi_)) return false;
        } else if (asal && !baru) {
            return false;  // the edges of a hole reached must be in a new hole
        }
        Kulit& siap = kulit ? *kulit : *kulit_;
        // Soil the pocket closed in with the holes it joined: the library gives it as parts
        // after the first, before the parts it had, each from the edges of a hole or the
        // pocket. Taken where the outer ring stays, each part one ring seen through every
        // turn, inside the outer ring and apart from every other ring.
        std::vector<Pulau> pulau_baru;
        if (D0 != D.get()) {
            if (kulit) return false;
            const std::vector<const GEOSGeometry*> bagian = geos::bagian(D.get());
            for (std::size_t k = 1; k < bagian.size(); ++k) {
                const std::optional<bool> dilihat = pulau_rapi(bagian[k], tepi_);
                if (!dilihat) return false;
                Ring r = geos::cincin_luar(bagian[k]);
                const geos::Batas b = batas_cincin(r);
                if (!cincin_di_kulit(siap, r, b, tepi_)) return false;
                pulau_baru.push_back(Pulau{std::move(r), b, 0, geos::cincin_dalam(bagian[k])});
                pulau_putaran(pulau_baru.back(), *dilihat);
            }
        }
        std::optional<Lubang> lubang_baru;
        if (baru) {
            // In its place: after the holes that stay and come before its first ring.
            std::size_t sebelum = 0;
            for (std::size_t a = 0; a < idx.size(); ++a)
                if (tetap[a] && (!asal || idx[a] < *asal)) ++sebelum;
            if (sebelum != *baru) return false;
            // Inside the outer ring and apart from every other hole by more than the margin,
            // as every held hole is.
            Ring& r = keluar[*baru];
            if (r.size() < 4) return false;
            const geos::Batas b = batas_cincin(r);
            if (!cincin_di_kulit(siap, r, b, tepi_)) return false;
            const double dekat = jarak_lubang(tepi_);
            const geos::Batas ed = lebarkan(b, dekat);
            for (std::size_t j = 0; j < lubang_.size(); ++j) {
                if (lepas(lubang_[j].batas, ed)) continue;
                if (std::binary_search(idx.begin(), idx.end(), j)) {
                    const std::size_t a = static_cast<std::size_t>(std::lower_bound(idx.begin(), idx.end(), j) - idx.begin());
                    if (!tetap[a]) continue;  // taken into the new hole
                }
                if (!berjauhan(r, sekarang(lubang_[j]), dekat)) return false;
            }
            for (const Pulau& p : pulau_)
                if (!lepas(p.batas, ed) && !jauh_dari_pulau(r, b, p, dekat)) return false;
            lubang_baru = Lubang{std::move(r), b};
        }
        // The parts closed in apart from every hole that stays, the new one, the other parts
        // and each other.
        if (!pulau_baru.empty()) {
            const double dekat = jarak_lubang(tepi_);
            for (std::size_t k = 0; k < pulau_baru.size(); ++k) {
                const Pulau& q = pulau_baru[k];
                const geos::Batas e = lebarkan(q.batas, dekat);
                for (std::size_t j = 0, a = 0; j < lubang_.size(); ++j) {
                    while (a < idx.size() && idx[a] < j) ++a;
                    if (a < idx.size() && idx[a] == j && !tetap[a]) continue;  // taken into the new hole
                    if (!lepas(e, lubang_[j].batas) && !jauh_dari_pulau(lubang_[j].cincin, lubang_[j].batas, q, dekat))
                        return false;
                }
                if (lubang_baru && !lepas(e, lubang_baru->batas) &&
                    !jauh_dari_pulau(lubang_baru->cincin, lubang_baru->batas, q, dekat))
                    return false;
                for (const Pulau& p : pulau_)
                    if (!lepas(e, p.batas) && !pulau_berjauhan(q, p, dekat)) return false;
                for (std::size_t m = k + 1; m < pulau_baru.size(); ++m)
                    if (!lepas(e, pulau_baru[m].batas) && !pulau_berjauhan(q, pulau_baru[m], dekat)) return false;
            }
        }

        // The other parts the pocket reaches, where it reaches nothing of the first part.
        std::vector<std::vector<Pulau>> dipotong;
        if (!pulau.empty()) {
            if (baru || asal || kulit || D0 != D.get() || std::find(tetap.begin(), tetap.end(), 0) != tetap.end()) return false;
            if (!potong_pulau(R, pulau, dipotong)) return false;
        }

        luar_ = std::move(luar);
        if (bingkai) ++luar_putar_;
        if (kulit) {
            kulit_ = std::move(kulit);
            batas_ = batas_semua(batas_cincin(luar_));
            luar_rapi_ = false;
        } else if (!bingkai && !luar_rapi_) {
            // Seen to come back as its next turn: a small ring is seen through every turn.
            luar_rapi_ = luar_.size() - 1 > 64 || SelisihJauh::berputar_rapi(geos::poligon(luar_).get());
        }
        ++langkah_;
        // The holes handed over that stay are seen once more; those the pocket reached give way
        // to the new hole. Only the holes from the first that moves on are laid out again.
        std::size_t awal = lubang_.size();
        for (std::size_t a = 0; a < idx.size(); ++a)
            if (!tetap[a]) awal = std::min(awal, idx[a]);
        if (lubang_baru && asal) awal = std::min(awal, *asal);
        for (std::size_t a = 0; a < idx.size(); ++a) {
            Lubang& l = lubang_[idx[a]];
            if (!tetap[a]) {
                lupakan_putaran(l);  // taken into the new hole: its ring is gone
                continue;
            }
            if (di_jendela(l)) terlihat(l, std::move(keluar[di[a]]));
        }
        terima_sendiri();
        if (lubang_baru) (void)sudah_dilihat(*lubang_baru);
        std::vector<Lubang> ekor;
        bool ditaruh = false;
        for (std::size_t j = awal, a = 0; j < lubang_.size(); ++j) {
            while (a < idx.size() && idx[a] < j) ++a;
            if (a < idx.size() && idx[a] == j && !tetap[a]) {
                if (lubang_baru && asal && *asal == j) {
                    ekor.push_back(std::move(*lubang_baru));
                    ditaruh = true;
                }
                continue;
            }
            ekor.push_back(std::move(lubang_[j]));
        }
        if (lubang_baru && !ditaruh) ekor.push_back(std::move(*lubang_baru));
        lubang_.resize(awal);
        for (Lubang& l : ekor) lubang_.push_back(std::move(l));
        std::size_t w = 0;
        for (const std::size_t j : jendela_)
            if (j < awal && di_jendela(lubang_[j])) jendela_[w++] = j;
        jendela_.resize(w);
        for (std::size_t j = awal; j < lubang_.size(); ++j)
            if (di_jendela(lubang_[j])) jendela_.push_back(j);
        if (!pulau_baru.empty()) {
            for (Pulau& p : pulau_baru) p.sejak = langkah_;
            pulau_.insert(pulau_.begin(), std::make_move_iterator(pulau_baru.begin()), std::make_move_iterator(pulau_baru.end()));
        }
        for (std::size_t a = pulau.size(); a-- > 0;) {
            const auto di = pulau_.begin() + static_cast<std::ptrdiff_t>(pulau[a]);
            for (Pulau& p : dipotong[a]) p.sejak = langkah_;
            pulau_.insert(pulau_.erase(di), std::make_move_iterator(dipotong[a].begin()), std::make_move_iterator(dipotong[a].end()));
        }
        return true;
    }

    // The other parts k (in order) less the pocket R, each taken alone: where the pocket
    // reaches no ring of the first part, the library's difference of the whole piece nodes
    // each such part with the pocket alone (every part lies apart from every other ring), and
    // writes what is left of it in its place, from its own first edge, with its holes; a part
    // the pocket does not reach comes back as its next turn. What is left of each must be
    // parts seen through every turn and apart from each other, as every part held is (inside
    // the part, they lie apart from every other ring as it does). False where not so.
    bool potong_pulau(const GEOSGeometry* R, const std::vector<std::size_t>& k, std::vector<std::vector<Pulau>>& keluar) const {
        keluar.clear();
        const double dekat = jarak_lubang(tepi_);
        for (const std::size_t j : k) {
            const Pulau& p = pulau_[j];
            std::vector<Ring> dalam_p;
            for (const Ring& r : p.dalam) dalam_p.push_back(putar_cincin(r, langkah_ - p.sejak));
            ++dikurangi;
            const geos::Geom D = geos::selisih(geos::poligon_berlubang(pulau_sekarang(p), dalam_p).get(), R);
            std::vector<Pulau> bagian_p;
            if (!geos::kosong(D.get())) {
                if (!berjenis(D.get(), "Polygon") && !berjenis(D.get(), "MultiPolygon")) return false;
                for (const GEOSGeometry* q : geos::bagian(D.get())) {
                    const std::optional<bool> dilihat = pulau_rapi(q, tepi_);
                    if (!dilihat) return false;
                    Ring r = geos::cincin_luar(q);
                    const geos::Batas b = batas_cincin(r);
                    bagian_p.push_back(Pulau{std::move(r), b, 0, geos::cincin_dalam(q)});
                    pulau_putaran(bagian_p.back(), *dilihat);
                }
            }
            for (std::size_t a = 0; a < bagian_p.size(); ++a)
                for (std::size_t c = a + 1; c < bagian_p.size(); ++c)
                    if (!lepas(lebarkan(bagian_p[a].batas, dekat), bagian_p[c].batas) &&
                        !pulau_berjauhan(bagian_p[a], bagian_p[c], dekat))
                        return false;
            keluar.push_back(std::move(bagian_p));
        }
        return true;
    }

    static geos::Batas gabung(const geos::Batas& a, const geos::Batas& b) {
        return {std::min(a.minx, b.minx), std::min(a.miny, b.miny), std::max(a.maxx, b.maxx), std::max(a.maxy, b.maxy)};
    }

    // Whether a frame about the bounds bR (when given) and the holes idx, widened by the
    // margin, lies inside the outer ring apart from it by the margin again.
    bool bingkai_muat(const std::optional<geos::Batas>& bR, const std::vector<std::size_t>& idx) const {
        std::optional<geos::Batas> b = bR;
        for (const std::size_t j : idx) b = b ? gabung(*b, lubang_[j].batas) : lubang_[j].batas;
        return b && di_dalam(kulit_->siap.get(), lebarkan(lebarkan(*b, tepi_), tepi_));
    }

    // A pocket apart from the outer ring leaves it as it leaves an untouched hole, wherever
    // the frame about it and the holes handed over would reach: the outer ring is not handed
    // over, so a frame that stands in for it meets nothing, whether or not it lies inside it.
    // A pocket inside the outer ring (its bounds widened by the margin inside it, or its ring
    // apart from it by the library's distance, as held holes are, with a vertex inside it) is
    // framed with the holes, apart from each by the margin. A pocket apart from the outer ring
    // and outside it is apart from every hole inside it too, and takes nothing: the holes are
    // framed without it, the frame apart from its bounds. None when neither is shown.
    std::optional<Ring> bingkai_lepas(const GEOSGeometry* R, const std::vector<Ring>& masuk) const {
        try {
            const geos::Batas bR = batas_bR(R);
            bool di_luar = false;
            if (!di_kulit(bR)) {
                const Ring rR = geos::cincin_luar(R);
                if (rR.size() < 4 || !garis_berjauhan(kulit_->cincin, rR, jarak_lubang(tepi_))) return std::nullopt;
                di_luar = !geos::siap_berpotongan(kulit_->siap.get(), geos::titik(rR[0].x, rR[0].y).get());
            }
            std::optional<geos::Batas> b;
            if (!di_luar) b = bR;
            for (const Ring& r : masuk) b = b ? gabung(*b, batas_cincin(r)) : batas_cincin(r);
            if (!b) return std::nullopt;
            const geos::Batas e = lebarkan(*b, tepi_);
            if (di_luar && !lepas(lebarkan(e, tepi_), bR)) return std::nullopt;
            // Clockwise from its lower left corner, as the library writes an outer ring.
            return Ring{{e.minx, e.miny}, {e.minx, e.maxy}, {e.maxx, e.maxy}, {e.maxx, e.miny}, {e.minx, e.miny}};
        } catch (const kavreno::GeometryError&) {
            return std::nullopt;  // the whole outer ring goes in
        }
    }

    // The hole l of the window rebuilt in a frame of its bounds widened by the margin (as it
    // lies inside the outer ring, apart from every other ring) against a box clear of both:
    // its next turn, or none when the library gives anything else.
    // The holes idx of the window rebuilt together, as holes of one frame of their bounds
    // widened by the margin (they lie apart from each other, as in the piece, so that each is
    // rebuilt alone) against a box clear of it: their next turns, in their order, or none when
    // the library gives anything else (each is then seen in a frame of its own).
    std::vector<Ring> lihat_bersama(const std::vector<std::size_t>& idx) const {
        if (idx.size() < 2) return {};
        try {
            geos::Batas b = lubang_[idx.front()].batas;
            std::vector<Ring> masuk;
            masuk.reserve(idx.size());
            for (const std::size_t j : idx) {
                b = gabung(b, lubang_[j].batas);
                masuk.push_back(lubang_[j].cincin);
            }
            const geos::Batas e = lebarkan(b, tepi_);
            // Clockwise from its lower left corner, as the library writes an outer ring.
            const Ring bingkai{{e.minx, e.miny}, {e.minx, e.maxy}, {e.maxx, e.maxy}, {e.maxx, e.miny}, {e.minx, e.miny}};
            const double x = e.maxx + 1.0 + (e.maxx - e.minx), y = e.maxy + 1.0 + (e.maxy - e.miny);
            const geos::Geom di_luar = geos::kotak(x, y, x + 1.0, y + 1.0);
            ++dikurangi;
            dilubangi += masuk.size();
            const geos::Geom D = geos::selisih(geos::poligon_berlubang(bingkai, masuk).get(), di_luar.get());
            if (geos::kosong(D.get()) || !berjenis(D.get(), "Polygon")) return {};
            if (!sama_bit(geos::cincin_luar(D.get()), putar_cincin(bingkai, 1))) return {};
            std::vector<Ring> dalam = geos::cincin_dalam(D.get());
            if (dalam.size() != masuk.size()) return {};
            for (std::size_t a = 0; a < masuk.size(); ++a)
                if (!sama_bit(dalam[a], putar_cincin(masuk[a], 1))) return {};
            return dalam;
        } catch (const kavreno::GeometryError&) {
            return {};
        }
    }

    std::optional<Ring> lihat_sendiri(const Lubang& l) const {
        try {
            const geos::Batas e = lebarkan(l.batas, tepi_);
            // Clockwise from its lower left corner, as the library writes an outer ring.
            const Ring bingkai{{e.minx, e.miny}, {e.minx, e.maxy}, {e.maxx, e.maxy}, {e.maxx, e.miny}, {e.minx, e.miny}};
            const double x = e.maxx + 1.0 + (e.maxx - e.minx), y = e.maxy + 1.0 + (e.maxy - e.miny);
            const geos::Geom di_luar = geos::kotak(x, y, x + 1.0, y + 1.0);
            ++dikurangi;
            ++dilubangi;
            const geos::Geom D = geos::selisih(geos::poligon_berlubang(bingkai, {l.cincin}).get(), di_luar.get());
            if (geos::kosong(D.get()) || !berjenis(D.get(), "Polygon")) return std::nullopt;
            if (!sama_bit(geos::cincin_luar(D.get()), putar_cincin(bingkai, 1))) return std::nullopt;
            std::vector<Ring> dalam = geos::cincin_dalam(D.get());
            if (dalam.size() != 1 || !sama_bit(dalam[0], putar_cincin(l.cincin, 1))) return std::nullopt;
            return std::move(dalam[0]);
        } catch (const kavreno::GeometryError&) {
            return std::nullopt;
        }
    }

    // Appends the ring r, started at its least vertex, to the key k: the same for every turn.
    static void tambah_kunci(std::string& k, const Ring& r) {
        std::size_t m = 0;
        for (std::size_t j = 1; j + 1 < r.size(); ++j)
            if (std::memcmp(&r[j], &r[m], sizeof(Titik)) < 0) m = j;
        const Ring t = putar_cincin(r, m);
        k.append(reinterpret_cast<const char*>(t.data()), t.size() * sizeof(Titik));
        k.push_back('|');
    }

    // The holes seen through every turn of their rings, in any piece: a layer taken up again
    // brings back the holes it had, turned, and they need not be seen again.
    static std::set<std::string>& lubang_dilihat() {
        thread_local std::set<std::string> s;
        return s;
    }
    std::string kunci_lubang(const Ring& r) const {
        std::string k;
        tambah_kunci(k, r);
        k.append(reinterpret_cast<const char*>(&tepi_), sizeof tepi_);
        return k;
    }
    // Marks the hole l, as the piece has it now, seen through every turn where its ring was;
    // else gives it the turns of its ring seen so far.
    bool sudah_dilihat(Lubang& l) const {
        if (l.cincin.size() < 4) return false;
        const std::string k = kunci_lubang(l.cincin);
        if (!lubang_dilihat().count(k)) {
            const std::size_t n = l.cincin.size() - 1;
            std::shared_ptr<Putaran>& p = putaran_dilihat()[k];
            if (!p) {
                p = std::make_shared<Putaran>();
                p->dilihat.assign(n, 0);
                putaran_ukuran() += k.size();
            }
            l.putaran = p;
            l.posisi = (n - terkecil(l.cincin)) % n;
            l.dilihat = p->jumlah;
            return false;
        }
        l.dilihat = l.cincin.size() - 1;
        l.sejak = langkah_;
        l.putaran.reset();
        return true;
    }
    // The index of the ring's least vertex, from which its key is taken.
    static std::size_t terkecil(const Ring& r) {
        std::size_t m = 0;
        for (std::size_t j = 1; j + 1 < r.size(); ++j)
            if (std::memcmp(&r[j], &r[m], sizeof(Titik)) < 0) m = j;
        return m;
    }
    // The turns seen of the rings of holes not yet seen through every turn, in any piece, and
    // the bytes of their keys (given up together past a bound).
    static std::unordered_map<std::string, std::shared_ptr<Putaran>>& putaran_dilihat() {
        thread_local std::unordered_map<std::string, std::shared_ptr<Putaran>> m;
        return m;
    }
    static std::size_t& putaran_ukuran() {
        thread_local std::size_t n = 0;
        return n;
    }
    // Whether the hole l of the window is in a turn seen before.
    static bool turn_dilihat(const Lubang& l) { return l.putaran && l.putaran->dilihat[l.posisi]; }
    // The hole l of the window was seen to come back as its next turn, baru: it takes that
    // ring, and leaves the window once every turn of its ring has been seen.
    void terlihat(Lubang& l, Ring baru) {
        const std::size_t n = l.cincin.size() - 1;
        if (!l.putaran) (void)sudah_dilihat(l);
        if (l.putaran && !l.putaran->dilihat[l.posisi]) {
            l.putaran->dilihat[l.posisi] = 1;
            ++l.putaran->jumlah;
        }
        l.cincin = std::move(baru);
        l.posisi = (l.posisi + 1) % n;
        l.dilihat = l.putaran ? l.putaran->jumlah : l.dilihat + 1;
        if (l.dilihat >= n) {
            // Seen through every turn of its ring: from here on it is only turned.
            l.sejak = langkah_;
            simpan_dilihat(l);
            lupakan_putaran(l);
        }
    }
    // Gives up the record of the turns seen of the hole l's ring.
    void lupakan_putaran(Lubang& l) const {
        if (!l.putaran) return;
        l.putaran.reset();
        if (l.cincin.size() < 4) return;
        std::unordered_map<std::string, std::shared_ptr<Putaran>>& m = putaran_dilihat();
        const auto it = m.find(kunci_lubang(l.cincin));
        if (it == m.end()) return;
        putaran_ukuran() -= std::min(putaran_ukuran(), it->first.size());
        m.erase(it);
    }
    // Keeps the hole l, just seen through every turn, among those seen.
    void simpan_dilihat(const Lubang& l) const {
        std::set<std::string>& s = lubang_dilihat();
        if (s.size() > 100000) s.clear();
        s.insert(kunci_lubang(l.cincin));
        // The turns seen of rings not seen through are given up past a bound (each hole that
        // holds them keeps its own).
        if (putaran_ukuran() > (std::size_t{16} << 20) || putaran_dilihat().size() > 100000) {
            putaran_dilihat().clear();
            putaran_ukuran() = 0;
        }
    }

    // Whether the polygon g may be held as a part: its rings, of at most 512 vertices each,
    // apart from each other (so that each is rebuilt alone), written back as the library has
    // them. True when it was seen before through as many turns as its longest ring has (in
    // any turn of its rings), false when its turns are still to be seen (lihat_pulau, one at
    // each step), none when it is not to be held.
    static std::optional<bool> pulau_rapi(const GEOSGeometry* g, double tepi) {
        if (geos::kosong(g) || !berjenis(g, "Polygon")) return std::nullopt;
        std::vector<Ring> rs = geos::cincin_dalam(g);
        rs.insert(rs.begin(), geos::cincin_luar(g));
        for (const Ring& r : rs)
            if (r.size() < 4 || r.size() - 1 > 512) return std::nullopt;
        // A part seen before in some turn of its rings is not seen again: the parts of a
        // layer come back, turned, every time the layer is taken up again.
        if (pulau_dilihat().count(kunci_pulau(rs, tepi))) return true;
        try {
            for (std::size_t a = 0; a < rs.size(); ++a)
                for (std::size_t b = a + 1; b < rs.size(); ++b)
                    if (!lepas(batas_cincin(rs[a]), batas_cincin(rs[b])) && !tepi_berjauhan(rs[a], rs[b], jarak_lubang(tepi)))
                        return std::nullopt;
            // Written back from these rings as the library has it: a polygon of two dimensions.
            if (GEOSGeom_getCoordinateDimension_r(geos::konteks(), g) != 2) return std::nullopt;
        } catch (const kavreno::GeometryError&) {
            return std::nullopt;
        }
        return false;
    }

    // The key of a part's rings, each from its least vertex: the same in every turn.
    static std::string kunci_pulau(const std::vector<Ring>& rs, double tepi) {
        std::string kunci;
        for (const Ring& r : rs) tambah_kunci(kunci, r);
        kunci.append(reinterpret_cast<const char*>(&tepi), sizeof tepi);
        return kunci;
    }
    // The parts seen through every turn, in any piece.
    static std::set<std::string>& pulau_dilihat() {
        thread_local std::set<std::string> s;
        return s;
    }
    // The polygon of the rings luar and dalam, each turned k vertices on.
    static geos::Geom pulau_putar(const Ring& luar, const std::vector<Ring>& dalam, std::size_t k) {
        std::vector<Ring> d;
        d.reserve(dalam.size());
        for (const Ring& r : dalam) d.push_back(putar_cincin(r, k));
        return geos::poligon_berlubang(putar_cincin(luar, k), d);
    }
    // The turns the part p is to be seen through: as many as its longest ring has vertices;
    // none left when it was seen through them before.
    static void pulau_putaran(Pulau& p, bool dikenal) {
        std::size_t n = p.cincin.size() - 1;
        for (const Ring& r : p.dalam) n = std::max(n, r.size() - 1);
        p.putaran = n;
        p.dilihat = dikenal ? n : 0;
    }
    // Whether the part p, in the turn the piece has it now, comes back from the library's
    // rebuild against a box clear of it as its next turn: seen once for each turn, and the
    // part known in every turn once seen through them all.
    bool lihat_pulau(Pulau& p) const {
        const std::size_t k = langkah_ - p.sejak;
        if (p.dilihat >= p.putaran || k < p.dilihat) return true;
        if (k != p.dilihat) return false;  // a turn skipped: not settled here
        try {
            const geos::Geom g = pulau_putar(p.cincin, p.dalam, k);
            const geos::Batas b = geos::batas(g.get());
            const double x = b.maxx + 1.0 + (b.maxx - b.minx), y = b.maxy + 1.0 + (b.maxy - b.miny);
            const geos::Geom di_luar = geos::kotak(x, y, x + 1.0, y + 1.0);
            ++dikurangi;
            const geos::Geom dibangun = geos::selisih(g.get(), di_luar.get());
            // What the comparison of their well-known binaries (type, rings, coordinates)
            // tells, without writing them.
            if (geos::kosong(dibangun.get()) || !berjenis(dibangun.get(), "Polygon") ||
                !sama_bit(geos::cincin_luar(dibangun.get()), putar_cincin(p.cincin, k + 1)))
                return false;
            const std::vector<Ring> dalam = geos::cincin_dalam(dibangun.get());
            if (dalam.size() != p.dalam.size()) return false;
            for (std::size_t a = 0; a < dalam.size(); ++a)
                if (!sama_bit(dalam[a], putar_cincin(p.dalam[a], k + 1))) return false;
        } catch (const kavreno::GeometryError&) {
            return false;
        }
        p.dilihat = k + 1;
        if (p.dilihat >= p.putaran) {
            std::vector<Ring> rs = p.dalam;
            rs.insert(rs.begin(), p.cincin);
            std::set<std::string>& s = pulau_dilihat();
            if (s.size() > 100000) s.clear();
            s.insert(kunci_pulau(rs, tepi_));
        }
        return true;
    }

    // The polygon of g, or the first part of a collection of polygons; none for anything else.
    static const GEOSGeometry* bagian_pertama(const GEOSGeometry* g) {
        if (geos::kosong(g)) return nullptr;
        if (berjenis(g, "Polygon")) return g;
        if (!berjenis(g, "MultiPolygon")) return nullptr;
        const std::vector<const GEOSGeometry*> bagian = geos::bagian(g);
        if (bagian.size() < 2 || geos::kosong(bagian[0]) || !berjenis(bagian[0], "Polygon")) return nullptr;
        return bagian[0];
    }

    // Whether a vertex of the ring lies outside the prepared pocket, off its boundary too.
    static bool titik_di_luar(const GEOSPreparedGeometry* R, const Ring& r) {
        for (const Titik& t : r)
            if (!geos::siap_berpotongan(R, geos::titik(t.x, t.y).get())) return true;
        return false;
    }

    // How far apart two holes must lie: far enough above the rounding of the library's
    // distance that holes found this far apart share no point, and so no node of an overlay
    // (a million times below the margin, which keeps the pockets clear of the rings left out).
    static double jarak_lubang(double tepi) { return tepi * 1e-6; }

    // Whether two rings lie farther apart than d, by the library's distance of the lines (a
    // part may lie inside a hole).
    static bool tepi_berjauhan(const Ring& a, const Ring& b, double d) { return garis_berjauhan(a, b, d); }

    // Whether the ring r of bounds b lies farther than d from every ring of the part p (its
    // outer ring and holes: a part may lie in a hole, or hold rings in its own).
    static bool jauh_dari_pulau(const Ring& r, const geos::Batas& b, const Pulau& p, double d) {
        const geos::Batas e = lebarkan(b, d);
        if (!lepas(e, p.batas) && !tepi_berjauhan(r, p.cincin, d)) return false;
        for (const Ring& h : p.dalam)
            if (!lepas(e, batas_cincin(h)) && !tepi_berjauhan(r, h, d)) return false;
        return true;
    }

    // Whether every ring of the part a lies farther than d from every ring of the part b.
    static bool pulau_berjauhan(const Pulau& a, const Pulau& b, double d) {
        if (!jauh_dari_pulau(a.cincin, a.batas, b, d)) return false;
        for (const Ring& h : a.dalam)
            if (!jauh_dari_pulau(h, batas_cincin(h), b, d)) return false;
        return true;
    }

    // Whether two holes lie farther apart than d, by the library's distance.
    static bool berjauhan(const Ring& a, const Ring& b, double d) { return area_berjauhan(a, b, d); }

    // A hole's ring as the piece has it now.
    Ring sekarang(const Lubang& l) const {
        return di_jendela(l) ? l.cincin : putar_cincin(l.cincin, langkah_ - l.sejak);
    }
    static bool di_jendela(const Lubang& l) { return l.dilihat < l.cincin.size() - 1; }

    // A part's ring as the piece has it now.
    Ring pulau_sekarang(const Pulau& p) const { return putar_cincin(p.cincin, langkah_ - p.sejak); }

    // The outer ring as the piece has it now.
    Ring luar_sekarang() const {
        return luar_putar_ == 0 ? luar_ : putar_cincin(luar_, luar_putar_ % (luar_.size() - 1));
    }
    static geos::Batas batas_bR(const GEOSGeometry* R) { return geos::batas(R); }

public:
    // Writes the held piece out into g, as the library's differences would have left it.
    void wujudkan(geos::Geom& g) {
        if (!aktif_) return;
       
        std::vector<Ring> dalam;
        dalam.reserve(lubang_.size());
        for (const Lubang& l : lubang_) dalam.push_back(sekarang(l));
        geos::Geom P = geos::poligon_berlubang(luar_sekarang(), dalam);
        if (pulau_.empty()) {
            g = std::move(P);
        } else {
            std::vector<geos::Geom> bagian;
            bagian.push_back(std::move(P));
            for (const Pulau& p : pulau_) {
                std::vector<Ring> dalam_p;
                for (const Ring& r : p.dalam) dalam_p.push_back(putar_cincin(r, langkah_ - p.sejak));
                bagian.push_back(geos::poligon_berlubang(pulau_sekarang(p), dalam_p));
            }
            g = banyak_poligon(std::move(bagian));
        }
        lupakan();
    }

    // The piece has a new shape: it is seen afresh.
    void lupakan() {
        aktif_ = false;
        ditolak_ = false;
        kulit_.reset();
        luar_.clear();
        luar_putar_ = 0;
        luar_rapi_ = false;
        lubang_.clear();
        pulau_.clear();
        jendela_.clear();
        langkah_ = 0;
    }

    // A pocket of one ring.
    static bool satu_cincin(const GEOSGeometry* R) {
        return !geos::kosong(R) && berjenis(R, "Polygon") && GEOSGetNumInteriorRings_r(geos::konteks(), R) == 0;
    }

private:
    // Whether the ring r of bounds b lies inside the outer ring: its bounds widened by the
    // margin inside it, or else the ring itself inside it and apart from it as holes must be.
    static bool cincin_di_kulit(Kulit& k, const Ring& r, const geos::Batas& b, double tepi) {
        if (di_dalam(k.siap.get(), lebarkan(b, tepi))) return true;
        const geos::Geom q = geos::poligon(r);
        if (GEOSPreparedContainsProperly_r(geos::konteks(), k.siap.get(), q.get()) != 1) return false;
        // Neither ring holds a point of the other here: the lines' distance is the library's.
        return garis_berjauhan(k.cincin, r, jarak_lubang(tepi));
    }

    // Whether the ring r lies outside the outer ring, apart from it as holes must be.
    static bool cincin_di_luar_kulit(Kulit& k, const Ring& r, double tepi) {
        const geos::Geom q = geos::poligon(r);
        if (geos::siap_berpotongan(k.siap.get(), q.get())) return false;
        // Neither ring holds a point of the other here: the lines' distance is the library's.
        return garis_berjauhan(k.cincin, r, jarak_lubang(tepi));
    }

    // The bounds b of the outer ring with those of the other parts: the piece's own.
    geos::Batas batas_semua(geos::Batas b) const {
        for (const Pulau& p : pulau_)
            b = {std::min(b.minx, p.batas.minx), std::min(b.miny, p.batas.miny), std::max(b.maxx, p.batas.maxx),
                 std::max(b.maxy, p.batas.maxy)};
        return b;
    }

    // Whether the box e lies in the inside of the prepared outer ring, its edges too.
    static bool di_dalam(const GEOSPreparedGeometry* kulit, const geos::Batas& e) {
        try {
            const geos::Geom kotak = geos::kotak(e.minx, e.miny, e.maxx, e.maxy);
            return GEOSPreparedContainsProperly_r(geos::konteks(), kulit, kotak.get()) == 1;
        } catch (const kavreno::GeometryError&) {
            return false;  // widened past the numbers
        }
    }

    bool aktif_ = false;
    bool ditolak_ = false;
    double tepi_ = 0.0;
    Ring luar_;
    std::size_t luar_putar_ = 0;  // turns the outer ring is owed
    // Whether the outer ring was seen to come back from a difference as its next turn (and,
    // where small, through every turn): only then is it turned without being handed over.
    bool luar_rapi_ = false;
    std::unique_ptr<Kulit> kulit_;
    geos::Batas batas_{};
    std::vector<Lubang> lubang_;
    std::vector<Pulau> pulau_;  // the other parts, in the piece's order
    std::vector<std::size_t> jendela_;  // holes not yet seen through every turn, in order
    std::size_t langkah_ = 0;
};

// The overlap of a held piece with a pocket, where it is settled without writing the piece
// out: a pocket clear of its bounds has none, and a pocket that fits in it as a hole, with a
// disk inside it, lies in the piece's inside with that disk (which lies farther than the
// margin from every ring). The holes whose bounds the pocket's widened bounds do not meet lie
// apart from it, so that the library's intersection of the pocket with the outer ring and the
// other holes is made of the same rings as with the whole piece: empty when that one is, and
// of the same area but for the order of its sum (far above LUAS_NOL stays above it).
// Otherwise the piece is written out and measured as any other (none).
std::optional<bool> tumpang_tunda(LubangTunda& t, geos::Geom& g, const Saku& s, const geos::Batas& bR) {
    if (!t.aktif()) return std::nullopt;
    if (lepas(t.batas(), bR)) return std::nullopt;
    const std::optional<std::vector<std::size_t>> kena = s.titik ? t.muat(s.R, bR) : std::nullopt;
    if (kena) {
        if (kena->empty() && geos::luas(s.R) > 2.0 * LUAS_NOL && t.di_kulit(bR)) return true;
        // The outer ring and the holes the pocket's widened bounds meet are the only rings of
        // the piece that come nearer to the disk than the margin: the piece's outer ring with
        // those holes holds the disk exactly when the piece does.
        try {
            const geos::Geom sekitar = t.sekitar(*kena);
            if (cakram_di(sekitar.get(), s.titik.get(), s.xy, s.r)) return true;
            const geos::Geom iris = geos::irisan(sekitar.get(), s.R);
            if (geos::kosong(iris.get())) return false;
            if (geos::luas(iris.get()) > 2.0 * LUAS_NOL) return true;
        } catch (const kavreno::GeometryError&) {
            // Written out and measured below.
        }
    }
    t.wujudkan(g);
    return std::nullopt;
}

// Takes the pocket R out of the piece g by the held rebuild, where it can be: false when the
// piece must be overlaid whole (then it is written out first).
bool selisih_tunda(LubangTunda& t, SelisihJauh& jauh, geos::Geom& g, std::optional<geos::Batas>& bg,
                   const GEOSGeometry* R, const geos::Batas& bR, double tepi) {
    if (t.aktif()) {
        const bool dalam = !lepas(t.batas(), bR);
        std::vector<std::size_t> pulau;
        const std::optional<std::vector<std::size_t>> kena =
            dalam ? t.muat(R, bR, &pulau) : std::optional<std::vector<std::size_t>>(std::vector<std::size_t>{});
        if (kena && t.langkah(R, dalam, *kena, pulau)) {
            bg = t.batas();
            return true;
        }
        t.wujudkan(g);
        return false;
    }
    // Only a piece that the pocket reaches is taken up: a far one is given its turn.
    if (!bg || lepas(*bg, bR) || !LubangTunda::satu_cincin(R) ||
        !(berjenis(g.get(), "Polygon") || berjenis(g.get(), "MultiPolygon")))
        return false;
    // Held only for a pocket inside the outer ring of its first part (by the margin), which
    // then lies inside that ring's bounds too: a pocket that crosses them is overlaid without
    // the piece being taken up first.
    {
        const std::vector<const GEOSGeometry*> bagian = geos::bagian(g.get());
        if (bagian.empty() || geos::kosong(bagian[0])) return false;
        const geos::Batas b0 = geos::batas(bagian[0]);
        const geos::Batas e = lebarkan(bR, tepi);
        if (!(b0.minx < e.minx && e.maxx < b0.maxx && b0.miny < e.miny && e.maxy < b0.maxy)) return false;
    }
    jauh.wujudkan(g);
    if (!t.mulai(g, tepi)) return false;
    // Taken up for a pocket inside its outer ring: a piece a pocket only reaches (a pocket
    // cut in before, mostly) is given its far turns, not a difference each.
    std::vector<std::size_t> pulau;
    const std::optional<std::vector<std::size_t>> kena = t.di_kulit(bR) ? t.muat(R, bR, &pulau) : std::nullopt;
    if (kena && t.langkah(R, true, *kena, pulau)) {
        jauh = SelisihJauh(false);  // held: written out before any overlay of its own
        bg = t.batas();
        return true;
    }
    t.wujudkan(g);
    return false;
}

// Takes a piece of holes or several parts that the pocket R does not reach, and that its
// turns alone do not settle, up to be held: false when it must be overlaid.
bool tunda_jauh(LubangTunda& t, SelisihJauh& jauh, geos::Geom& g, std::optional<geos::Batas>& bg, const GEOSGeometry* R,
                double tepi) {
    if (t.aktif() || !bg || !LubangTunda::satu_cincin(R)) return false;
    if (!berjenis(g.get(), "MultiPolygon") && !(berjenis(g.get(), "Polygon") && jumlah_lubang(g.get()) > 0)) return false;
    jauh.wujudkan(g);
    if (!t.mulai(g, tepi)) return false;
    if (t.langkah(R, false, {})) {
        jauh = SelisihJauh(false);  // held: written out before any overlay of its own
        bg = t.batas();
        return true;
    }
    t.wujudkan(g);
    return false;
}

}  // namespace

namespace {

thread_local std::size_t dijendela = 0;
thread_local bool jendela_aktif = true;

bool sama_titik(const Titik& a, const Titik& b) {
    return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
           std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y);
}

// Whether the library takes the ring as counter-clockwise (its own test, which decides how
// it labels the ring's sides); a ring it cannot test counts as such.
bool ccw_pustaka(const GEOSGeometry* cincin) {
    char c = 1;
    const GEOSCoordSequence* s = GEOSGeom_getCoordSeq_r(geos::konteks(), cincin);
    return !s || !GEOSCoordSeq_isCCW_r(geos::konteks(), s, &c) || c != 0;
}
bool ccw_pustaka(const Ring& r) {
    const geos::Geom p = geos::poligon(r);
    return ccw_pustaka(GEOSGetExteriorRing_r(geos::konteks(), p.get()));
}

// The coordinates of a ring, copied whole.
Ring salin_cincin(const GEOSGeometry* cincin) {
    GEOSContextHandle_t h = geos::konteks();
    const GEOSCoordSequence* s = GEOSGeom_getCoordSeq_r(h, cincin);
    unsigned int n = 0;
    if (!s || !GEOSCoordSeq_getSize_r(h, s, &n)) geos::gagal("exterior ring");
    static_assert(sizeof(Titik) == 2 * sizeof(double));
    Ring out(n);
    if (n > 0 && !GEOSCoordSeq_copyToBuffer_r(h, s, reinterpret_cast<double*>(out.data()), 0, 0))
        geos::gagal("exterior ring");
    return out;
}

// The polygon of one closed ring, its coordinates copied whole.
geos::Geom poligon_cincin(const Ring& r) {
    if (r.size() < 4 || !sama_titik(r.front(), r.back())) return geos::poligon(r);
    GEOSContextHandle_t h = geos::konteks();
    GEOSCoordSequence* s =
        GEOSCoordSeq_copyFromBuffer_r(h, reinterpret_cast<const double*>(r.data()), static_cast<unsigned int>(r.size()), 0, 0);
    if (!s) geos::gagal("polygon");
    GEOSGeometry* c = GEOSGeom_createLinearRing_r(h, s);  // takes the sequence
    if (!c) geos::gagal("polygon");
    GEOSGeometry* g = GEOSGeom_createPolygon_r(h, c, nullptr, 0);
    if (!g) {
        GEOSGeom_destroy_r(h, c);
        geos::gagal("polygon");
    }
    return geos::Geom(g);
}

// The polygons of the rings, one polygon or a multipolygon of them in order.
geos::Geom rakit(const std::vector<Ring>& cincin) {
    std::vector<geos::Geom> bagian;
    bagian.reserve(cincin.size());
    for (const Ring& r : cincin) bagian.push_back(poligon_cincin(r));
    if (bagian.size() == 1) return std::move(bagian.front());
    std::vector<GEOSGeometry*> mentah;
    mentah.reserve(bagian.size());
    for (geos::Geom& g : bagian) mentah.push_back(g.get());
    GEOSGeometry* m = GEOSGeom_createCollection_r(geos::konteks(), GEOS_MULTIPOLYGON, mentah.data(),
                                                  static_cast<unsigned>(mentah.size()));
    if (!m) geos::gagal("multipolygon");
    for (geos::Geom& g : bagian) (void)g.release();  // owned by the collection now
    return geos::Geom(m);
}

// The rings of a polygon or multipolygon whose every part is one ring; false otherwise.
bool cincin_bagian(const GEOSGeometry* g, std::vector<Ring>& keluar, std::vector<const GEOSGeometry*>* luar = nullptr) {
    const int t = geos::jenis_id(g);
    if (t != GEOS_POLYGON && t != GEOS_MULTIPOLYGON) return false;
    for (const GEOSGeometry* q : geos::bagian(g)) {
        if (geos::jenis_id(q) != GEOS_POLYGON || geos::kosong(q) || GEOSGetNumInteriorRings_r(geos::konteks(), q) != 0)
            return false;
        const GEOSGeometry* c = GEOSGetExteriorRing_r(geos::konteks(), q);
        keluar.push_back(salin_cincin(c));
        if (luar) luar->push_back(c);
    }
    return !keluar.empty();
}

// Whether the stretch of the ring's vertices from i to j (cyclic, n of them) holds no
// position twice in a row and no spike (a vertex whose two neighbours are one position):
// the library drops either before noding, which would change a stretch it is not shown.
bool rentang_bersih(const Ring& r, std::size_t i, std::size_t j) {
    const std::size_t n = r.size() - 1;
    if (i > j) return true;
    // The three vertices' places round the ring, stepped on rather than each divided out.
    std::size_t ib = i % n;
    std::size_t ia = ib == 0 ? n - 1 : ib - 1;
    std::size_t ic = ib + 1 == n ? 0 : ib + 1;
    for (std::size_t k = i; k <= j; ++k) {
        if (sama_titik(r[ib], r[ic]) || sama_titik(r[ia], r[ic])) return false;
        ia = ib;
        ib = ic;
        ic = ic + 1 == n ? 0 : ic + 1;
    }
    return true;
}

}  // namespace

void _selisih_jendela_aktif(bool aktif) { jendela_aktif = aktif; }
std::size_t jumlah_selisih_jendela() { return dijendela; }

namespace {

constexpr std::size_t TITIK_MIN = 256;  // below this the whole difference is cheap

// Whether the windows read a large ring only where their answers depend on it (false: every
// vertex, for tests that compare the two).
thread_local bool ringkas_aktif = true;

// The library's counter-clockwise test of a ring given as coordinates, on a sequence of
// them alone (no ring or polygon made).
bool ccw_pustaka_urutan(const Ring& r) {
    // The library's test reads a closed ring at its highest level alone: the last rise onto
    // it, the run along it from there and the first vertex off it, and the vertices before
    // and after each. A long ring is handed over as its first and last vertices and those at
    // that level with their neighbours, in order, which it reads the same.
    Ring kecil;
    const Ring* q = &r;
    if (ringkas_aktif && r.size() >= TITIK_MIN && sama_titik(r.front(), r.back())) {
        const std::size_t m = r.size() - 1;
        double puncak = r.front().y;
        bool hingga = true;
        std::vector<std::size_t> di_puncak;  // the vertices at the highest level so far
        for (std::size_t i = 0; i < m; ++i) {
            const double y = r[i].y;
            hingga = hingga && std::isfinite(y);
            if (y > puncak) {
                puncak = y;
                di_puncak.clear();
            }
            if (y == puncak) di_puncak.push_back(i);
        }
        if (hingga) {
            std::vector<std::size_t> simpan{0, m};
            for (const std::size_t i : di_puncak) {
                simpan.push_back(i == 0 ? m - 1 : i - 1);
                simpan.push_back(i);
                simpan.push_back(i + 1);
            }
            std::sort(simpan.begin(), simpan.end());
            simpan.erase(std::unique(simpan.begin(), simpan.end()), simpan.end());
            for (const std::size_t i : simpan) kecil.push_back(r[i]);
            if (kecil.size() >= 4) q = &kecil;
        }
    }
    GEOSContextHandle_t h = geos::konteks();
    GEOSCoordSequence* s =
        GEOSCoordSeq_copyFromBuffer_r(h, reinterpret_cast<const double*>(q->data()), static_cast<unsigned int>(q->size()), 0, 0);
    if (!s) return true;
    char c = 1;
    const bool ok = GEOSCoordSeq_isCCW_r(h, s, &c) != 0;
    GEOSCoordSeq_destroy_r(h, s);
    return !ok || c != 0;
}

// A piece as a difference of the library left it, held as the rings of its parts: each part
// one clockwise ring, in the piece's order, with the turns each ring is owed (a difference
// whose window a part stays apart from gives it back one vertex on). The rings are read and
// written here rather than copied out of the library's geometry and back in for every
// pocket; the geometry is made when it is asked for.
struct BagianTertahan {
    std::vector<Ring> cincin;  // as last written; turned by putar when read
    std::vector<std::size_t> putar;
    std::vector<geos::Batas> batas;
    std::vector<char> bersih;  // whether the ring holds no position twice in a row and no spike
    std::size_t koordinat = 0;

    bool aktif() const { return !cincin.empty(); }

    // The ring of part i as the piece has it now.
    const Ring& sekarang(std::size_t i) {
        if (putar[i] != 0) {
            cincin[i] = putar_cincin(cincin[i], putar[i] % (cincin[i].size() - 1));
            putar[i] = 0;
        }
        return cincin[i];
    }

    geos::Batas batas_semua() const {
        geos::Batas b = batas.front();
        for (const geos::Batas& c : batas)
            b = {std::min(b.minx, c.minx), std::min(b.miny, c.miny), std::max(b.maxx, c.maxx), std::max(b.maxy, c.maxy)};
        return b;
    }

    // Takes the parts of A when every part is one clockwise ring by the library's test. False
    // (nothing held) otherwise.
    bool dari(const GEOSGeometry* A) {
        lupakan();
        std::vector<Ring> r;
        std::vector<const GEOSGeometry*> luar;
        if (geos::kosong(A) || !cincin_bagian(A, r, &luar)) return false;
        for (const GEOSGeometry* c : luar)
            if (ccw_pustaka(c)) return false;
        for (const Ring& c : r)
            if (c.size() < 4) return false;
        for (Ring& c : r) tambah(std::move(c));
        return true;
    }

    // Whether every ring is one that dari takes.
    static bool boleh(const std::vector<Ring>& r) {
        for (const Ring& c : r)
            if (c.size() < 4 || ccw_pustaka_urutan(c)) return false;
        return true;
    }

    // Appends a ring as it is now; whether it holds no repeat or spike read from it, or given
    // (0 or 1) where known.
    void tambah(Ring r, signed char bersih_diketahui = -1) {
        batas.push_back(batas_cincin(r));
        bersih.push_back(bersih_diketahui >= 0 ? static_cast<char>(bersih_diketahui)
                                               : rentang_bersih(r, 0, r.size() - 2) ? 1 : 0);
        koordinat += r.size();
        putar.push_back(0);
        cincin.push_back(std::move(r));
    }

    geos::Geom wujud() {
        for (std::size_t i = 0; i < cincin.size(); ++i) (void)sekarang(i);
        return rakit(cincin);
    }

    // Writes the held piece out into g.
    void wujudkan(geos::Geom& g) {
        if (!aktif()) return;
        g = wujud();
        lupakan();
    }

    void lupakan() {
        cincin.clear();
        putar.clear();
        batas.clear();
        bersih.clear();
        koordinat = 0;
    }
};

// Why the window gives the library's own answer. The library's difference nodes every ring
// with the pocket's and with each other, links the noded edges at their nodes, and walks
// each ring from its first edge in the order the edges were given (the parts in order, each
// ring from its first position, the pocket's last), starting the ring it writes at that
// edge's second position. Every step is settled at a node or along one edge, except the
// order of the written rings and where each starts, which follow the order of the edges:
//  - a part whose bounds are apart from the window is met by nothing that was not met
//    before (a difference leaves its parts noded against each other and clockwise, apart
//    but for shared vertices), so it comes back as its own ring from its second position;
//  - the large ring's stretch apart from the window is one chain of edges whose ends and
//    labels do not change; a detour below everything stands for it, so the walk is the same
//    but for the detour, which is written back as the stretch;
//  - what the window holds (the pocket, the parts that reach it, the large ring's edges
//    there) is the same edges in the same order, with the same inside: wherever the far
//    stretch passes over the window's width it lies below the window, as the detour does,
//    so a ray up from any point of the window crosses the same edges;
//  - the large ring's first edge starts its walk: where the far stretch holds the ring's
//    first vertex, the window's ring starts after the stretch, its first edge that edge cut
//    short, and the ring written from it is written from the whole ring's second vertex;
//  - the written rings of the window's parts come between those of the parts before and
//    after them, as the parts are in the window one run of the list.
// The library's answer is its first, exact noding only when that noding succeeds; where it
// fails, it snaps and rounds the whole geometry instead. A thin triangle far below, two of
// whose vertices lie closer than any snap the library would try, comes back whole only
// from the exact noding: the window's answer is taken only then.
//
// The window's difference of the held piece A with the pocket R: A becomes the library's
// difference, to the bit, and true; false and A unchanged (but for turns given) where the
// window cannot show it.
bool selisih_jendela_tertahan(BagianTertahan& A, const GEOSGeometry* R) {
    if (!jendela_aktif || !A.aktif()) return false;
    try {
        if (geos::kosong(R) || geos::jenis_id(R) != GEOS_POLYGON || GEOSGetNumInteriorRings_r(geos::konteks(), R) != 0)
            return false;
        if (A.koordinat < TITIK_MIN) return false;
        const std::vector<Ring>& cincin = A.cincin;
        std::size_t besar = 0;
        for (std::size_t i = 1; i < cincin.size(); ++i)
            if (cincin[i].size() > cincin[besar].size()) besar = i;
        const Ring& pb = A.sekarang(besar);
        const std::size_t n = pb.size();
        if (n < TITIK_MIN) return false;

        const Ring rR = geos::cincin_luar(R);
        const geos::Batas bR = batas_cincin(rR);
        const geos::Batas bA = A.batas_semua();
        // The pocket well inside the box the library clips it to for either geometry handed
        // over (their bounds grown by a tenth of their lesser side), so that it clips it to
        // neither: half that growth is asked here.
        auto memuat_batas = [](const geos::Batas& g, const geos::Batas& b) {
            double sisi = std::min(g.maxx - g.minx, g.maxy - g.miny);
            if (!(sisi > 0.0)) sisi = std::max(g.maxx - g.minx, g.maxy - g.miny);
            const geos::Batas l = lebarkan(g, 0.05 * sisi);
            return l.minx <= b.minx && b.maxx <= l.maxx && l.miny <= b.miny && b.maxy <= l.maxy;
        };
        if (!memuat_batas(bA, bR)) return false;
        const double d = std::max(bR.maxx - bR.minx, bR.maxy - bR.miny);
        if (!(d > 0.0) || !std::isfinite(d)) return false;
        const geos::Batas w = lebarkan(bR, d);

        // The parts the window reaches: one run of the list.
        std::size_t j0 = cincin.size(), j1 = 0;
        const std::vector<geos::Batas>& bb = A.batas;
        for (std::size_t i = 0; i < cincin.size(); ++i) {
            if (i == besar || !lepas(bb[i], w)) {
                j0 = std::min(j0, i);
                j1 = std::max(j1, i);
            }
        }
        for (std::size_t i = j0; i <= j1; ++i)
            if (i != besar && lepas(bb[i], w)) return false;
        for (std::size_t i = 0; i < cincin.size(); ++i)
            if ((i < j0 || i > j1) && !A.bersih[i]) return false;

        // The large ring's edges apart from the window: one run of them, from vertex b on
        // (counted round the ring's m vertices) to vertex a, whose inner vertices are left out.
        const std::size_t m = n - 1;
        auto v = [&](std::size_t i) -> const Titik& { return pb[i % m]; };
        auto tepi_jauh = [&](std::size_t i) {
            const Titik& p = v(i);
            const Titik& q = v(i + 1);
            return lepas({std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)}, w);
        };
        // Each edge: 0 where it meets the window, 1 apart from it, 2 apart from it only by
        // lying above it over its width (which the stretch left out may not).
        auto atas_saja = [&](const Titik& p, const Titik& q) {
            return !(std::max(p.x, q.x) < w.minx || std::min(p.x, q.x) > w.maxx) && !(std::max(p.y, q.y) < w.miny);
        };
        // Kept from one pocket to the next, as the ring's length changes little.
        thread_local std::vector<char> jauh;
        jauh.assign(m, 0);
        {
            // The sides of the window each vertex lies strictly beyond (left, right, below,
            // above): with finite coordinates an edge's bounds are apart from the window where
            // both its ends lie beyond one side, and it lies above it alone where that side is
            // the top alone.
            thread_local std::vector<unsigned char> sisi;
            sisi.assign(m, 0);
            bool hingga = true;
            for (std::size_t i = 0; i < m; ++i) {
                const Titik& p = pb[i];
                hingga = hingga && std::isfinite(p.x) && std::isfinite(p.y);
                sisi[i] = static_cast<unsigned char>((p.x < w.minx ? 1 : 0) | (w.maxx < p.x ? 2 : 0) | (p.y < w.miny ? 4 : 0) |
                                                     (w.maxy < p.y ? 8 : 0));
            }
            if (hingga) {
                for (std::size_t i = 0; i < m; ++i) {
                    const unsigned c = sisi[i] & sisi[i + 1 == m ? 0 : i + 1];
                    jauh[i] = static_cast<char>(c == 0 ? 0 : (c & 7) == 0 ? 2 : 1);
                }
            } else {
                for (std::size_t i = 0; i < m; ++i)
                    jauh[i] = static_cast<char>(!tepi_jauh(i) ? 0 : atas_saja(v(i), v(i + 1)) ? 2 : 1);
            }
        }
        std::size_t b = m, runs = 0;
        for (std::size_t i = 0; i < m; ++i)
            if (jauh[i] && !jauh[i == 0 ? m - 1 : i - 1]) {
                ++runs;
                b = i;
            }
        if (runs != 1) return false;
        std::size_t len = 0;
        for (std::size_t i = b; len < m && jauh[i]; i = i + 1 == m ? 0 : i + 1) ++len;
        if (len >= m) return false;
        // The detour goes straight down from the run's ends to below everything: an end whose
        // way down meets the window or a part it reaches is kept in the window with the edge
        // after it (or before it) until one is clear.
        const double Y = bA.miny - 1.0 - (bA.maxy - bA.miny);
        auto turun_bebas = [&](const Titik& t) {
            const geos::Batas s{t.x, Y, t.x, t.y};
            if (!lepas(s, w)) return false;
            for (std::size_t i = j0; i <= j1; ++i)
                if (i != besar && !lepas(s, bb[i])) return false;
            return true;
        };
        while (len > 2 && !turun_bebas(v(b))) {
            ++b;
            --len;
        }
        while (len > 2 && !turun_bebas(v(b + len))) --len;
        if (len < 2) return false;
        b %= m;
        const std::size_t a = (b + len) % m;
        // Whether the ring's first vertex is among those left out.
        const bool awal_jauh = b + len > m;
        // A ring held whole without a repeated position or a spike holds none in the stretch.
        if (!A.bersih[besar] && !rentang_bersih(pb, b, b + len)) return false;
        // Beneath the window wherever it passes over or under it.
        for (std::size_t j = 0, i = b; j < len; ++j, i = i + 1 == m ? 0 : i + 1)
            if (jauh[i] == 2) return false;
        // Appends the vertices left out, in ring order, read from the ring itself (at most two
        // runs of it).
        auto tambah_tinggal = [&pb, b, len, m](Ring& z) {
            const std::size_t awal = b + 1 == m ? 0 : b + 1, ujung = std::min(m, awal + (len - 1));
            z.insert(z.end(), pb.begin() + static_cast<std::ptrdiff_t>(awal), pb.begin() + static_cast<std::ptrdiff_t>(ujung));
            z.insert(z.end(), pb.begin(), pb.begin() + static_cast<std::ptrdiff_t>(len - 1 - (ujung - awal)));
        };

        // The detour: straight down from the stretch's ends to below everything, and across.
        const Titik d1{v(b).x, Y}, d2{v(a).x, Y};
        const geos::Batas s1{d1.x, Y, d1.x, v(b).y}, s2{std::min(d1.x, d2.x), Y, std::max(d1.x, d2.x), Y},
            s3{d2.x, Y, d2.x, v(a).y};
        for (const geos::Batas& s : {s1, s2, s3}) {
            if (!lepas(s, w)) return false;
            for (std::size_t i = j0; i <= j1; ++i)
                if (i != besar && !lepas(s, bb[i])) return false;
        }
        // The ring with the detour for the stretch: from its own first vertex, or, when that is
        // left out, from the first vertex after the stretch (the ring's first edge, which the
        // library starts from, runs on through it).
        Ring wr;
        wr.reserve(n - len + 4);
        if (!awal_jauh) {
            wr.insert(wr.end(), pb.begin(), pb.begin() + static_cast<std::ptrdiff_t>(b) + 1);
            wr.push_back(d1);
            wr.push_back(d2);
            wr.insert(wr.end(), pb.begin() + static_cast<std::ptrdiff_t>(a == 0 ? m : a), pb.end());
        } else {
            wr.insert(wr.end(), pb.begin() + static_cast<std::ptrdiff_t>(a), pb.begin() + static_cast<std::ptrdiff_t>(b) + 1);
            wr.push_back(d1);
            wr.push_back(d2);
            wr.push_back(v(a));
        }
        if (ccw_pustaka(wr)) return false;

        // The witness of the exact noding, last of the parts.
        const double rentang = 1.0 + (bA.maxx - bA.minx) + (bA.maxy - bA.miny);
        const double Yc = Y - rentang;
        // A whole number, on every grid the library's rounding could choose: the vertex eps
        // beside it rounds onto it.
        const double X0 = std::floor(bA.minx) - 1.0;
        double besaran = 0.0;
        for (const double v : {X0, bA.minx, bA.maxx, bR.minx, bR.maxx, Yc - 1.0, Yc + rentang, bA.maxy, bR.maxy})
            besaran = std::max(besaran, std::fabs(v));
        // The library snaps no closer than a trillionth of this, and rounds to no finer grid
        // than a hundred-trillionth.
        const double eps = besaran * 0x1p-50;
        const Ring saksi0{{X0, Yc}, {X0, Yc + rentang}, {X0 + eps, Yc + rentang}, {X0, Yc}};
        if (!(X0 + eps > X0) || ccw_pustaka(saksi0)) return false;
        std::vector<Ring> masuk;
        for (std::size_t i = j0; i <= j1; ++i) masuk.push_back(i == besar ? wr : A.sekarang(i));
        masuk.push_back(saksi0);
        const geos::Geom Aw = rakit(masuk);
        const geos::Batas bW = geos::batas(Aw.get());
        if (!memuat_batas(bW, bR) || std::fabs(bW.miny) > besaran || std::fabs(bW.minx) > besaran ||
            std::fabs(bW.maxx) > besaran || std::fabs(bW.maxy) > besaran)
            return false;
        if (GEOSisValid_r(geos::konteks(), Aw.get()) != 1) return false;

        const geos::Geom Dw = geos::selisih(Aw.get(), R);
        std::vector<Ring> hasil;
        if (!cincin_bagian(Dw.get(), hasil)) return false;
        if (!sama_bit(hasil.back(), putar_cincin(saksi0, 1))) return false;
        hasil.pop_back();
        // The detour back into the one ring that holds it.
        std::size_t ketemu = 0;
        // Whether each ring holds no position twice in a row and no spike, where already known.
        std::vector<signed char> bersih_hasil(hasil.size(), -1);
        for (Ring& r : hasil) {
            std::size_t k = 0;
            while (k + 1 < r.size() && r[k].y != Y) ++k;
            if (k + 1 >= r.size()) continue;
            if (++ketemu > 1 || k + 2 >= r.size() || !sama_titik(r[k], d1) || !sama_titik(r[k + 1], d2)) return false;
            for (std::size_t i = k + 2; i + 1 < r.size(); ++i)
                if (r[i].y == Y) return false;
            Ring z;
            z.reserve(r.size() + len);
            if (k == 0) {
                // Written from the detour: the ring starts after the stretch's first end, which
                // the library can do only where that end is a node of the ring's own.
                if (awal_jauh) return false;
                tambah_tinggal(z);
                z.insert(z.end(), r.begin() + 2, r.end() - 1);
                z.push_back(z.front());
            } else {
                z.insert(z.end(), r.begin(), r.begin() + static_cast<std::ptrdiff_t>(k));
                tambah_tinggal(z);
                z.insert(z.end(), r.begin() + static_cast<std::ptrdiff_t>(k) + 2, r.end());
            }
            {
                // The stretch's vertices each between two of its own are as they were round the
                // large ring, which holds no repeat or spike there: the rest is read (a turn of
                // the ring changes none of it).
                const std::size_t t0 = k == 0 ? 0 : k, mz = z.size() - 1;
                bersih_hasil[static_cast<std::size_t>(&r - hasil.data())] =
                    rentang_bersih(z, t0 + len - 2, t0 + mz) ? 1 : 0;
            }
            if (awal_jauh) {
                // Written from the window ring's first edge, which is the whole ring's first
                // edge cut short: the whole ring is written from that edge's second vertex.
                if (z.size() < 3 || !sama_titik(z[z.size() - 2], v(a)) || !sama_titik(z[0], v(a + 1))) return false;
                std::size_t satu = z.size();
                for (std::size_t i = 0; i + 1 < z.size(); ++i)
                    if (sama_titik(z[i], pb[1])) {
                        if (satu != z.size()) return false;
                        satu = i;
                    }
                if (satu == z.size()) return false;
                z = putar_cincin(z, satu);
            }
            r = std::move(z);
        }
        if (ketemu != 1) return false;
        if (j0 == 0 && j1 + 1 == cincin.size() && hasil.empty()) return false;
        // A ring the library gave that a later window could not take: the whole difference is
        // taken now instead, which is the same piece.
        if (!BagianTertahan::boleh(hasil)) return false;
        // The parts apart from the window each one vertex on; those in it replaced by what the
        // library gave for them.
        BagianTertahan baru;
        for (std::size_t i = 0; i < cincin.size(); ++i) {
            if (i == j0)
                for (std::size_t h = 0; h < hasil.size(); ++h) baru.tambah(std::move(hasil[h]), bersih_hasil[h]);
            if (i >= j0 && i <= j1) continue;
            baru.cincin.push_back(std::move(A.cincin[i]));
            baru.putar.push_back(A.putar[i] + 1);
            baru.batas.push_back(A.batas[i]);
            baru.bersih.push_back(A.bersih[i]);
            baru.koordinat += baru.cincin.back().size();
        }
        A = std::move(baru);
        ++dijendela;
        return true;
    } catch (const kavreno::GeometryError&) {
        return false;  // the whole difference answers for itself
    }
}

// cakram_jauh_cincin of the one ring c whose bounds are b: the farthest any vertex lies from
// the point in x or y is read from the bounds (each difference rounds as the coordinates
// order), and a coordinate that is not finite, which leaves no answer, is found on the way.
std::optional<bool> cakram_jauh_berbatas(const Ring& c, const geos::Batas& b, const Titik& xy, double r) {
    if (!(r > 0.0) || !std::isfinite(r) || !std::isfinite(xy.x) || !std::isfinite(xy.y)) return std::nullopt;
    if (c.size() < 4) return std::nullopt;
    const double jauh = std::max({0.0, std::fabs(b.minx - xy.x), std::fabs(b.maxx - xy.x), std::fabs(b.miny - xy.y),
                                  std::fabs(b.maxy - xy.y)});
    const double batas = r + 1e-9 * (1.0 + jauh);
    auto sisi = [&](const Titik& t) {
        return (t.x - xy.x > batas ? 1u : 0u) | (xy.x - t.x > batas ? 2u : 0u) | (t.y - xy.y > batas ? 4u : 0u) |
               (xy.y - t.y > batas ? 8u : 0u);
    };
    bool hingga = std::isfinite(c.front().x) && std::isfinite(c.front().y);
    bool dalam = false;
    unsigned s_a = sisi(c.front());
    for (std::size_t i = 0; i + 1 < c.size(); ++i) {
        const Titik& a = c[i];
        const Titik& p = c[i + 1];
        hingga = hingga && std::isfinite(p.x) && std::isfinite(p.y);
        const unsigned s_b = sisi(p);
        if ((s_a & s_b) == 0) return std::nullopt;
        s_a = s_b;
        if ((a.y > xy.y) != (p.y > xy.y)) {
            const double x = a.x + (xy.y - a.y) * (p.x - a.x) / (p.y - a.y);
            if (x > xy.x) dalam = !dalam;
        }
    }
    if (!hingga) return std::nullopt;
    return dalam;
}

// Whether a disk of the pocket's inside lies inside one part of the held piece, found as
// bertumpang finds it in the whole piece: only the parts whose bounds hold the disk are asked,
// in order. False where it is not shown (the piece is then written out and measured whole).
bool tumpang_tertahan(BagianTertahan& A, const Saku& s) {
    if (!s.titik) return false;
    try {
        for (std::size_t i = 0; i < A.cincin.size(); ++i) {
            const geos::Batas& b = A.batas[i];
            if (s.xy.x - s.r < b.minx || s.xy.x + s.r > b.maxx || s.xy.y - s.r < b.miny || s.xy.y + s.r > b.maxy) continue;
            const Ring& c = A.sekarang(i);
            if (const std::optional<bool> jauh = cakram_jauh_berbatas(c, b, s.xy, s.r)) {
                if (*jauh) return true;
                continue;
            }
            // As cakram_di asks the library of a part near an edge.
            const geos::Geom q = poligon_cincin(c);
            const geos::Siap siap = geos::siapkan(q.get());
            if (!geos::siap_berpotongan(siap.get(), s.titik.get())) continue;
            if (geos::jarak(s.titik.get(), geos::tepi(q.get()).get()) >= s.r) return true;
        }
    } catch (const kavreno::GeometryError&) {
        // Written out and measured whole.
    }
    return false;
}

// Whether the outer ring of the held piece's first part is shown not to hold the bounds bR
// widened by tepi in its inside (as LubangTunda asks before it holds a piece for a pocket):
// those bounds reach the edge of the ring's bounds, or a vertex of the ring lies in them.
bool kulit_tak_memuat(const BagianTertahan& A, const geos::Batas& bR, double tepi) {
    const geos::Batas e = lebarkan(bR, tepi);
    const geos::Batas& b = A.batas.front();
    if (!(b.minx < e.minx && e.maxx < b.maxx && b.miny < e.miny && e.maxy < b.maxy)) return true;
    for (const Titik& t : A.cincin.front())
        if (e.minx <= t.x && t.x <= e.maxx && e.miny <= t.y && t.y <= e.maxy) return true;
    return false;
}


// ---------------------------------------------------------------- a pocket inside the union

// The library's intersection of a pocket with the section's union clips the union's ring to
// a box about the pocket before it nodes anything, then labels the pocket's edges by point
// tests in the whole union. With the union's one ring thousands of vertices long, reading
// that ring through the library is most of what each pocket costs. Here the ring is clipped
// as the library clips it, and the library is handed the clipped ring itself with the pocket:
// it nodes the same edges in the same order, every point it tests lies where the clipped ring
// and the whole one enclose the same, and two thin witnesses placed round the box (in both
// inputs, so that neither is clipped) come back whole only where its first, exact noding
// succeeded, which is where the whole intersection is that noding's too. A small piece less
// a large pocket (the last pockets of a survey reach thousands of vertices) is taken so too:
// the library clips the pocket's ring to the piece's box the same way.

thread_local bool irisan_aktif = true;
thread_local std::size_t diiris = 0;
thread_local std::size_t dikurangi_klip = 0;

// Vertices a block of the ring's edges holds: each block's bounds let a pocket pass over
// the ring's edges far from it in runs rather than one by one.
constexpr std::size_t TITIK_BLOK = 32;

// The union's ring, read once for all its pockets.
struct BadanJendela {
    Ring cincin;
    geos::Batas b{};
    bool ccw = false;
    bool ada = false;
    // The bounds of the ring's vertices TITIK_BLOK * j to TITIK_BLOK * (j + 1) (the last
    // block to the ring's end): the edges between them. Empty where a coordinate is not
    // finite (every edge is then read).
    std::vector<geos::Batas> blok;

    void susun_blok() {
        blok.clear();
        if (cincin.size() < 2) return;
        for (const Titik& t : cincin)
            if (!std::isfinite(t.x) || !std::isfinite(t.y)) return;
        for (std::size_t s = 0; s + 1 < cincin.size(); s += TITIK_BLOK) {
            const std::size_t e = std::min(s + TITIK_BLOK, cincin.size() - 1);
            geos::Batas k{cincin[s].x, cincin[s].y, cincin[s].x, cincin[s].y};
            for (std::size_t i = s + 1; i <= e; ++i) {
                k.minx = std::min(k.minx, cincin[i].x);
                k.miny = std::min(k.miny, cincin[i].y);
                k.maxx = std::max(k.maxx, cincin[i].x);
                k.maxy = std::max(k.maxy, cincin[i].y);
            }
            blok.push_back(k);
        }
    }

    static BadanJendela dari(const GEOSGeometry* U) {
        BadanJendela j;
        try {
            if (geos::kosong(U) || geos::jenis_id(U) != GEOS_POLYGON || GEOSGetNumInteriorRings_r(geos::konteks(), U) != 0)
                return j;
            j.cincin = salin_cincin(GEOSGetExteriorRing_r(geos::konteks(), U));
            if (j.cincin.size() < 4) return j;
            j.b = batas_cincin(j.cincin);
            j.ccw = ccw_pustaka(GEOSGetExteriorRing_r(geos::konteks(), U));
            j.susun_blok();
            j.ada = true;
        } catch (const kavreno::GeometryError&) {
            j.ada = false;
        }
        return j;
    }
};

// Bounds widened as the library widens them before it clips: by a tenth of their smaller
// side, or of the larger where the smaller is nothing.
geos::Batas lebar_aman(const geos::Batas& b) {
    const double h = b.maxy - b.miny, w = b.maxx - b.minx;
    double m = std::min(h, w);
    if (m <= 0.0) m = std::max(h, w);
    const double d = 0.1 * m;
    return {b.minx - d, b.miny - d, b.maxx + d, b.maxy + d};
}

// Widens k to hold every segment of r whose bounds meet t (closed), as the library makes its
// clipping box robust.
void rangkul_segmen(const Ring& r, const geos::Batas& t, geos::Batas& k) {
    for (std::size_t i = 1; i < r.size(); ++i) {
        const Titik& a = r[i - 1];
        const Titik& c = r[i];
        if (!(t.maxx >= std::min(a.x, c.x)) || std::max(a.x, c.x) < t.minx || std::min(a.y, c.y) > t.maxy ||
            std::max(a.y, c.y) < t.miny)
            continue;
        for (const Titik* q : {&a, &c}) {
            k.minx = std::min(k.minx, q->x);
            k.maxx = std::max(k.maxx, q->x);
            k.miny = std::min(k.miny, q->y);
            k.maxy = std::max(k.maxy, q->y);
        }
    }
}

// The ring clipped to the box e as the library clips it, side by side (bottom, right, top,
// left; a point on a side counts as outside it), each point marked whether the clipping made
// it. Consecutive equal positions are written once, and the ring is closed at the end.
void klip_cincin(const Ring& r, const geos::Batas& e, Ring& keluar, std::vector<char>& buatan) {
    auto dalam = [&](const Titik& p, int sisi) {
        switch (sisi) {
            case 0: return p.y > e.miny;
            case 1: return p.x < e.maxx;
            case 2: return p.y < e.maxy;
            default: return p.x > e.minx;
        }
    };
    auto potong = [&](const Titik& a, const Titik& b, int sisi) {
        auto pada_y = [&](double y) {
            const double m = (b.x - a.x) / (b.y - a.y);
            const double c = (y - a.y) * m;
            return a.x + c;
        };
        auto pada_x = [&](double x) {
            const double m = (b.y - a.y) / (b.x - a.x);
            const double c = (x - a.x) * m;
            return a.y + c;
        };
        switch (sisi) {
            case 0: return Titik{pada_y(e.miny), e.miny};
            case 1: return Titik{e.maxx, pada_x(e.maxx)};
            case 2: return Titik{pada_y(e.maxy), e.maxy};
            default: return Titik{e.minx, pada_x(e.minx)};
        }
    };
    // The first side reads the ring itself (every point its own); then two buffers in turn.
    Ring buf[2];
    std::vector<char> bbuf[2];
    const Ring* masuk = &r;
    const std::vector<char>* bm = nullptr;
    for (int sisi = 0; sisi < 4; ++sisi) {
        Ring& out = buf[sisi % 2];
        std::vector<char>& bo = bbuf[sisi % 2];
        out.clear();
        bo.clear();
        out.reserve(masuk->size() + 8);
        bo.reserve(masuk->size() + 8);
        auto tambah = [&](const Titik& t, char b) {
            if (!out.empty() && out.back().x == t.x && out.back().y == t.y) return;
            out.push_back(t);
            bo.push_back(b);
        };
        const Ring& m = *masuk;
        Titik p0 = m.back();
        for (std::size_t i = 0; i < m.size(); ++i) {
            const Titik& p1 = m[i];
            if (dalam(p1, sisi)) {
                if (!dalam(p0, sisi)) tambah(potong(p0, p1, sisi), 1);
                tambah(p1, bm ? (*bm)[i] : 0);
            } else if (dalam(p0, sisi)) {
                tambah(potong(p0, p1, sisi), 1);
            }
            p0 = p1;
        }
        if (sisi == 3 && !out.empty() && !(out.front().x == out.back().x && out.front().y == out.back().y)) {
            out.push_back(out.front());
            bo.push_back(bo.front());
        }
        masuk = &out;
        bm = &bo;
        if (out.empty()) break;
    }
    keluar = *masuk;
    buatan = bm ? *bm : std::vector<char>(masuk->size(), 0);
}

// rangkul_segmen of the body's ring, passing over the blocks whose bounds miss t (none of
// their segments meets it); the segments left are taken in the same order.
void rangkul_badan(const BadanJendela& B, const geos::Batas& t, geos::Batas& k) {
    const Ring& r = B.cincin;
    if (!ringkas_aktif || B.blok.empty()) {
        rangkul_segmen(r, t, k);
        return;
    }
    for (std::size_t j = 0; j < B.blok.size(); ++j) {
        const geos::Batas& q = B.blok[j];
        if (!(t.maxx >= q.minx) || q.maxx < t.minx || q.miny > t.maxy || q.maxy < t.miny) continue;
        const std::size_t s = j * TITIK_BLOK, e = std::min(s + TITIK_BLOK, r.size() - 1);
        for (std::size_t i = s + 1; i <= e; ++i) {
            const Titik& a = r[i - 1];
            const Titik& c = r[i];
            if (!(t.maxx >= std::min(a.x, c.x)) || std::max(a.x, c.x) < t.minx || std::min(a.y, c.y) > t.maxy ||
                std::max(a.y, c.y) < t.miny)
                continue;
            for (const Titik* p : {&a, &c}) {
                k.minx = std::min(k.minx, p->x);
                k.maxx = std::max(k.maxx, p->x);
                k.miny = std::min(k.miny, p->y);
                k.maxy = std::max(k.maxy, p->y);
            }
        }
    }
}

// The body's ring clipped to the box e, as klip_cincin clips the whole ring, read block by
// block. A block whose every vertex lies inside the sides klip_cincin takes before some side
// and outside that side reaches it unchanged and is dropped by it without a point made (each
// of its edges runs outside to outside), and so is the one edge from its first vertex to its
// last: the block is handed over as those two vertices alone, and the clipping is the same.
void klip_badan(const BadanJendela& B, const geos::Batas& e, Ring& keluar, std::vector<char>& buatan) {
    const Ring& r = B.cincin;
    if (!ringkas_aktif || B.blok.empty()) {
        klip_cincin(r, e, keluar, buatan);
        return;
    }
    auto mati = [&](const geos::Batas& q) {
        if (q.maxy <= e.miny) return true;                  // below the bottom
        if (!(q.miny > e.miny)) return false;               // not inside the bottom throughout
        if (q.minx >= e.maxx) return true;                  // right of the right side
        if (!(q.maxx < e.maxx)) return false;
        if (q.miny >= e.maxy) return true;                  // above the top
        if (!(q.maxy < e.maxy)) return false;
        return q.maxx <= e.minx;                            // left of the left side
    };
    Ring g;
    g.reserve(2 * B.blok.size() + 2);
    for (std::size_t j = 0; j < B.blok.size(); ++j) {
        const std::size_t s = j * TITIK_BLOK, t = std::min(s + TITIK_BLOK, r.size() - 1);
        if (mati(B.blok[j]))
            g.push_back(r[s]);
        else
            g.insert(g.end(), r.begin() + static_cast<std::ptrdiff_t>(s), r.begin() + static_cast<std::ptrdiff_t>(t));
    }
    g.push_back(r.back());
    klip_cincin(g, e, keluar, buatan);
}

// Whether the ring is one of the rotations of w, to the bit.
bool putaran_dari(const Ring& r, const Ring& w) {
    if (r.size() != w.size()) return false;
    for (std::size_t k = 0; k + 1 < w.size(); ++k)
        if (sama_bit(r, putar_cincin(w, k))) return true;
    return false;
}

// The library's intersection (iris) or difference of the small polygon S with the large one
// B, to the bit, from B's ring clipped about S as the library clips it; null wherever that
// cannot be shown. For a difference the witnesses are S's alone (B leaves them whole).
geos::Geom klip_jendela(const GEOSGeometry* S, const BadanJendela& B, bool iris) {
    if (!B.ada) return nullptr;
    try {
        GEOSContextHandle_t h = geos::konteks();
        if (geos::kosong(S) || geos::jenis_id(S) != GEOS_POLYGON) return nullptr;
        std::vector<Ring> cs;
        cs.push_back(salin_cincin(GEOSGetExteriorRing_r(h, S)));
        const int lubang = GEOSGetNumInteriorRings_r(h, S);
        if (lubang < 0) return nullptr;
        for (int i = 0; i < lubang; ++i) cs.push_back(salin_cincin(GEOSGetInteriorRingN_r(h, S, i)));
        if (cs.front().size() < 4) return nullptr;
        // The library's bounds of S are its outer ring's; every ring of S must lie in the box.
        const geos::Batas bP = batas_cincin(cs.front());
        geos::Batas bS = bP;
        for (const Ring& r : cs) {
            if (r.empty()) return nullptr;
            const geos::Batas b = batas_cincin(r);
            bS = {std::min(bS.minx, b.minx), std::min(bS.miny, b.miny), std::max(bS.maxx, b.maxx), std::max(bS.maxy, b.maxy)};
        }
        if (iris && lepas(bP, B.b)) return nullptr;
        // The box the library clips to: for an intersection the inputs' widened bounds in
        // common, for a difference S's widened bounds; holding every segment of either that
        // meets them, widened again.
        const geos::Batas sP = lebar_aman(bP);
        geos::Batas t = sP;
        if (iris) {
            const geos::Batas sU = lebar_aman(B.b);
            t = {std::max(sP.minx, sU.minx), std::max(sP.miny, sU.miny), std::min(sP.maxx, sU.maxx), std::min(sP.maxy, sU.maxy)};
        }
        if (!(t.minx <= t.maxx && t.miny <= t.maxy)) return nullptr;
        // B's ring not clipped at all: nothing to spare.
        if (B.b.minx >= t.minx && B.b.maxx <= t.maxx && B.b.miny >= t.miny && B.b.maxy <= t.maxy) return nullptr;
        geos::Batas k = t;
        for (const Ring& r : cs) rangkul_segmen(r, t, k);
        rangkul_badan(B, t, k);
        const geos::Batas e = lebar_aman(k);
        // S strictly inside the box (neither input clips it, and every point the library
        // tests lies inside), B's ring met by the box and clipped by it.
        if (!(e.minx < bS.minx && bS.maxx < e.maxx && e.miny < bS.miny && bS.maxy < e.maxy)) return nullptr;
        // A box apart from B's bounds takes none of B's edges, and then every point of S is
        // outside B for the library: a difference stands B in for a square far beyond
        // everything, which takes none either.
        const bool jauh = lepas(e, B.b);
        if (jauh && iris) return nullptr;
        if (B.b.minx >= e.minx && B.b.maxx <= e.maxx && B.b.miny >= e.miny && B.b.maxy <= e.maxy) return nullptr;
        Ring c;
        std::vector<char> buatan;
        if (!jauh) {
            klip_badan(B, e, c, buatan);
            if (c.size() < 4) return nullptr;
        }
        // Inside the box the clipped ring and the whole one wind the same about every point
        // but near the segments the clipping made (rounded): those stay clear of S.
        double besar = 1.0;
        for (const double v : {e.minx, e.miny, e.maxx, e.maxy}) besar = std::max(besar, std::fabs(v));
        const double delta = 1e-9 * besar;
        for (std::size_t i = 0; i + 1 < c.size(); ++i) {
            if (!buatan[i] && !buatan[i + 1]) continue;
            const geos::Batas s{std::min(c[i].x, c[i + 1].x), std::min(c[i].y, c[i + 1].y), std::max(c[i].x, c[i + 1].x),
                                std::max(c[i].y, c[i + 1].y)};
            if (!lepas(lebarkan(s, delta), bS)) return nullptr;
        }
        // The library labels the ring's sides by its turn, taken on the ring it is handed.
        if (!jauh && ccw_pustaka(c) != B.ccw) return nullptr;

        // The witnesses: thin triangles beyond two corners of the box, at whole-number
        // abscissae, eps wide where every snap or rounding the library could fall back to
        // would close them.
        const double g = 1.0 + (e.maxx - e.minx) + (e.maxy - e.miny);
        const double X1 = std::floor(e.minx - g), Y1 = e.miny - 2.0 * g;
        const double X2 = std::ceil(e.maxx + g), Y2 = e.maxy + g;
        double besaran = 0.0;
        for (const double v : {X1, Y1, X2, Y2 + g, e.minx, e.maxx, e.miny, e.maxy}) besaran = std::max(besaran, std::fabs(v));
        const double eps = besaran * 0x1p-50;
        if (!(X1 + eps > X1) || !(X2 + eps > X2) || !(Y1 + g < e.miny) || !(Y2 > e.maxy)) return nullptr;
        const Ring w1{{X1, Y1}, {X1, Y1 + g}, {X1 + eps, Y1 + g}, {X1, Y1}};
        const Ring w2{{X2, Y2}, {X2, Y2 + g}, {X2 + eps, Y2 + g}, {X2, Y2}};
        std::vector<geos::Geom> pa;
        pa.push_back(geos::salin(S));
        pa.push_back(poligon_cincin(w1));
        pa.push_back(poligon_cincin(w2));
        const geos::Geom Sw = banyak_poligon(std::move(pa));
        if (jauh) {
            // Beyond the box the library clips to with the witnesses, widened as it widens
            // it, in x.
            const double D = (X2 + eps - X1) + (Y2 + g - Y1);
            const double X3 = X2 + 2.0 * D;
            if (!(X3 > X2 + D)) return nullptr;
            c = {{X3, Y2}, {X3, Y2 + 1.0}, {X3 + 1.0, Y2 + 1.0}, {X3 + 1.0, Y2}, {X3, Y2}};
        }
        const geos::Geom Bw = iris ? rakit({c, w1, w2}) : poligon_cincin(c);
        const geos::Geom Hw = iris ? geos::irisan(Sw.get(), Bw.get()) : geos::selisih(Sw.get(), Bw.get());
        if (geos::jenis_id(Hw.get()) != GEOS_MULTIPOLYGON) return nullptr;
        std::vector<geos::Geom> sisa;
        int saksi1 = 0, saksi2 = 0;
        for (const GEOSGeometry* q : geos::bagian(Hw.get())) {
            if (geos::jenis_id(q) != GEOS_POLYGON) return nullptr;
            if (!geos::kosong(q) && GEOSGetNumInteriorRings_r(h, q) == 0) {
                const Ring r = salin_cincin(GEOSGetExteriorRing_r(h, q));
                if (putaran_dari(r, w1)) {
                    ++saksi1;
                    continue;
                }
                if (putaran_dari(r, w2)) {
                    ++saksi2;
                    continue;
                }
            }
            sisa.push_back(geos::salin(q));
        }
        if (saksi1 != 1 || saksi2 != 1 || sisa.empty()) return nullptr;
        geos::Geom hasil = sisa.size() == 1 ? std::move(sisa.front()) : banyak_poligon(std::move(sisa));
        GEOSSetSRID_r(h, hasil.get(), GEOSGetSRID_r(h, S));
        ++(iris ? diiris : dikurangi_klip);
        return hasil;
    } catch (const kavreno::GeometryError&) {
        return nullptr;  // the whole overlay answers for itself
    }
}

// The pocket's part inside the union: over the window where that is shown, else whole.
geos::Geom irisan_badan(const GEOSGeometry* P, const GEOSGeometry* U, const BadanJendela& j) {
    if (irisan_aktif && j.ada)
        if (geos::Geom w = klip_jendela(P, j, true)) return w;
    return geos::irisan(P, U);
}

// A small piece less a large pocket: over the window where that is shown, else whole.
geos::Geom selisih_saku(const GEOSGeometry* A, const GEOSGeometry* R, const BadanJendela& j) {
    if (irisan_aktif && j.ada)
        if (geos::Geom w = klip_jendela(A, j, false)) return w;
    return geos::selisih(A, R);
}

}  // namespace

geos::Geom _selisih_jendela(const GEOSGeometry* A, const GEOSGeometry* R) {
    if (!jendela_aktif) return nullptr;
    try {
        if (geos::kosong(A) || !LubangTunda::satu_cincin(R) ||
            GEOSGetNumCoordinates_r(geos::konteks(), A) < static_cast<int>(TITIK_MIN))
            return nullptr;
        BagianTertahan t;
        if (!t.dari(A) || !selisih_jendela_tertahan(t, R)) return nullptr;
        return t.wujud();
    } catch (const kavreno::GeometryError&) {
        return nullptr;
    }
}

geos::Geom _irisan_jendela(const GEOSGeometry* P, const GEOSGeometry* U) {
    if (!irisan_aktif) return nullptr;
    return klip_jendela(P, BadanJendela::dari(U), true);
}
geos::Geom _selisih_klip(const GEOSGeometry* A, const GEOSGeometry* R) {
    if (!irisan_aktif) return nullptr;
    return klip_jendela(A, BadanJendela::dari(R), false);
}
std::size_t jumlah_selisih_klip() { return dikurangi_klip; }
void _irisan_jendela_aktif(bool aktif) { irisan_aktif = aktif; }
void _baca_ringkas_aktif(bool aktif) { ringkas_aktif = aktif; }
bool ccw_pustaka_uji(const Ring& r) { return ccw_pustaka_urutan(r); }
std::optional<bool> _cakram_jauh_cincin(const Ring& c, const Titik& xy, double r) {
    if (c.empty()) return std::nullopt;
    return cakram_jauh_berbatas(c, batas_cincin(c), xy, r);
}
std::size_t jumlah_irisan_jendela() { return diiris; }

std::size_t jumlah_ukur_tumpang() { return diukur; }
std::size_t jumlah_selisih_saku() { return dikurangi; }
bool garis_berjauhan_uji(const Ring& a, const Ring& b, double d) { return garis_berjauhan(a, b, d); }
bool area_berjauhan_uji(const Ring& a, const Ring& b, double d) { return area_berjauhan(a, b, d); }
std::size_t jumlah_lubang_selisih() { return dilubangi; }
std::size_t jumlah_titik_luar_selisih() { return dilingkari; }

namespace {

// Each pocket's part of the body, or null where making it fails (it is made again in its
// place, to fail there).
std::vector<geos::Geom> saku_di_badan(const std::vector<const Json*>& diambil, const GEOSGeometry* badan,
                                      const BadanJendela& jb) {
    std::vector<geos::Geom> out(diambil.size());
    for (std::size_t i = 0; i < diambil.size(); ++i) {
        try {
            const geos::Geom bentuk = poligon_perbaikan(polyline(kunci(*diambil[i], "points")));
            out[i] = irisan_badan(bentuk.get(), badan, jb);
        } catch (const std::exception&) {
            out[i].reset();
        }
    }
    return out;
}

}  // namespace

std::vector<EntriTanah> potong_region(const Json& p, std::vector<EntriTanah> polys, std::vector<bool>* saku) {
    if (saku) saku->assign(polys.size(), false);
    std::vector<const Json*> diambil;
    if (const Json* regions = cari(p, "regions")) {
        for (const Json& r : daftar(*regions)) {
            if (jumlah_titik(r) >= 3) diambil.push_back(&r);
        }
    }
    if (diambil.empty()) return polys;

    std::vector<const GEOSGeometry*> semua;
    for (const EntriTanah& e : polys) semua.push_back(e.geom.get());
    const geos::Geom badan = geos::gabung_semua(semua);
    // Its one ring, read once, for the pockets' windows (none for a small one, cheap whole).
    const BadanJendela jb = GEOSGetNumCoordinates_r(geos::konteks(), badan.get()) >= static_cast<int>(TITIK_MIN)
                                ? BadanJendela::dari(badan.get())
                                : BadanJendela{};

    double cakram = 1e-3;
    if (!geos::kosong(badan.get())) {
        const geos::Batas b = geos::batas(badan.get());
        cakram = std::max(cakram, 1e-6 * std::max(b.maxx - b.minx, b.maxy - b.miny));
    }
    std::vector<bool> tanda(polys.size(), false);
    std::vector<SelisihJauh> jauh(polys.size());
    std::vector<LubangTunda> tunda(polys.size());
    // Pieces notched over a window, held as the rings of their parts between pockets (their
    // geometry null meanwhile).
    std::vector<BagianTertahan> tahan(polys.size());
    // Whether each piece is as a difference of the library left it (turned at most).
    std::vector<bool> dari_selisih(polys.size(), false);
    // Each piece's bounds (none when empty): a pocket is measured against thousands of pieces.
    auto batas_dari = [](const geos::Geom& g) {
        return geos::kosong(g.get()) ? std::nullopt : std::optional<geos::Batas>(geos::batas(g.get()));
    };
    std::vector<std::optional<geos::Batas>> bts;
    for (const EntriTanah& e : polys) bts.push_back(batas_dari(e.geom));
    // Every pocket's shape, made ahead where it can be (one that cannot is made again in its
    // place, failing there as always), so that the turns of those that lie apart are seen
    // together before each pocket asks for its own.
    std::vector<geos::Geom> R_awal = saku_di_badan(diambil, badan.get(), jb);
    {
        std::vector<const GEOSGeometry*> gs;
        for (const geos::Geom& g : R_awal) {
            try {
                if (g && !geos::kosong(g.get()) && geos::luas(g.get()) > LUAS_NOL) gs.push_back(g.get());
            } catch (const kavreno::GeometryError&) {
                // Measured again in its place.
            }
        }
        SelisihJauh::berputar_rapi_bersama(gs, cakram);
    }
    for (std::size_t ke = 0; ke < diambil.size(); ++ke) {
        const Json* r = diambil[ke];
        geos::Geom R = R_awal[ke] ? std::move(R_awal[ke])
                                  : irisan_badan(poligon_perbaikan(polyline(kunci(*r, "points"))).get(), badan.get(), jb);
        if (geos::kosong(R.get()) || !(geos::luas(R.get()) > LUAS_NOL)) continue;
        const Saku saku = saku_dengan_cakram(R.get(), cakram);
        // A large pocket's ring, read once for the small pieces it is taken out of.
        const BadanJendela rj = GEOSGetNumCoordinates_r(geos::konteks(), R.get()) >= static_cast<int>(TITIK_MIN)
                                    ? BadanJendela::dari(R.get())
                                    : BadanJendela{};
        std::size_t k = polys.size();
        const geos::Batas bR = geos::batas(R.get());
        for (std::size_t i = 0; i < polys.size(); ++i) {
            if (!bts[i] || lepas(*bts[i], bR)) continue;  // no overlap, and nothing to bring to its turn
            if (tahan[i].aktif()) {
                if (tumpang_tertahan(tahan[i], saku)) {
                    k = i;
                    break;
                }
                tahan[i].wujudkan(polys[i].geom);
            }
            if (const std::optional<bool> ada = tumpang_tunda(tunda[i], polys[i].geom, saku, bR)) {
                if (!*ada) continue;
                k = i;
                break;
            }
            // Measured in the turn the library's rebuilds would have left it in, where it can matter.
            if (jauh[i].bertemu(polys[i].geom, bR)) jauh[i].wujudkan(polys[i].geom);
            if (bertumpang(polys[i].geom.get(), saku)) {
                k = i;
                break;
            }
        }
        // A pocket the library would not rebuild cleanly by itself may make it snap the far
        // pieces too: then every piece is overlaid.
        const bool R_rapi = SelisihJauh::berputar_rapi(R.get());
        for (std::size_t i = 0; i < polys.size(); ++i) {
            if (tahan[i].aktif()) {
                // A held piece the pocket meets is neither taken up as a piece with holes (the
                // pocket reaches its first part's outer ring) nor given far turns (their bounds
                // meet): it is notched over the window again, or written out for the library.
                const bool bertemu = bts[i] && !lepas(*bts[i], bR);
                if (bertemu && (!R_rapi || !LubangTunda::satu_cincin(R.get()) || kulit_tak_memuat(tahan[i], bR, cakram))) {
                    ++dikurangi;
                    if (!selisih_jendela_tertahan(tahan[i], R.get())) {
                        tahan[i].wujudkan(polys[i].geom);
                        polys[i].geom = selisih_saku(polys[i].geom.get(), R.get(), rj);
                    }
                    jauh[i] = SelisihJauh{};
                    tunda[i].lupakan();
                    bts[i] = tahan[i].aktif() ? std::optional<geos::Batas>(tahan[i].batas_semua()) : batas_dari(polys[i].geom);
                    continue;
                }
                tahan[i].wujudkan(polys[i].geom);
            }
            if (R_rapi && selisih_tunda(tunda[i], jauh[i], polys[i].geom, bts[i], R.get(), bR, cakram)) continue;
            tunda[i].wujudkan(polys[i].geom);
            const bool di_luar = bts[i] && lepas(*bts[i], bR);
            if (R_rapi && (di_luar ? jauh[i].tunda_putar_jauh(polys[i].geom, cakram)
                                   : jauh[i].tunda_putar(polys[i].geom, bR, cakram)))
                continue;
            if (R_rapi && di_luar && tunda_jauh(tunda[i], jauh[i], polys[i].geom, bts[i], R.get(), cakram)) continue;
            jauh[i].wujudkan(polys[i].geom);
            ++dikurangi;
            dilubangi += jumlah_lubang(polys[i].geom.get());
            // A piece the library's difference has left (noded, clockwise) may be notched in
            // the window about the pocket alone.
            BagianTertahan& t = tahan[i];
            if (dari_selisih[i] && jendela_aktif && LubangTunda::satu_cincin(R.get()) &&
                GEOSGetNumCoordinates_r(geos::konteks(), polys[i].geom.get()) >= static_cast<int>(TITIK_MIN) &&
                t.dari(polys[i].geom.get()) && selisih_jendela_tertahan(t, R.get())) {
                polys[i].geom.reset();  // held as its rings until asked for
            } else {
                t.lupakan();
                polys[i].geom = selisih_saku(polys[i].geom.get(), R.get(), rj);
            }
            dari_selisih[i] = true;
            jauh[i] = SelisihJauh{};  // a new shape: its rebuild is seen afresh
            tunda[i].lupakan();
            bts[i] = t.aktif() ? std::optional<geos::Batas>(t.batas_semua()) : batas_dari(polys[i].geom);
        }
        const Json* m = cari(*r, "material");
        polys.insert(polys.begin() + static_cast<std::ptrdiff_t>(k), EntriTanah{std::move(R), m ? *m : Json(nullptr)});
        tanda.insert(tanda.begin() + static_cast<std::ptrdiff_t>(k), true);
        jauh.insert(jauh.begin() + static_cast<std::ptrdiff_t>(k), SelisihJauh(R_rapi));
        tunda.insert(tunda.begin() + static_cast<std::ptrdiff_t>(k), LubangTunda{});
        tahan.insert(tahan.begin() + static_cast<std::ptrdiff_t>(k), BagianTertahan{});
        dari_selisih.insert(dari_selisih.begin() + static_cast<std::ptrdiff_t>(k), false);
        bts.insert(bts.begin() + static_cast<std::ptrdiff_t>(k), bR);
    }
    for (std::size_t i = 0; i < polys.size(); ++i) {
        tahan[i].wujudkan(polys[i].geom);
        tunda[i].wujudkan(polys[i].geom);
        jauh[i].wujudkan(polys[i].geom);
    }
    if (saku) *saku = std::move(tanda);
    return polys;
}

// ---------------------------------------------------------------- stage section

std::vector<const Json*> earthwork_kumulatif(const Json& p) {
    const Json* s = cari(p, "stage");
    const std::int64_t k = s && benar(*s) ? ke_int(*s) : 0;
    std::vector<const Json*> out;
    if (const Json* tahap = cari(p, "stages")) {
        const Json& daftar_t = daftar(*tahap);
        for (std::int64_t i = 0; i < k && i < static_cast<std::int64_t>(daftar_t.size()); ++i)
            tambah_item(daftar_t[static_cast<std::size_t>(i)], out);
    }
    tambah_item(p, out);
    return out;
}

double _y_sisi(const Polyline& pl, double x, bool kanan) {
    if (pl.empty()) throw kavreno::IndexError("list index out of range");
    auto pada = [&](std::size_t i) {
        const double x0 = pl[i].x, y0 = pl[i].y, x1 = pl[i + 1].x, y1 = pl[i + 1].y;
        const double naik = (y1 - y0) * (x - x0);
        return y0 + naik / (x1 - x0);
    };
    if (kanan) {
        for (std::size_t i = pl.size() - 1; i-- > 0;)
            if (pl[i].x <= x && x < pl[i + 1].x) return pada(i);
        return x >= pl.back().x ? pl.back().y : pl.front().y;
    }
    for (std::size_t i = 0; i + 1 < pl.size(); ++i)
        if (pl[i].x < x && x <= pl[i + 1].x) return pada(i);
    return x <= pl.front().x ? pl.front().y : pl.back().y;
}

namespace {

// Reads a member without failing: none when the value is not a record or lacks the key.
const Json* anggota(const Json* j, std::string_view k) {
    if (j == nullptr || !j->is_object()) return nullptr;
    auto it = j->find(k);
    return it == j->end() ? nullptr : &*it;
}

// Every value of a project that the stage section is made from: the shared geometry, the
// assignment, the polygon interfaces, the stage number, the active stage's earthwork and the
// earthwork of the stored stages (the whole list when an entry is not a record).
Masukan masukan_penampang(const Json& p) {
    Masukan m{anggota(&p, "geometry"), anggota(&p, "assign"), anggota(&p, "regions"), anggota(&p, "stage"),
              anggota(&p, "earthwork")};
    const Json* tahap = anggota(&p, "stages");
    const bool rekaman = tahap && tahap->is_array() &&
                         std::all_of(tahap->begin(), tahap->end(), [](const Json& e) { return e.is_object(); });
    m.push_back(rekaman ? nullptr : tahap);
    if (rekaman)
        for (const Json& e : *tahap) m.push_back(anggota(&e, "earthwork"));
    return m;
}

Simpanan<Penampang>& simpanan_penampang() {
    (void)geos::konteks();  // made first, so that it outlives the geometries kept here
    thread_local Simpanan<Penampang> s(2);
    return s;
}

Penampang bangun_penampang(const Json& p);

thread_local std::size_t dibangun = 0;

}  // namespace

std::size_t jumlah_bangun_penampang() { return dibangun; }

std::shared_ptr<const Penampang> penampang_tersimpan(const Json& p) {
    const Masukan m = masukan_penampang(p);
    Simpanan<Penampang>& s = simpanan_penampang();
    if (std::shared_ptr<const Penampang> ada = s.cari(m)) return ada;
    auto baru = std::make_shared<const Penampang>(bangun_penampang(p));
    ++dibangun;
    s.simpan(m, baru);
    return baru;
}

namespace {

struct BawahGalian {
    std::shared_ptr<const std::vector<signed char>> bawah;
    bool dengan_tanah;
};

Simpanan<BawahGalian>& simpanan_galian() {
    thread_local Simpanan<BawahGalian> s(2);
    return s;
}

}  // namespace

std::shared_ptr<const std::vector<signed char>> galian_bawah_tersimpan(const Json& p, bool dengan_tanah) {
    const std::shared_ptr<const BawahGalian> ada = simpanan_galian().cari(masukan_penampang(p));
    if (!ada || (dengan_tanah && !ada->dengan_tanah)) return nullptr;
    return ada->bawah;
}

void simpan_galian_bawah(const Json& p, std::vector<signed char> bawah, bool dengan_tanah) {
    simpanan_galian().simpan(
        masukan_penampang(p),
        std::make_shared<const BawahGalian>(
            BawahGalian{std::make_shared<const std::vector<signed char>>(std::move(bawah)), dengan_tanah}));
}

bool penampang_ada(const Json& p) { return simpanan_penampang().cari(masukan_penampang(p)) != nullptr; }

Penampang geometri_tahap(const Json& p) {
    const std::shared_ptr<const Penampang> s = penampang_tersimpan(p);
    Penampang out{s->permukaan, {}};
    out.tanah.reserve(s->tanah.size());
    for (const EntriTanah& e : s->tanah) out.tanah.push_back({geos::salin(e.geom.get()), e.tanah});
    return out;
}

Polyline permukaan_tahap(const Json& p) { return penampang_tersimpan(p)->permukaan; }

Polyline baca_penampang(const Json& p) {
    // The section's own reads, in its order, without its overlays: a document it cannot read
    // fails here with the same error.
    const Json& ifs = daftar(kunci(kunci(p, "geometry"), "interfaces"));
    Polyline perm = polyline(kunci(item(ifs, 0), "points"));
    for (const LapisanPoligon& l : layer_polygons(p)) geos::periksa_hingga(l.titik, "polygon");
    std::vector<const Json*> diambil;
    if (const Json* regions = cari(p, "regions"))
        for (const Json& r : daftar(*regions))
            if (jumlah_titik(r) >= 3) diambil.push_back(&r);
    for (const Json* r : diambil) geos::periksa_hingga(polyline(kunci(*r, "points")), "polygon");
    return perm;
}

Polyline permukaan_tanpa_tanah(const Json& p) {
    if (std::shared_ptr<const Penampang> ada = simpanan_penampang().cari(masukan_penampang(p))) return ada->permukaan;
    Polyline perm = baca_penampang(p);
    for (const Json* e : earthwork_kumulatif(p))
        if (jumlah_titik(*e) >= 2) return penampang_tersimpan(p)->permukaan;  // earthwork reshapes the ground
    return perm;
}

// From the left the scan stops at the one segment with x(i) < x <= x(i+1), whose end i + 1
// is the first point not left of x; from the right at the one with x(i) <= x < x(i+1),
// whose end i + 1 is the first point right of x.
namespace {

// _y_sisi's value where the bisection ended at the point a.
double y_sisi_dari(const Polyline& pl, double x, bool kanan, std::size_t a) {
    if (a == 0 || a == pl.size()) return _y_sisi(pl, x, kanan);  // no segment holds x: the scan's own ends
    const std::size_t i = a - 1;
    const double x0 = pl[i].x, y0 = pl[i].y, x1 = pl[i + 1].x, y1 = pl[i + 1].y;
    const double naik_y = (y1 - y0) * (x - x0);
    return y0 + naik_y / (x1 - x0);
}

}  // namespace

double _y_sisi_urut(const Polyline& pl, bool naik, double x, bool kanan) {
    if (!naik || pl.size() < 2 || std::isnan(x)) return _y_sisi(pl, x, kanan);
    const auto it = kanan ? std::upper_bound(pl.begin(), pl.end(), x, [](double v, const Titik& t) { return v < t.x; })
                          : std::lower_bound(pl.begin(), pl.end(), x, [](const Titik& t, double v) { return t.x < v; });
    return y_sisi_dari(pl, x, kanan, static_cast<std::size_t>(it - pl.begin()));
}

// The break abscissae of a surface and an item, ascending: perm's x and then the others in
// the order given, each value once, the first met standing for values equal to it (as a
// set filled in that order keeps them).
std::vector<double> absis_putus(const Polyline& perm, std::vector<double> lain) {
    return absis_putus(perm, std::move(lain), garis_urut_hingga(perm));
}

std::vector<double> absis_putus(const Polyline& perm, std::vector<double> lain, bool urut) {
    const engine::KurangNaN kurang;
    const bool rapi = urut &&
                      std::none_of(lain.begin(), lain.end(), [](double v) { return std::isnan(v); });
    std::vector<double> xs;
    if (!rapi) {
        std::set<double, engine::KurangNaN> s;
        for (const Titik& t : perm) s.insert(t.x);
        for (double v : lain) s.insert(v);
        xs.assign(s.begin(), s.end());
        return xs;
    }
    // perm's x already ascend: merged with the few others, sorted stably, perm's first.
    std::stable_sort(lain.begin(), lain.end(), kurang);
    xs.reserve(perm.size() + lain.size());
    std::size_t j = 0;
    for (const Titik& t : perm) {
        while (j < lain.size() && kurang(lain[j], t.x)) xs.push_back(lain[j++]);
        xs.push_back(t.x);
    }
    while (j < lain.size()) xs.push_back(lain[j++]);
    xs.erase(std::unique(xs.begin(), xs.end(), [&](double a, double b) { return !kurang(a, b) && !kurang(b, a); }),
             xs.end());
    return xs;
}

double SisiBerurut::operator()(double x, bool kanan) {
    if (!naik_ || pl_.size() < 2 || std::isnan(x)) return _y_sisi(pl_, x, kanan);
    // The bisection's end: from the left the first point not left of x, from the right the
    // first point right of x; both only move on while x grows.
    std::size_t& a = kanan ? kanan_ : kiri_;
    double& akhir = kanan ? x_kanan_ : x_kiri_;
    if (!(akhir <= x)) a = 0;  // x went back: from the start again
    akhir = x;
    if (kanan)
        while (a < pl_.size() && !(x < pl_[a].x)) ++a;
    else
        while (a < pl_.size() && pl_[a].x < x) ++a;
    return y_sisi_dari(pl_, x, kanan, a);
}

namespace {

// The vertices of an x-ordered line from its last one left of a to its first one right of
// b; none when it has no vertex on one side.
// With sampai_ujung, an end of the line stands in for a vertex beyond it.
std::optional<std::pair<std::size_t, std::size_t>> sela(const Polyline& t, double a, double b, bool sampai_ujung = false) {
    if (!(a <= b) || t.empty()) return std::nullopt;
    auto kiri = std::lower_bound(t.begin(), t.end(), a, [](const Titik& p, double v) { return p.x < v; });
    auto kanan = std::upper_bound(t.begin(), t.end(), b, [](double v, const Titik& p) { return v < p.x; });
    if (sampai_ujung && kiri == t.begin()) ++kiri;
    if (sampai_ujung && kanan == t.end()) --kanan;
    if (kiri == t.begin() || kanan == t.end() || kiri > kanan + 1) return std::nullopt;
    return std::pair<std::size_t, std::size_t>{static_cast<std::size_t>(kiri - t.begin()) - 1,
                                               static_cast<std::size_t>(kanan - t.begin())};
}

}  // namespace

geos::Geom silang_dekat(const Polyline& perm, const Polyline& L) { return silang_dekat(perm, L, garis_urut_hingga(perm)); }

geos::Geom silang_dekat(const Polyline& perm, const Polyline& L, bool urut) {
    // The crossings of two lines are where their segments meet: the surface's segments
    // beyond L's x range in both directions meet none of L's.
    double a = L.front().x, b = L.front().x;
    for (const Titik& t : L) {
        a = std::min(a, t.x);
        b = std::max(b, t.x);
    }
    const double m = 1e-3;
    const auto j = sela(perm, a - m, b + m);
    if (!urut || !garis_urut_hingga(L) || !j)
        return geos::irisan(geos::garis(perm).get(), geos::garis(L).get());
    const geos::Geom potongan = geos::garis_dari(perm.data() + j->first, j->second - j->first + 1);
    return geos::irisan(potongan.get(), geos::garis(L).get());
}

geos::Geom isi_dekat(const Polyline& perm, const GEOSGeometry* di_bawah, double atas) {
    return isi_dekat(perm, di_bawah, atas, garis_urut_hingga(perm));
}

geos::Geom isi_dekat(const Polyline& perm, const GEOSGeometry* di_bawah, double atas, bool urut) {
    // The library cuts both polygons to a box about where they meet before it overlays
    // them: the box of the item's polygon grown by a tenth of its width, widened to the
    // whole segments of either ring that reach into it and grown by a tenth again. The
    // region above the surface is cut to the same pieces when it is made of the surface
    // under that box and a margin, closed high above it: its repaired ring starts at the
    // piece's first point, outside the box, as the whole region's starts at the surface's.
    // It is used only where the two regions' bounds agree on what the library takes from
    // them (the box, the scale of a snapping retry) and where two such regions of
    // different margins give the same result to the bit.
    if (geos::kosong(di_bawah) || perm.size() < 2 || !urut || !std::isfinite(atas)) return nullptr;
    const geos::Batas A = geos::batas(di_bawah);
    const double w = A.maxx - A.minx;
    if (!(w > 0.0) || !(atas > A.maxy + w + 1.0)) return nullptr;
    const auto dalam = sela(perm, A.minx - 0.25 * w, A.maxx + 0.25 * w);
    if (!dalam) return nullptr;
    const double e0 = std::min(perm[dalam->first].x, A.minx - 0.25 * w);
    const double e1 = std::max(perm[dalam->second].x, A.maxx + 0.25 * w);
    double ymin = perm.front().y;
    for (const Titik& t : perm) ymin = std::min(ymin, t.y);
    auto besaran = [](double x0, double x1, double y0, double y1) {
        return std::max(std::max(std::fabs(x0), std::fabs(x1)), std::max(std::fabs(y0), std::fabs(y1)));
    };
    const double skala = besaran(perm.front().x, perm.back().x, ymin, atas);
    geos::Geom hasil[2];
    for (int k = 0; k < 2; ++k) {
        // The library's last growth of the box is a tenth of its width, at most e1 - e0.
        const double tepi = (0.2 + 0.2 * k) * (e1 - e0);
        // Cut short at an end of the surface, the piece keeps that end of the whole
        // region: the same side, and the same bound (the library's box lies inside it).
        auto j = sela(perm, e0 - tepi, e1 + tepi, true);
        if (!j || (j->first == 0 && j->second + 1 == perm.size())) return nullptr;
        double ymin_j = perm[j->first].y;
        for (std::size_t i = j->first; i <= j->second; ++i) ymin_j = std::min(ymin_j, perm[i].y);
        if (besaran(perm[j->first].x, perm[j->second].x, ymin_j, atas) != skala) return nullptr;
        Ring r(perm.begin() + static_cast<std::ptrdiff_t>(j->first), perm.begin() + static_cast<std::ptrdiff_t>(j->second) + 1);
        r.push_back({perm[j->second].x, atas});
        r.push_back({perm[j->first].x, atas});
        hasil[k] = geos::irisan(di_bawah, poligon_perbaikan(r).get());
    }
    if (wkb_dari(hasil[0].get()) != wkb_dari(hasil[1].get())) return nullptr;
    return std::move(hasil[0]);
}

PenampangBertahap::PenampangBertahap(const Json& p) {
    const Json& ifs = daftar(kunci(kunci(p, "geometry"), "interfaces"));
    perm_ = polyline(kunci(item(ifs, 0), "points"));
    std::vector<EntriTanah> awal;
    for (LapisanPoligon& l : layer_polygons(p)) awal.push_back({poligon_perbaikan(l.titik), std::move(l.tanah)});
    polys_ = potong_region(p, std::move(awal));
}

namespace {
thread_local std::size_t item_diterapkan = 0;
thread_local std::size_t isi_utuh = 0;
}  // namespace

std::size_t PenampangBertahap::jumlah_diterapkan() { return item_diterapkan; }
std::size_t PenampangBertahap::jumlah_isi_utuh() { return isi_utuh; }

void PenampangBertahap::terapkan(const Json& e) {
    ++item_diterapkan;
    if (!batas_) {
        if (perm_.empty()) throw kavreno::IndexError("list index out of range");
        // Elevations beyond everything in the section, fixed before the first item.
        std::vector<double> ys;
        for (const EntriTanah& t : polys_) {
            if (geos::kosong(t.geom.get())) continue;
            const geos::Batas b = geos::batas(t.geom.get());
            ys.push_back(b.miny);
            ys.push_back(b.maxy);
        }
        for (const Titik& t : perm_) ys.push_back(t.y);
        double ymax = ys.front(), ymin = ys.front();
        for (std::size_t i = 1; i < ys.size(); ++i) {
            ymax = std::max(ymax, ys[i]);
            ymin = std::min(ymin, ys[i]);
        }
        batas_.emplace(ymax + 10000.0, ymin - 10000.0);
    }
    const double atas = batas_->first;
    const double bawah = batas_->second;
    Polyline& perm = perm_;

    Polyline L = urut_xy(polyline(kunci(e, "points")));
    // Whether the surface's points are finite and in x order, as every surface an item made is.
    const bool urut = garis_urut_hingga(perm);
    const Json* jenis = cari(e, "type");
    const bool galian = jenis && jenis->is_string() && jenis->get_ref<const std::string&>() == "cut";
    if (galian) {
        Ring r = L;
        r.push_back({L.back().x, atas});
        r.push_back({L.front().x, atas});
        const geos::Geom buang = poligon_perbaikan(r);
        for (EntriTanah& t : polys_) t.geom = geos::selisih(t.geom.get(), buang.get());
    } else {
        L = _perpanjang_timbunan_dekat(perm, L, 0.0001, urut);
        Ring bawah_garis = L;
        bawah_garis.push_back({L.back().x, bawah});
        bawah_garis.push_back({L.front().x, bawah});
        geos::Geom di_bawah = poligon_perbaikan(bawah_garis);
        geos::Geom isi = isi_dekat(perm, di_bawah.get(), atas, urut);
        if (!isi) {
            ++isi_utuh;
            Ring atas_tanah = perm;
            atas_tanah.push_back({perm.back().x, atas});
            atas_tanah.push_back({perm.front().x, atas});
            isi = geos::irisan(di_bawah.get(), poligon_perbaikan(atas_tanah).get());
        }
        if (!geos::kosong(isi.get()) && geos::luas(isi.get()) > LUAS_NOL) {
            const Json* m = cari(e, "material");
            polys_.push_back({std::move(isi), m ? *m : Json(nullptr)});
        }
    }
    auto pilih = [galian](double yT, double yL) { return galian ? std::min(yT, yL) : std::max(yT, yL); };

    // Break abscissae: every vertex of both lines and their crossings (rounded to
    // 12 places, so that a crossing met twice is one abscissa).
    std::vector<double> lain;
    for (const Titik& t : L) lain.push_back(t.x);
    {
        const geos::Geom ptg =
            galian ? geos::irisan(geos::garis(perm).get(), geos::garis(L).get()) : silang_dekat(perm, L, urut);
        for (const GEOSGeometry* b : geos::bagian(ptg.get())) {
            if (!berjenis(b, "Point") || geos::kosong(b)) continue;
            lain.push_back(bulat_desimal(geos::koordinat(b).front().x, 12));
        }
    }
    const std::vector<double> xs = absis_putus(perm, std::move(lain), urut);

    // The surface grows by every item: its elevations are found by a cursor that moves on
    // with the ascending abscissae where its points are in order (a surface made by an
    // item always is), not by a scan each.
    SisiBerurut sisi_perm(perm, urut || x_naik(perm));
    const bool L_naik = x_naik(L);
    Polyline baru;
    baru.reserve(2 * xs.size());
    const double La = L.front().x, Lb = L.back().x;
    for (double x : xs) {
        for (bool kanan : {false, true}) {
            const double yT = sisi_perm(x, kanan);
            const bool di_garis = kanan ? (La <= x && x < Lb) : (La < x && x <= Lb);
            const Titik q{x, di_garis ? pilih(yT, _y_sisi_urut(L, L_naik, x, kanan)) : yT};
            if (baru.empty() || !(baru.back() == q)) baru.push_back(q);
        }
    }

    const double x0 = perm.front().x, x1 = perm.back().x;
    Polyline pb;
    for (const Titik& t : baru)
        if (x0 - 1e-9 <= t.x && t.x <= x1 + 1e-9) pb.push_back(t);
    // A vertical face at either end of the surface keeps only its inner point.
    if (pb.size() > 2 && pb[0].x == x0 && pb[1].x == x0) pb.erase(pb.begin());
    if (pb.size() > 2 && pb[pb.size() - 1].x == x1 && pb[pb.size() - 2].x == x1) pb.pop_back();
    perm = std::move(pb);
}

Penampang PenampangBertahap::selesai() && { return {std::move(perm_), std::move(polys_)}; }

void PenampangBertahap::simpan_untuk(const Json& p) && {
    simpanan_penampang().simpan(masukan_penampang(p), std::make_shared<const Penampang>(std::move(*this).selesai()));
}

namespace {

Penampang bangun_penampang(const Json& p) {
    PenampangBertahap b(p);
    for (const Json* e : earthwork_kumulatif(p))
        if (jumlah_titik(*e) >= 2) b.terapkan(*e);
    return std::move(b).selesai();
}

}  // namespace

// ---------------------------------------------------------------- Ru isolines

std::vector<engine::Isoline> isoline_ru_engine(const Json& p, const Polyline& perm) {
    const auto [x0, x1] = tepi_model(kunci(p, "geometry"));
    const Json& air = kunci(p, "water");
    std::vector<Polyline> ada{perm};
    std::vector<engine::Isoline> out;
    const Json* iso = cari(air, "ru_isolines");
    if (iso == nullptr) return out;
    for (const Json& rec : daftar(*iso)) {
        Polyline pts = titik_opsional(rec);
        if (pts.size() < 2) continue;
        std::optional<Polyline> L = _perpanjang_batas(urut_xy(std::move(pts)), ada, x0, x1);
        if (!L) continue;
        ada.push_back(*L);
        out.push_back({std::move(*L), angka(kunci(rec, "ru"))});
    }
    return out;
}

// ---------------------------------------------------------------- reinforcement ends

Titik perpanjang_perkuatan(const Json& p, Titik a, Titik b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double L = std::sqrt(dx * dx + dy * dy);
    if (L <= 0.0) throw kavreno::UserError("The two points of the reinforcement must differ.");
    const Json& g = kunci(p, "geometry");
    const double x_min = angka(kunci(g, "x_min"));
    const double x_max = angka(kunci(g, "x_max"));
    const double dasar = angka(kunci(g, "bottom"));
    const double jauh = 4.0 * (std::fabs(x_max - x_min) + std::fabs(dasar) + 10.0);
    const Titik ujung{a.x + dx / L * jauh, a.y + dy / L * jauh};

    const geos::Geom sinar = geos::garis({a, ujung});
    const geos::Geom tanah = geos::garis(permukaan_tahap(p));
    const geos::Geom temu = geos::irisan(sinar.get(), tanah.get());
    std::optional<Titik> terbaik;
    double d_terbaik = 0.0;
    for (const GEOSGeometry* c : geos::bagian(temu.get())) {
        if (!berjenis(c, "Point") || geos::kosong(c)) continue;
        const Titik t = geos::koordinat(c).front();
        const double d = engine::hypot_tepat(t.x - a.x, t.y - a.y);
        if (!(d > 1e-9)) continue;
        if (!terbaik || d < d_terbaik) {
            terbaik = t;
            d_terbaik = d;
        }
    }
    if (terbaik) return *terbaik;

    const double xb = dx < 0.0 ? x_min : x_max;
    if (std::fabs(dx) < 1e-12)
        throw kavreno::UserError("A vertical reinforcement does not reach the ground surface in this direction.");
    const double t = (xb - a.x) / dx;
    return {xb, a.y + dy * t};
}

}  // namespace kavreno::project
