// The held pieces (tertahan.hpp) for the pockets of saku.cpp: a piece as a difference of the
// library left it, notched over the window about each pocket to the library's bits, and its
// overlap with a pocket settled without writing it out.
#include "tertahan.hpp"

#include "geometri.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace kavreno::project {

using namespace geometri_dalam;

namespace {

thread_local std::size_t dijendela = 0;

}  // namespace

void _selisih_jendela_aktif(bool aktif) { jendela_aktif = aktif; }
std::size_t jumlah_selisih_jendela() { return dijendela; }

namespace geometri_dalam {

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

}  // namespace geometri_dalam

namespace {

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


}  // namespace

namespace geometri_dalam {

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

}  // namespace geometri_dalam

bool ccw_pustaka_uji(const Ring& r) { return ccw_pustaka_urutan(r); }
std::optional<bool> _cakram_jauh_cincin(const Ring& c, const Titik& xy, double r) {
    if (c.empty()) return std::nullopt;
    return cakram_jauh_berbatas(c, batas_cincin(c), xy, r);
}

}  // namespace kavreno::project
