// The held pieces that reproduce the library's difference over a window (tertahan.cpp; their
// holder is saku.cpp): a piece as the rings of its parts, with the ring tests it is made by.
// Internal to the project library.
#pragma once

#include "geometri_dalam.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace kavreno::project::geometri_dalam {

// The rings of a polygon or multipolygon whose every part is one ring; false otherwise.
inline bool cincin_bagian(const GEOSGeometry* g, std::vector<Ring>& keluar, std::vector<const GEOSGeometry*>* luar = nullptr) {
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
inline bool rentang_bersih(const Ring& r, std::size_t i, std::size_t j) {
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


// The library's counter-clockwise test of a ring given as coordinates, on a sequence of
// them alone (no ring or polygon made).
inline bool ccw_pustaka_urutan(const Ring& r) {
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

// The window's difference of the held piece A with the pocket R (tertahan.cpp).
bool selisih_jendela_tertahan(BagianTertahan& A, const GEOSGeometry* R);
// Whether a disk of the pocket's inside lies inside one part of the held piece.
bool tumpang_tertahan(BagianTertahan& A, const Saku& s);
// Whether the outer ring of the held piece's first part is shown not to hold the bounds bR
// widened by tepi in its inside.
bool kulit_tak_memuat(const BagianTertahan& A, const geos::Batas& bR, double tepi);

}  // namespace kavreno::project::geometri_dalam
