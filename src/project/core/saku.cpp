// The pockets cut into the base box (geometri.hpp: potong_region): each region's pocket taken
// out of the pieces it meets, an overlap settled by a disk where one is found, and the pieces
// the pocket does not reach given their turns (selisih_jauh.hpp, lubang_tunda.hpp), held over
// a window (tertahan.cpp) or clipped to one (jendela.cpp) rather than overlaid whole.
#include "geometri.hpp"

#include "geometri_dalam.hpp"
#include "jendela.hpp"
#include "lubang_tunda.hpp"
#include "selisih_jauh.hpp"
#include "tertahan.hpp"

#include "json_access.hpp"
#include "dasar/errors.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace kavreno::project {

using namespace geometri_dalam;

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

namespace geometri_dalam {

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

}  // namespace geometri_dalam

namespace {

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


}  // namespace kavreno::project
