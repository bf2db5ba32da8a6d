#include "irisan.hpp"

#include "errors.hpp"
#include "irisan_air.hpp"
#include "numerik.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kavreno::engine {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Element-wise minimum and maximum of the array steps: a NaN operand gives NaN.
double min_np(double a, double b) {
    if (a != a) return a;
    if (b != b) return b;
    return b < a ? b : a;
}
double max_np(double a, double b) {
    if (a != a) return a;
    if (b != b) return b;
    return b > a ? b : a;
}

const char* const TIDAK_MEMOTONG = "The circle does not cut the ground surface.";
const char* const NAIK_DI_ANTARA = "The slip surface rises above the ground surface between its ends.";
const char* const KELUAR_TEPI = "The slip surface leaves the model at its left or right edge.";
const char* const TIDAK_KEDUA_SISI = "The circle does not reach the ground surface on both sides.";

const Polyline& permukaan_ada(const Model& model) {
    if (model.permukaan.empty()) throw IndexError("The ground surface has no points.");
    return model.permukaan;
}

}  // namespace

std::pair<double, double> titik_potong_lingkaran(const Model& model, const Lingkaran& L) {
    const Polyline& perm = permukaan_ada(model);
    constexpr int N = 4000;
    const double x0 = std::max(L.xc - L.R, perm.front().x);
    const double x1 = std::min(L.xc + L.R, perm.back().x);
    if (x1 <= x0) throw UserError(TIDAK_MEMOTONG);

    thread_local std::vector<double> xs;
    thread_local std::vector<unsigned char> dalam;
    xs.resize(N + 1);
    dalam.resize(N + 1);
    const double lebar = x1 - x0;
    int i0 = -1, i1 = -1;
    for (int i = 0; i <= N; ++i) {
        const double x = x0 + (lebar * i) / N;
        xs[i] = x;
        const double f = y_lingkaran_bawah(L, x) - interp_linier(perm, x);
        dalam[i] = f < 0;
        if (dalam[i]) {
            if (i0 < 0) i0 = i;
            i1 = i;
        }
    }
    if (i0 < 0) throw UserError(TIDAK_MEMOTONG);

    bool satu_run = true;
    for (int i = i0; i <= i1; ++i)
        if (!dalam[i]) {
            satu_run = false;
            break;
        }
    if (!satu_run) {
        std::vector<int> awal, akhir;
        if (dalam[0]) awal.push_back(0);
        for (int k = 0; k < N; ++k) {
            const int d = static_cast<int>(dalam[k + 1]) - static_cast<int>(dalam[k]);
            if (d == 1) awal.push_back(k + 1);
            if (d == -1) akhir.push_back(k);
        }
        if (dalam[N]) akhir.push_back(N);
        int sah = 0, s0 = 0, s1 = 0;
        for (std::size_t r = 0; r < awal.size() && r < akhir.size(); ++r)
            if (awal[r] != 0 && akhir[r] != N) {
                ++sah;
                s0 = awal[r];
                s1 = akhir[r];
            }
        if (sah != 1) throw UserError(NAIK_DI_ANTARA);
        i0 = s0;
        i1 = s1;
    }

    // Refines one crossing between an outside sample a and an inside sample b.
    auto akar = [&](double a, double b) {
        const double lo = std::min(a, b), hi = std::max(a, b);
        bool ada_titik = false;
        for (const Titik& p : perm)
            if (lo < p.x && p.x < hi) {
                ada_titik = true;
                break;
            }
        bool mode_ruas = false;
        double sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
        if (!ada_titik) {
            for (std::size_t k = 0; k + 1 < perm.size(); ++k)
                if (perm[k].x <= lo && perm[k + 1].x >= hi) {
                    sx0 = perm[k].x;
                    sy0 = perm[k].y;
                    sx1 = perm[k + 1].x;
                    sy1 = perm[k + 1].y;
                    mode_ruas = sx1 > sx0;
                    break;
                }
        }
        auto tanah = [&](double x) {
            if (mode_ruas) return sy0 + ((sy1 - sy0) * (x - sx0)) / (sx1 - sx0);
            return y_polyline(perm, x);
        };
        double fa = y_lingkaran_bawah(L, a) - y_polyline(perm, a);
        for (int k = 0; k < 80; ++k) {
            const double m = (a + b) / 2;
            const double fm = y_lingkaran_bawah(L, m) - tanah(m);
            if ((fm < 0) == (fa < 0)) {
                a = m;
                fa = fm;
            } else {
                b = m;
            }
        }
        return (a + b) / 2;
    };

    double xa = xs[static_cast<std::size_t>(i0)], xb = xs[static_cast<std::size_t>(i1)];
    if (i0 > 0) xa = akar(xs[i0 - 1], xs[i0]);
    if (i1 < N) xb = akar(xs[i1 + 1], xs[i1]);
    if ((i0 == 0 && x0 <= perm.front().x) || (i1 == N && x1 >= perm.back().x)) throw UserError(KELUAR_TEPI);
    if (i0 == 0 || i1 == N) throw UserError(TIDAK_KEDUA_SISI);
    return {xa, xb};
}

std::vector<Titik> batas_irisan(const Model& model, const Bidang& bidang) {
    if (const auto* L = std::get_if<Lingkaran>(&bidang)) {
        const auto [xa0, xb0] = titik_potong_lingkaran(model, *L);
        const int n = JUMLAH_IRISAN_LINGKARAN;
        const double ke_derajat = 180.0 / 3.141592653589793;
        auto h = [&](double x) { return std::asin(std::max(-1.0, std::min(1.0, (x - L->xc) / L->R))) * ke_derajat; };
        const auto sudut = sudut_ujung(model.permukaan, L->xc, L->yc, L->R, std::make_pair(h(xa0), h(xb0)));
        std::vector<Titik> pts;
        pts.reserve(n + 1);
        if (sudut) {
            const double xa = ujung(L->xc, L->yc, L->R, sudut->first).first;
            const double xb = ujung(L->xc, L->yc, L->R, sudut->second).first;
            for (double x : batas(xa, xb, n)) pts.push_back({x, y_lingkaran_bawah(*L, x)});
        } else {
            for (int k = 0; k <= n; ++k) {
                const double x = xa0 + ((xb0 - xa0) * k) / n;
                pts.push_back({x, y_lingkaran_bawah(*L, x)});
            }
        }
        return pts;
    }
    const Poligon& P = std::get<Poligon>(bidang);
    std::vector<Titik> pts = P.titik;
    const Polyline& perm = permukaan_ada(model);
    if (pts.empty()) throw IndexError("The slip surface has no points.");
    std::vector<unsigned char> dalam;
    dalam.reserve(20 * (pts.size() - 1) + 1);
    for (std::size_t s = 0; s + 1 < pts.size(); ++s) {
        const double x0 = pts[s].x, y0 = pts[s].y, x1 = pts[s + 1].x, y1 = pts[s + 1].y;
        for (int k = 0; k < 20; ++k) {
            const double x = x0 + ((x1 - x0) * k) / 20;
            const double y = y0 + ((y1 - y0) * k) / 20;
            dalam.push_back(y <= y_polyline(perm, x) + 1e-06);
        }
    }
    dalam.push_back(pts.back().y <= y_polyline(perm, pts.back().x) + 1e-06);
    const auto pertama = std::find(dalam.begin(), dalam.end(), 1);
    if (pertama == dalam.end()) return pts;
    const auto terakhir = std::find(dalam.rbegin(), dalam.rend(), 1).base();  // one past the last true
    if (std::find(pertama, terakhir, 0) != terakhir) throw UserError(NAIK_DI_ANTARA);
    return pts;
}

TabelTepi _tepi_region(const Region& r) {
    TabelTepi t;
    std::size_t n = r.titik.size();
    for (const Ring& l : r.lubang) n += l.size();
    t.reserve(n);
    for (const Ring* ring : cincin(r)) {
        const std::size_t m = ring->size();
        for (std::size_t k = 0; k < m; ++k) {
            const Titik& a = (*ring)[k];
            const Titik& b = (*ring)[(k + 1) % m];
            t.push_back({a.x, a.y, b.x, b.y});
        }
    }
    return t;
}

BeratIrisan _berat_irisan(const Model& model, const std::vector<Titik>& pts) {
    BeratIrisan hasil;
    const std::size_t n = pts.empty() ? 0 : pts.size() - 1;
    hasil.W.assign(n, 0.0);
    hasil.gx.assign(n, 0.0);
    hasil.gy.assign(n, 0.0);
    auto lantai = [&] {
        for (double& w : hasil.W) w = std::max(w, model.w_min);
    };
    if (n == 0) return hasil;
    const Polyline& perm = permukaan_ada(model);
    const double xlo = pts.front().x, xhi = pts.back().x;
    const double tol = model.tol_geo;

    // Columns, slice by slice.
    struct Kolom {
        double x, w;
        std::size_t i;
        double yb, yt, ytanah;
    };
    thread_local std::vector<Kolom> kolom;
    kolom.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const double xl = pts[i].x, xr = pts[i + 1].x;
        const std::int64_t m = jumlah_sub(xl, xr, xlo, xhi);
        const double w = (xr - xl) / static_cast<double>(m);
        for (std::int64_t k = 0; k < m; ++k) {
            const double x = xl + (static_cast<double>(k) + 0.5) * w;
            const double yt = interp_linier(perm, x);
            kolom.push_back({x, w, i, interp_linier(pts, x), yt, yt});
        }
    }

    // Near a slice boundary, ground vertices within tol that stand above the line to the
    // next vertex further inside are cut off, so a sliver of ground is not weighed twice.
    thread_local std::vector<Titik> atap;
    std::size_t awal_kolom = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double xl = pts[i].x, xr = pts[i + 1].x;
        std::size_t akhir_kolom = awal_kolom;
        while (akhir_kolom < kolom.size() && kolom[akhir_kolom].i == i) ++akhir_kolom;
        bool dekat = false;
        for (const Titik& p : perm)
            if ((xl < p.x && p.x <= xl + tol) || (xr - tol <= p.x && p.x < xr)) {
                dekat = true;
                break;
            }
        if (dekat) {
            atap.clear();
            atap.push_back({xl, interp_linier(perm, xl)});
            for (const Titik& p : perm)
                if (p.x - xl > tol && xr - p.x > tol) atap.push_back(p);
            atap.push_back({xr, interp_linier(perm, xr)});
            for (std::size_t k = awal_kolom; k < akhir_kolom; ++k)
                kolom[k].yt = min_np(kolom[k].yt, interp_linier(atap, kolom[k].x));
        }
        awal_kolom = akhir_kolom;
    }

    // Chord ends; keep the columns whose chord is longer than tol.
    struct Tali {
        double x, w;
        std::size_t i;
        double bawah, atas;
    };
    thread_local std::vector<Tali> tali;
    tali.clear();
    for (const Kolom& k : kolom) {
        const double bawah = min_np(k.yb, k.yt);
        const double atas = min_np(max_np(k.yb, k.yt), k.ytanah);
        if (atas - bawah > tol) tali.push_back({k.x, k.w, k.i, bawah, atas});
    }
    if (tali.empty()) {
        lantai();
        return hasil;
    }
    const std::size_t nk = tali.size();

    auto muka = [&](const Polyline* garis, std::vector<double>& keluar) {
        if (!garis || garis->empty()) return false;
        keluar.resize(nk);
        for (std::size_t k = 0; k < nk; ++k) keluar[k] = interp_linier(*garis, tali[k].x);
        return true;
    };
    thread_local std::vector<double> lo, hi, lo2, hi2, yw_umum, yw_sendiri;
    lo.resize(nk);
    hi.resize(nk);
    lo2.resize(nk);
    hi2.resize(nk);
    auto tambah = [&](const std::vector<double>& a, const std::vector<double>& b, double gam) {
        for (std::size_t k = 0; k < nk; ++k) {
            const double p = max_np(b[k] - a[k], 0.0);
            const double w = (p * tali[k].w) * gam;
            const std::size_t s = tali[k].i;
            hasil.W[s] += w;
            hasil.gx[s] += w * tali[k].x;
            hasil.gy[s] += (w * (a[k] + b[k])) / 2;
        }
    };

    const GarisJenuh jenuh = _garis_jenuh(model);
    const bool ada_umum = muka(jenuh.garis(), yw_umum);

    thread_local std::vector<double> silang;  // nk rows of E cells
    for (const Region& r : model.region) {
        const TabelTepi tepi = _tepi_region(r);
        const std::size_t E = tepi.size();
        if (E == 0) continue;
        double xmin = tepi[0][0], xmax = tepi[0][0];
        for (const auto& e : tepi) {
            xmin = std::min({xmin, e[0], e[2]});
            xmax = std::max({xmax, e[0], e[2]});
        }
        if (tali.back().x < xmin || tali.front().x > xmax) continue;
        silang.assign(nk * E, NaN);
        bool ada_silang = false;
        for (std::size_t k = 0; k < nk; ++k) {
            const double X = tali[k].x;
            double* baris = &silang[k * E];
            std::size_t isi = 0;
            for (const auto& e : tepi) {
                const double x0 = e[0], y0 = e[1], x1 = e[2], y1 = e[3];
                if ((x0 <= X && X < x1) || (x1 <= X && X < x0)) {
                    baris[isi++] = y0 + ((y1 - y0) * (X - x0)) / (x1 - x0);
                    ada_silang = true;
                }
            }
            std::sort(baris, baris + isi, KurangNaN{});  // crossings first, ascending; the rest is NaN
        }
        if (!ada_silang) continue;
        const Tanah& tn = model.tanah_dari_kunci(r.tanah);
        const std::vector<double>* yw = nullptr;
        if (tn.piezo && !tn.piezo->empty()) {
            muka(&*tn.piezo, yw_sendiri);
            yw = &yw_sendiri;
        } else if (ada_umum) {
            yw = &yw_umum;
        }
        for (std::size_t j = 0; j + 1 < E; j += 2) {
            bool ada_b = false;
            for (std::size_t k = 0; k < nk; ++k) {
                const double a = silang[k * E + j], b = silang[k * E + j + 1];
                const bool sah = b == b && (a <= tali[k].bawah || tali[k].atas - a > tol);
                if (b == b) ada_b = true;
                lo[k] = sah ? max_np(a, tali[k].bawah) : 0.0;
                hi[k] = sah ? min_np(b, tali[k].atas) : 0.0;
            }
            if (!ada_b) break;
            if (!yw) {
                tambah(lo, hi, tn.gamma);
            } else {
                for (std::size_t k = 0; k < nk; ++k) lo2[k] = max_np(lo[k], (*yw)[k]);
                tambah(lo2, hi, tn.gamma);
                for (std::size_t k = 0; k < nk; ++k) hi2[k] = min_np(hi[k], (*yw)[k]);
                tambah(lo, hi2, tn.gamma_sat);
            }
        }
    }
    lantai();
    return hasil;
}

Eksak _sin80(double a) {
    if (a == 0) return Eksak(0);
    if (!std::isfinite(a)) throw ArithmeticError("cannot take the sine of a number that is not finite");
    int e = 0;
    const double m = std::frexp(a, &e);
    const mpz_class mi(static_cast<long>(std::ldexp(m, 53)));
    const long sh = SIN_BIT + e - 53;
    if (sh < 0) return r80(eksak(std::sin(a)));
    mpz_class X = mi;
    X <<= static_cast<mp_bitcnt_t>(sh);
    mpz_class X2 = X * X;
    X2 >>= SIN_BIT;  // floor: X * X is not negative
    mpz_class term = X, sum = X, t, d, tmp;
    for (long k = 1; term != 0; ++k) {
        t = abs(term) * X2;
        t >>= SIN_BIT;
        d = (2 * k) * (2 * k + 1);
        if (term > 0) {
            tmp = -t;
            mpz_fdiv_q(term.get_mpz_t(), tmp.get_mpz_t(), d.get_mpz_t());
        } else {
            mpz_fdiv_q(term.get_mpz_t(), t.get_mpz_t(), d.get_mpz_t());
        }
        sum += term;
    }
    mpz_class skala = 1;
    skala <<= SIN_BIT;
    Eksak hasil(sum, skala);
    hasil.canonicalize();
    return r80(hasil);
}

}  // namespace kavreno::engine
