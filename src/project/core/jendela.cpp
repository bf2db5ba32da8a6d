// The window of a long ring (jendela.hpp) for the pockets of saku.cpp: the union's ring clipped
// as the library clips it, so that a pocket's intersection with the union, or a small piece
// less a large pocket, is the library's own to the bit without reading the whole ring.
#include "jendela.hpp"

#include "geometri.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kavreno::project {

using namespace geometri_dalam;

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

namespace {

thread_local bool irisan_aktif = true;
thread_local std::size_t diiris = 0;
thread_local std::size_t dikurangi_klip = 0;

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

}  // namespace

namespace geometri_dalam {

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

}  // namespace geometri_dalam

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
std::size_t jumlah_irisan_jendela() { return diiris; }

}  // namespace kavreno::project
