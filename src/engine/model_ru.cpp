// Ru water (irisan.hpp, model.hpp): the Ru lines at x and the iso-lines, the saturated height
// of a point and its vertical stress. The strips of the regions' edges and their tables, which
// ru_garis.cpp's passes read too, are in model_ru.hpp.
#include "model_ru.hpp"

#include "dasar/errors.hpp"
#include "geos.hpp"
#include "irisan.hpp"
#include "numerik.hpp"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <tuple>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kavreno::engine {

using namespace ru_dalam;

namespace {

// interp_isoline over lines held elsewhere, so that the ground surface can take part
// without being copied.
// y_polyline of a polyline of two or more points whose x are finite and never decrease: the
// scan passes over every segment that ends left of x, so it starts at the first that does not.
double y_polyline_naik(const Polyline& pts, double x) {
    if (x <= pts.front().x) return pts.front().y;
    if (x >= pts.back().x) return pts.back().y;
    const auto it = std::lower_bound(pts.begin() + 1, pts.end(), x, [](const Titik& t, double v) { return t.x < v; });
    return y_polyline_dari(pts, x, static_cast<std::size_t>(it - pts.begin()) - 1);
}

// A stable sort that asks the heap for nothing on the few entries a column or a point meets:
// insertion for short runs, the library's stable sort beyond. Both are stable, so for a
// strict weak order they give the same sequence.
template <class T, class Kurang>
void urut_stabil(std::vector<T>& v, Kurang kurang) {
    if (v.size() > 32) {
        std::stable_sort(v.begin(), v.end(), kurang);
        return;
    }
    for (std::size_t i = 1; i < v.size(); ++i) {
        T t = v[i];
        std::size_t j = i;
        for (; j > 0 && kurang(t, v[j - 1]); --j) v[j] = v[j - 1];
        v[j] = t;
    }
}

void tambah_pasang(PasangGaris& pasang, const Polyline& pts, double nilai, double x, bool naik) {
    if (pts.size() < 2) return;
    if (pts.front().x <= x && x <= pts.back().x)
        pasang.emplace_back(naik ? y_polyline_naik(pts, x) : y_polyline(pts, x), nilai);
}

void urut_pasang(PasangGaris& pasang) {
    // Lexicographic order; NaN sorts last so that the sort stays well defined.
    urut_stabil(pasang, [](const std::pair<double, double>& a, const std::pair<double, double>& b) {
        KurangNaN kurang;
        if (kurang(a.first, b.first)) return true;
        if (kurang(b.first, a.first)) return false;
        return kurang(a.second, b.second);
    });
}

// The Ru lines at x: the ground surface with the water's Ru, then the water's iso-lines.
// `naik`: the ground surface is known to ascend with finite points (y_polyline_naik holds).
void pasang_ru(const Model& m, double x, bool naik, PasangGaris& pasang) {
    pasang.clear();
    tambah_pasang(pasang, m.permukaan, m.air->ru, x, naik);
    if (m.air->isoline)
        for (const Isoline& l : *m.air->isoline) tambah_pasang(pasang, l.garis, l.nilai, x, false);
    urut_pasang(pasang);
}

// The elevation of step `langkah`: k * d is exact in 64 bits (k <= 30), so adding y rounds once.
double elevasi_jenuh(double d, double y, int langkah) {
    const long double kd = static_cast<long double>(langkah) * static_cast<long double>(d);
    return static_cast<double>(kd + static_cast<long double>(y));
}

}  // namespace

// The ground surface's y_polyline at x, by halving where an analysis context knows the
// surface ascends.
double y_tanah(const Model& m, const KonteksAnalisis* k, double x) {
    return k && k->permukaan_naik ? y_polyline_naik(m.permukaan, x) : y_polyline(m.permukaan, x);
}

double interp_isoline(const std::vector<Isoline>& isoline, double x, double y) {
    thread_local PasangGaris pasang;
    pasang.clear();
    for (const Isoline& l : isoline) tambah_pasang(pasang, l.garis, l.nilai, x, false);
    urut_pasang(pasang);
    return interp_pasang(pasang, y);
}

namespace ru_dalam {

double interp_pasang(const PasangGaris& pasang, double y) {
    if (pasang.empty()) return 0.0;
    if (y <= pasang.front().first) return pasang.front().second;
    if (y >= pasang.back().first) return pasang.back().second;
    for (std::size_t i = 0; i + 1 < pasang.size(); ++i) {
        const auto [y0, u0] = pasang[i];
        const auto [y1, u1] = pasang[i + 1];
        if (y0 <= y && y <= y1) {
            if (y1 == y0) return u0;
            const double d1 = u1 - u0;
            const double d2 = y - y0;
            const double p = d1 * d2;
            const double d3 = y1 - y0;
            const double q = p / d3;
            return u0 + q;
        }
    }
    return 0.0;
}

KolomRu& kolom_ru(const Model& m, const KonteksAnalisis& k, double x) {
    thread_local KolomRu kolom;
    const std::uint64_t xb = std::bit_cast<std::uint64_t>(x);
    if (kolom.nomor != k.nomor || kolom.x != xb) {
        kolom.nomor = 0;
        kolom.ada_ytop = kolom.ada_pasang = kolom.ada_lintas = false;
        kolom.ntengah = 0;
        kolom.tanya = 0;
        kolom.x = xb;
        kolom.nomor = k.nomor;
    }
    return kolom;
}

double ytop_kolom(const Model& m, const KonteksAnalisis& k, KolomRu& kolom, double x) {
    if (!kolom.ada_ytop) {
        // Lines mostly come in ascending x: the ground segment of the line before is tried first.
        const Polyline& P = m.permukaan;
        const std::size_t s = kolom.ruas_tanah;
        if (k.permukaan_naik && s + 1 < P.size() && P[s].x < x && x < P[s + 1].x) {
            // Strictly inside segment s of a ground whose x never decrease: the halving's scan
            // starts there and ends with that segment's value.
            kolom.ytop = y_dalam_ruas(P[s], P[s + 1], x);
        } else {
            kolom.ytop = y_tanah(m, &k, x);
            if (k.permukaan_naik && P.front().x < x && x < P.back().x)
                kolom.ruas_tanah = static_cast<std::size_t>(
                    std::lower_bound(P.begin() + 1, P.end(), x, [](const Titik& t, double v) { return t.x < v; }) -
                    P.begin() - 1);
        }
        kolom.ada_ytop = true;
    }
    return kolom.ytop;
}

// The Ru lines at x; TypeError (as ru_di raises it) where the model has no water.
const PasangGaris& pasang_kolom(const Model& m, const KonteksAnalisis& k, KolomRu& kolom, double x) {
    if (!kolom.ada_pasang) {
        if (!m.air) throw TypeError("The Ru coefficient needs a water description in the model.");
        if (!m.air->isoline || m.air->isoline->empty()) {
            // The ground surface alone: its height at x is the line's, read once.
            kolom.pasang.clear();
            const Polyline& g = m.permukaan;
            if (g.size() >= 2 && g.front().x <= x && x <= g.back().x)
                kolom.pasang.emplace_back(ytop_kolom(m, k, kolom, x), m.air->ru);
        } else {
            pasang_ru(m, x, k.permukaan_naik, kolom.pasang);
        }
        kolom.ada_pasang = true;
    }
    return kolom.pasang;
}

double ru_di_k(const Model& m, const KonteksAnalisis& k, double x, double y) {
    // Where no region's soil has its own Ru, the soil at the point changes nothing (and its
    // lookup cannot fail): the lines decide.
    if (!k.tanpa_ru_tanah) {
        const Tanah* t = k.peta_tepi().tanah_di(m, x, y, k.tanah.data(), k.pita_y.data());
        if (t && t->ru) return *t->ru;
    }
    if (x != x) {
        if (!m.air) throw TypeError("The Ru coefficient needs a water description in the model.");
        thread_local PasangGaris pasang;
        pasang_ru(m, x, k.permukaan_naik, pasang);
        return interp_pasang(pasang, y);
    }
    return interp_pasang(pasang_kolom(m, k, kolom_ru(m, k, x), x), y);
}

double tinggi_jenuh_k(const Model& m, const KonteksAnalisis& k, double x, double y) {
    if (x != x) {
        const double ytop = y_tanah(m, &k, x);
        if (ytop <= y) return 0.0;
        const double d = langkah_jenuh(ytop, y);
        double h = 0.0;
        for (int langkah = 1; langkah <= 30; ++langkah) {
            const double r = ru_di_k(m, k, x, elevasi_jenuh(d, y, langkah));
            if (r != r) continue;
            if (r <= 1e-12) break;
            h = static_cast<double>(langkah) * d;
        }
        return h;
    }
    if (k.tanpa_ru_tanah && k.permukaan_naik && m.air && (!m.air->isoline || m.air->isoline->empty()) &&
        std::isfinite(y)) {
        // One constant Ru line, x strictly inside a ground segment: ytop_kolom's height, and the
        // scan ends as its first step says (tinggi_kolom's shortcut), without the line's tables.
        const Polyline& P = m.permukaan;
        if (P.front().x < x && x < P.back().x) {
            // The segment of the point before tried first (the slices' points mostly come in
            // ascending x): where x lies strictly inside it, the halving would end there.
            thread_local std::size_t g_lalu = 0;
            std::size_t g = g_lalu;
            if (!(g + 1 < P.size() && P[g].x < x && x < P[g + 1].x)) {
                g = static_cast<std::size_t>(
                    std::lower_bound(P.begin() + 1, P.end(), x, [](const Titik& t, double v) { return t.x < v; }) -
                    P.begin() - 1);
                g_lalu = g;
            }
            if (P[g].x < x && x < P[g + 1].x) {
                const double ytop = y_dalam_ruas(P[g], P[g + 1], x);
                if (ytop <= y) return 0.0;
                const double d = langkah_jenuh(ytop, y);
                if (ytop == ytop && std::isfinite(d)) {
                    const double r = m.air->ru;
                    if (r != r || r <= 1e-12) return 0.0;
                    return static_cast<double>(30) * d;
                }
            }
        }
    }
    KolomRu& kolom = kolom_ru(m, k, x);
    const double ytop = ytop_kolom(m, k, kolom, x);
    if (ytop <= y) return 0.0;
    return tinggi_kolom(m, k, kolom, x, y, ytop);
}

// tinggi_jenuh_k on the line at x (a number), below the ground (ytop > y).
double tinggi_kolom(const Model& m, const KonteksAnalisis& k, KolomRu& kolom, double x, double y, double ytop) {
    const double d = langkah_jenuh(ytop, y);
    // ru_di of every step reads the same lines at the same x: they are ordered once (when a
    // step first needs them), and the soil is looked up only where a soil may have its own Ru.
    if (k.tanpa_ru_tanah && std::isfinite(y) && std::isfinite(d)) {
        // Every step's elevation is a number, and one line (or none) gives the same value at
        // every elevation that is a number: the scan's outcome is known from its first step.
        const PasangGaris& p = pasang_kolom(m, k, kolom, x);
        if (p.empty()) return 0.0;
        if (p.size() == 1 && p[0].first == p[0].first) {
            const double r = p[0].second;
            if (r != r || r <= 1e-12) return 0.0;
            return static_cast<double>(30) * d;
        }
    }
    double h = 0.0;
    for (int langkah = 1; langkah <= 30; ++langkah) {
        const double e = elevasi_jenuh(d, y, langkah);
        double r;
        const Tanah* t =
            k.tanpa_ru_tanah ? nullptr : k.peta_tepi().tanah_di(m, x, e, k.tanah.data(), k.pita_y.data());
        if (t && t->ru)
            r = *t->ru;
        else
            r = interp_pasang(pasang_kolom(m, k, kolom, x), e);
        if (r != r) continue;
        if (r <= 1e-12) break;
        h = static_cast<double>(langkah) * d;
    }
    return h;
}

}  // namespace ru_dalam

double Model::ru_di(double x, double y) const {
    if (const KonteksAnalisis* k = KonteksAnalisis::untuk(*this)) return ru_di_k(*this, *k, x, y);
    const Tanah* t = tanah_di(x, y);
    if (t && t->ru) return *t->ru;
    if (!air) throw TypeError("The Ru coefficient needs a water description in the model.");
    thread_local PasangGaris pasang;
    pasang_ru(*this, x, false, pasang);
    return interp_pasang(pasang, y);
}

double Model::tinggi_jenuh_ru(double x, double y) const {
    if (const KonteksAnalisis* k = KonteksAnalisis::untuk(*this)) return tinggi_jenuh_k(*this, *k, x, y);
    const double ytop = y_polyline(permukaan, x);
    if (ytop <= y) return 0.0;
    const double d = langkah_jenuh(ytop, y);
    double h = 0.0;
    for (int langkah = 1; langkah <= 30; ++langkah) {
        const double r = ru_di(x, elevasi_jenuh(d, y, langkah));
        if (r != r) continue;
        if (r <= 1e-12) break;
        h = static_cast<double>(langkah) * d;
    }
    return h;
}

namespace ru_dalam {

double sigma_v_k(const Model& m, const KonteksAnalisis* konteks, double x, double y) {
    const bool ru = konteks ? konteks->air_ru : m.air && m.air->jenis == "ru";
    // A line at an x that is a number is the context's column.
    KolomRu* kolom = konteks && x == x ? &kolom_ru(m, *konteks, x) : nullptr;
    const double ytop = kolom ? ytop_kolom(m, *konteks, *kolom, x) : y_tanah(m, konteks, x);
    if (ytop <= y) return 0.0;
    double yw;
    if (ru)
        yw = y + (konteks ? tinggi_jenuh_k(m, *konteks, x, y) : m.tinggi_jenuh_ru(x, y));
    else if (m.air && !m.air->titik.empty())
        yw = y_polyline(m.air->titik, x);
    else
        yw = -1e30;
    return sigma_v_inti(m, konteks, kolom, x, y, ytop, yw);
}

// sigma_v past its first steps: ytop (above y) and yw found, kolom the context's line at x
// (null without a context or where x is not a number); `banyak`: the caller asks for many
// points of the line.
double sigma_v_inti(const Model& m, const KonteksAnalisis* konteks, KolomRu* kolom, double x, double y, double ytop,
                    double yw, bool banyak) {
    // The soil of the piece whose middle is ym.
    auto tanah_potong = [&](double ym) -> const Tanah* {
        const Tanah* t = nullptr;
        if (konteks) {
            const std::size_t i = konteks->peta_tepi().wilayah_dalam(x, ym);
            if (i < m.region.size()) t = konteks->tanah[i] ? konteks->tanah[i] : &m.tanah_dari_kunci(m.region[i].tanah);
        } else {
            for (const Region& r : m.region)
                if (dalam_region(r, x, ym)) {
                    t = &m.tanah_dari_kunci(r.tanah);
                    break;
                }
        }
        if (!t) t = m.tanah_di(x, ym);
        return t;
    };
    // `jalur`, when given, becomes the strip of x where its edges are read by strips.
    auto lintas_di = [&](auto&& tambah, std::size_t* jalur = nullptr) {
        auto lintas = [&](const Titik& a, const Titik& b) {
            const double x0 = a.x, y0 = a.y;
            const double x1 = b.x, y1 = b.y;
            if (x0 == x1) return;
            if (!(std::min(x0, x1) <= x && x <= std::max(x0, x1))) return;
            const double d1 = y1 - y0;
            const double d2 = x - x0;
            const double p = d1 * d2;
            const double q = p / (x1 - x0);
            tambah(y0 + q);
        };
        std::size_t a = 0, b = 0;
        if (const auto* ruas = konteks && x == x ? ruas_jalur(m, *konteks, x, a, b, jalur) : nullptr) {
            // The strip's edges pass both tests of the loop at every x inside the strip.
            for (std::size_t e = a; e < b; ++e) {
                const Titik& p0 = (*ruas)[e][0];
                const Titik& p1 = (*ruas)[e][1];
                const double d1 = p1.y - p0.y;
                const double d2 = x - p0.x;
                const double p = d1 * d2;
                const double q = p / (p1.x - p0.x);
                tambah(p0.y + q);
            }
        } else if (konteks) {
            konteks->peta_tepi().ruas_di_x(x, lintas);
        } else {
            for (const Region& r : m.region) {
                for (const Ring* ring : cincin(r)) {
                    const std::size_t n = ring->size();
                    for (std::size_t i = 0; i < n; ++i) lintas((*ring)[i], (*ring)[(i + 1) % n]);
                }
            }
        }
    };

    if (kolom && y == y && ytop == ytop) {
        // The boundaries y < crossing < ytop and yw are what the sort below gives: the crossings
        // of the line in their order, yw before a crossing equal to it (it is listed first, and
        // the sort is stable), y below and ytop above all of them.
        KolomRu& k = *kolom;
        if (!k.ada_lintas) {
            k.lintas.clear();
            lintas_di([&](double yk) {
                if (yk == yk) k.lintas.push_back(yk);
            });
            urut_stabil(k.lintas, std::less<double>{});
            k.lintas.erase(std::unique(k.lintas.begin(), k.lintas.end()), k.lintas.end());
            k.potong.assign(k.lintas.size() + 1, KolomRu::Potong{});
            k.a_lalu = 0;
            k.ytop_b = ~std::bit_cast<std::uint64_t>(ytop);  // not ytop's bits: b is found below
            k.ada_lintas = true;
        }
        // A proof over a gap costs a few lookups: made where the line serves several points.
        const bool bukti = banyak || ++k.tanya > 1;
        const std::vector<double>& c = k.lintas;
        const std::size_t m_c = c.size();
        // The first crossing above y: that of the point before where it still is (the side
        // water's points rise), else by halving; the first not below ytop, kept for the line.
        std::size_t a = k.a_lalu;
        if (!(a <= m_c && (a == 0 || c[a - 1] <= y) && (a == m_c || y < c[a]))) {
            a = static_cast<std::size_t>(std::upper_bound(c.begin(), c.end(), y) - c.begin());
            k.a_lalu = a;
        }
        if (std::bit_cast<std::uint64_t>(ytop) != k.ytop_b) {
            k.b_ytop = static_cast<std::size_t>(std::lower_bound(c.begin(), c.end(), ytop) - c.begin());
            k.ytop_b = std::bit_cast<std::uint64_t>(ytop);
        }
        const std::size_t b = k.b_ytop;
        const bool ada_yw = y < yw && yw < ytop;
        // The soil of a middle ym in gap g (crossings 0 to g - 1 at or below it, y <= ym <=
        // ytop): proved one region's over most of the gap's heights on first meeting it, where
        // the line serves several points; else kept by the middle's bits, or looked up.
        auto tanah_celah = [&](std::size_t g, double ym) -> const Tanah* {
            KolomRu::Potong& pg = k.potong[g];
            if (pg.bawah <= ym && ym <= pg.atas) return pg.tanah_celah;
            if (bukti && !pg.coba) {
                pg.coba = true;
                const double bawah = g > a ? c[g - 1] : y;
                const double atas = g < b ? c[g] : ytop;
                const double tepi = (atas - bawah) * 0x1p-8;
                const double lo = bawah + tepi, hi = atas - tepi;
                std::size_t i = 0;
                if (konteks->peta_tepi().wilayah_garis(x, lo, hi, &i) && konteks->tanah[i]) {
                    pg.bawah = lo;
                    pg.atas = hi;
                    pg.tanah_celah = konteks->tanah[i];
                    if (lo <= ym && ym <= hi) return pg.tanah_celah;
                }
            }
            const std::uint64_t mb = std::bit_cast<std::uint64_t>(ym);
            for (unsigned i = 0; i < k.ntengah; ++i)
                if (k.tengah[i] == mb) return k.tanah_tengah[i];
            const Tanah* t = tanah_potong(ym);
            const unsigned slot = k.ntengah < k.tengah.size() ? k.ntengah++ : mb % k.tengah.size();
            k.tengah[slot] = mb;
            k.tanah_tengah[slot] = t;
            return t;
        };
        // The pieces bottom to top: from y through the crossings a to b - 1, with yw in its
        // place, to ytop. A piece between crossings j and j + 1 keeps its soil in the column;
        // every other lies in a gap, ga the gap of its lower end.
        constexpr std::size_t TIADA = std::numeric_limits<std::size_t>::max();
        double s = 0.0;
        double ea = y;
        std::size_t ja = TIADA;  // the crossing ea is, or none
        std::size_t ga = a;
        auto potong = [&](double eb, std::size_t jb, std::size_t gb) {
            const double ym = (ea + eb) / 2.0;
            const Tanah* t;
            if (ja != TIADA && jb == ja + 1) {
                KolomRu::Potong& pj = k.potong[ja];
                if (!pj.tahu) {
                    pj.tanah = tanah_potong(ym);
                    pj.tahu = true;
                }
                t = pj.tanah;
            } else {
                t = tanah_celah(ga, ym);
            }
            if (t) {
                const double berat = (ea + eb) / 2.0 < yw ? t->gamma_sat : t->gamma;
                s = s + berat * (eb - ea);
            }
            ea = eb;
            ja = jb;
            ga = gb;
        };
        bool yw_sudah = !ada_yw;
        for (std::size_t j = a; j < b; ++j) {
            if (!yw_sudah && !(c[j] < yw)) {
                yw_sudah = true;
                if (c[j] == yw) {
                    potong(yw, TIADA, j + 1);
                    continue;
                }
                potong(yw, TIADA, j);
            }
            potong(c[j], j, j + 1);
        }
        if (!yw_sudah) potong(yw, TIADA, b);
        potong(ytop, TIADA, b);
        return s;
    }

    thread_local std::vector<double> batas;
    batas.assign({y, ytop});
    if (y < yw && yw < ytop) batas.push_back(yw);
    constexpr std::size_t TANPA = std::numeric_limits<std::size_t>::max();
    std::size_t jalur = TANPA;
    lintas_di(
        [&](double yk) {
            if (y < yk && yk < ytop) batas.push_back(yk);
        },
        &jalur);
    urut_stabil(batas, KurangNaN{});
    batas.erase(std::unique(batas.begin(), batas.end()), batas.end());

    double s = 0.0;
    for (std::size_t i = 0; i + 1 < batas.size(); ++i) {
        const double ea = batas[i], eb = batas[i + 1];
        const double ym = (ea + eb) / 2.0;
        // A middle inside a box of its strip's table has that box's soil (the strips are the
        // context's: jalur is set only with one).
        const Tanah* t = nullptr;
        if (jalur == TANPA || !tanah_tabel(*konteks, jalur, x, ym, &t)) t = tanah_potong(ym);
        if (!t) continue;
        const double berat = (ea + eb) / 2.0 < yw ? t->gamma_sat : t->gamma;
        s = s + berat * (eb - ea);
    }
    return s;
}

}  // namespace ru_dalam

double Model::sigma_v(double x, double y) const { return sigma_v_k(*this, KonteksAnalisis::untuk(*this), x, y); }

double _tinggi_jenuh_ru(const Model& model, const KonteksAnalisis& k, double x, double y) {
    return tinggi_jenuh_k(model, k, x, y);
}

}  // namespace kavreno::engine
