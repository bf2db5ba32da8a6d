// The turns owed to a piece that a pocket lies clear of (saku.cpp alone includes it): the
// library's rebuild of such a piece only starts its rings one vertex on, so a piece seen to
// follow that rule is turned instead of overlaid; and the rings' distances it is held by.
#pragma once

#include "geometri_dalam.hpp"

#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kavreno::project {

namespace {

using namespace geometri_dalam;

// Whether the library's distance of the lines through the rings a and b is above d (d far
// above the rounding of coordinates). The library takes the least of its distances of every
// pair of edges; a pair whose bounds stand more than 2d apart in x or y is farther than d
// however rounded, so only the pairs left are asked of the library, each as two edges.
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

// The same of the areas the rings bound, as the library's distance of the two polygons.
// The library's distance of two areas is nought where the first point of either lies in or
// on the other, and otherwise that of their lines.
bool area_berjauhan(const Ring& a, const Ring& b, double d) {
    if (a.empty() || b.empty()) return geos::jarak(geos::poligon(a).get(), geos::poligon(b).get()) > d;
    if (!garis_berjauhan(a, b, d)) return false;
    return !geos::berpotongan(geos::titik(a[0].x, a[0].y).get(), geos::poligon(b).get()) &&
           !geos::berpotongan(geos::titik(b[0].x, b[0].y).get(), geos::poligon(a).get());
}

// The library's difference rebuilds its first operand even when the second lies clear of
// its bounds, and a polygon of one ring comes back from that rebuild with its ring starting
// one vertex on, nothing else changed. A base box with thousands of pockets pays every
// pocket against every other piece that way; a piece whose rebuild is seen to follow that
// rule once is instead given the turns it is owed, and turned when it next meets a pocket
// or at the end. A piece of holes or several parts is held to the rule for every ring of it
// together, where its rings lie apart from each other. Any other shape (rings that touch, a
// rebuild seen to differ) is always overlaid.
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

}  // namespace

}  // namespace kavreno::project
