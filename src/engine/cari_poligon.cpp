// The polygon optimisation: sweeps over the vertices, the three trial points of one
// direction, the surface walk of the end vertices and the interior crossing test.
#include "cari_poligon.hpp"

#include "dasar/errors.hpp"
#include "dasar/penilaian.hpp"
#include "irisan.hpp"
#include "numerik.hpp"
#include "x87.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace kavreno::engine {

// Lowers a polygon's rating by moving one vertex at a time and sweeping over the vertices until a
// sweep gains too little. optimasi_poligon holds the current polygon and F; for a vertex it asks
// arah for the best trial along each permitted direction and takes the lowest answer. arah rates
// its trials through nilai, rusak and F_, which hand the polygon to the slice analysis. Validity
// travels beside the rating in sah_akhir: it is preset before a trial's rating, may be overwritten
// by F_, and must be read before the next rating replaces it.
static_assert(std::numeric_limits<long double>::digits == 64, "the polygon moves need the x87 extended format");

namespace {

// One x87 operation on operands that are already 80-bit values is one r80 rounding of
// its exact result; each long double operation below is one of the roundings written.
using LD = long double;
using dasar::TAK_HINGGA;

}  // namespace

// ---------------------------------------------------------------------------------------
// Surface walk, interior crossing, squared distance
// ---------------------------------------------------------------------------------------

std::optional<Titik> _geser_permukaan(const Polyline& perm, Titik P, long k, double jarak, bool maju) {
    Titik cur = P;
    const long akhir = static_cast<long>(perm.size()) - 1;
    // A start index outside the ground, such as -1, gives no point at once. For the ground (0,0),
    // (10,0), (20,0), P = (8,0), k = 1, jarak = 5 and maju: vertex 1 is 2 away, so 3 remain from
    // (10,0); vertex 2 is 10 away, so the walk ends at (13,0).
    while (0 <= k && k <= akhir) {
        const Titik V = perm[static_cast<std::size_t>(k)];
        const double d = jarak80(cur.x, cur.y, V.x, V.y);
        if (jarak > d) {
            jarak = static_cast<double>(static_cast<LD>(jarak) - static_cast<LD>(d));
            cur = V;
            k = maju ? k + 1 : k - 1;
            continue;
        }
        // Reached with d zero only when no distance remains and the point already sits on V; the
        // division below would be 0 / 0.
        if (d == 0) return cur;
        const LD ld = d, lj = jarak;
        const double x = static_cast<double>(((static_cast<LD>(V.x) - cur.x) * lj) / ld + cur.x);
        const double y = static_cast<double>(((static_cast<LD>(V.y) - cur.y) * lj) / ld + cur.y);
        return Titik{x, y};
    }
    return std::nullopt;
}

bool _potong_dalam(Titik a, Titik b, Titik c, Titik d, double eps) {
    const double rx = b.x - a.x, ry = b.y - a.y;
    const double sx = d.x - c.x, sy = d.y - c.y;
    const double den = rx * sy - ry * sx;
    // Parallel segments count as not crossing, even where they overlap on one line.
    if (den == 0) return false;
    // t and u are the crossing's positions along ab and cd, each from 0 to 1. For a = (0,0), b =
    // (2,0), c = (1,-1), d = (1,1), den is 4 and both are 0.5, so the crossing is (1,0), at
    // distance 1 from all four ends.
    const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / den;
    const double u = ((c.x - a.x) * ry - (c.y - a.y) * rx) / den;
    if (!(0.0 <= t && t <= 1.0 && 0.0 <= u && u <= 1.0)) return false;
    const double x = a.x + t * rx, y = a.y + t * ry;
    for (const Titik& p : {a, b, c, d})
        if (hypot_tepat(x - p.x, y - p.y) <= eps) return false;
    return true;
}

long double kuad(Titik a, Titik b) {
    // The cast comes before the subtraction, so the difference is not first rounded to double.
    const LD dx = static_cast<LD>(b.x) - a.x;
    const LD dy = static_cast<LD>(b.y) - a.y;
    return dx * dx + dy * dy;
}

// ---------------------------------------------------------------------------------------
// The state record's operations
// ---------------------------------------------------------------------------------------

KeadaanPoligon::KeadaanPoligon(const Model& model_, const std::string& metode_, const Larangan& larangan_,
                               int jenis_mp_, std::optional<double> Fd_, bool satuan_us)
    : model(&model_), metode(metode_), larangan(&larangan_), jenis_mp(jenis_mp_), Fd(Fd_) {
    u = satuan_us ? 0.3048 : 1.0;
    // The grid q and the tolerance eps have the same size: 0.003048 with satuan_us, 0.01 without.
    q = u * 0.01;
    eps = u * 0.01;
    m = satuan_us ? 0.0499872 : 0.05;
    perm = model_.permukaan;
    // Must come before front() and back(), which are undefined on an empty ground.
    if (perm.empty()) throw IndexError("The ground surface has no points.");
    xlo = perm.front().x + m;
    xhi = perm.back().x - m;
    sarma_ = metode == "sarma";
}

// Snaps v to a multiple of q: with q = 0.01, 3.1416 becomes 314 steps, or 3.14.
double KeadaanPoligon::bul(double v) const { return bulat_genap(v / q) * q; }

// Values no more than e apart are neither less nor greater: with e = 0.01, 1.0 is not less than
// 1.005. Two equal infinities, or a NaN, make both tests false, while a finite value is less than
// +infinity.
bool KeadaanPoligon::lt(double a, double b, double e) { return std::fabs(a - b) > e && a < b; }
bool KeadaanPoligon::gt(double a, double b, double e) { return std::fabs(a - b) > e && a > b; }

// Compares the line of thrust at the inner vertices with the height of the ground above them. An
// analysis without a line of thrust passes.
bool KeadaanPoligon::garis_dorong_sah(const std::vector<Titik>& pts, const Irisan& irisan) const {
    const std::vector<double>& z = irisan.z;
    if (z.empty()) return true;
    const std::size_t nn = pts.size();
    std::vector<double> tinggi(nn);
    // Kept for the ground they were read from.
    if (tanah_titik.size() != nn || tanah_perm.size() != perm.size() ||
        (!perm.empty() && std::memcmp(tanah_perm.data(), perm.data(), perm.size() * sizeof(Titik)) != 0)) {
        // A different vertex count or ground drops every stored height, since a match on x alone
        // would then return a height of the old ground.
        tanah_titik.assign(nn, TanahTitik{0, 0.0, false});
        tanah_perm = perm;
    }
    for (std::size_t j = 0; j < nn; ++j) {
        TanahTitik& t = tanah_titik[j];
        const std::uint64_t x = std::bit_cast<std::uint64_t>(pts[j].x);
        // Equal bits mean the identical x, so a stored height is exactly what a new lookup would
        // give.
        if (!t.ada || t.x != x) t = {x, y_polyline(perm, pts[j].x), true};
        tinggi[j] = t.y - pts[j].y;
    }
    // A slope that faces right was analysed mirrored: its boundaries run the other way.
    if (pts.front().y > pts.back().y) std::reverse(tinggi.begin(), tinggi.end());
    // The two end vertices are not tested. With eps = 0.01 and 3 of height at a vertex, z may run
    // from -0.01 to about 3.01; 3.02 makes the polygon invalid.
    for (std::size_t i = 1; i + 1 < nn; ++i) {
        if (i >= z.size()) throw IndexError("The line of thrust has fewer values than the polygon has vertices.");
        if (z[i] < -eps || gt(z[i], tinggi[i])) return false;
    }
    return true;
}

// Counts the rating even when it fails. sah_akhir is written only when there is a usable outcome,
// so after a failure it still holds what the caller put there.
double KeadaanPoligon::F_(const std::vector<Titik>& pts) {
    ++n_eval;
    const Poligon P{pts};
    if (!sarma_) {
        // The outcome cleared is read no more: its slice record lends its storage to the next.
        if (TERAKHIR) Irisan::daur_ulang(std::move(TERAKHIR->irisan));
        // Without the reset, a polygon refused before its analysis would be judged by the line of
        // thrust of an earlier one.
        TERAKHIR.reset();
        // No restrictions are passed, because arah tests its trials against them through rusak. Fd
        // is passed only after the switch of measure; until then the rating is the factor of
        // safety.
        const double f = _fs(*model, P, metode, {}, jenis_mp, mode_sisa ? Fd : std::nullopt);
        if (TERAKHIR && std::isfinite(f)) sah_akhir = garis_dorong_sah(pts, TERAKHIR->irisan);
        return f;
    }
    // As in _fs: a failure of one polygon (an overflow too) makes it inadmissible, not the
    // search fail.
    const std::optional<Hasil> h = dasar::coba_menilai([&] { return analisis(*model, P, "sarma", jenis_mp, false); });
    if (!h) return TAK_HINGGA;
    if (!h->konvergen || std::isnan(h->F) || h->F <= 0) return TAK_HINGGA;
    // An outcome that carries no block verdict counts as valid.
    sah_akhir = h->irisan.sah_blok.value_or(true);
    return h->F;
}

// segs names the sides touched by the moved vertex, side j running from vertex j to j + 1. Only
// these are tested, as the other sides have not changed.
bool KeadaanPoligon::rusak(const std::vector<Titik>& pts, const std::vector<int>& segs) const {
    for (const int j : segs) {
        const Titik a = pts[static_cast<std::size_t>(j)], b = pts[static_cast<std::size_t>(j) + 1];
        // The tolerance excuses a crossing near an end, as where an end vertex rests on the
        // ground. The Sarma search leaves out this ground test.
        if (!sarma_)
            for (std::size_t k = 0; k + 1 < perm.size(); ++k)
                if (_potong_dalam(a, b, perm[k], perm[k + 1], eps)) return true;
        // The negative tolerance excuses nothing: merely touching a restriction with an end
        // refuses the polygon.
        if (larangan != nullptr)
            for (const Segmen& s : *larangan)
                if (_potong_dalam(a, b, {s[0], s[1]}, {s[2], s[3]}, -1.0)) return true;
    }
    return false;
}

std::pair<double, bool> KeadaanPoligon::nilai(const std::vector<Titik>& pts, const std::vector<int>& segs, double F0) {
    if (rusak(pts, segs)) {
        // A refused trial keeps the current validity and gets a rating one above F0, say 2.3 for
        // 1.3, so it can never win a comparison.
        sah_akhir = sah_kini;
        return {F0 + 1.0, false};
    }
    sah_akhir = sah_kini;
    const double f = F_(pts);
    // Ratings above 999 are treated as failures. This also refuses the 10000 that _nilai_sisa
    // gives when there is practically no surplus force.
    if (std::isfinite(f) && !gt(f, 999.0, 1e-12)) return {f, true};
    return {F0 + 1.0, false};
}

double KeadaanPoligon::cek_mode_sisa(double F, const std::vector<Titik>& pts) {
    // The switch happens once and is not taken back. The two measures cannot be compared, so the
    // same polygon is rated again: with Fd = 1.5, an F of 1.4 is replaced by the new rating, which
    // is 1.5 for a surplus of 20 and no added penalty.
    if (Fd && !mode_sisa && F < *Fd) {
        mode_sisa = true;
        return F_(pts);
    }
    return F;
}

std::optional<KeadaanPoligon::HasilArah> KeadaanPoligon::arah(const std::vector<Titik>& pts, int i, double F0,
                                                              double dx, double dy, std::optional<long> seg) {
    // dx and dy are one step s. The trials are made at 2s, then s, then at the minimum of the
    // parabola through the ratings; an inadmissible first trial ends the direction without the
    // others.
    const std::size_t ii = static_cast<std::size_t>(i);
    const bool ujung = i == 0 || i == n - 1;
    const Titik P = pts[ii];
    std::vector<int> segs;
    if (i == 0)
        segs = {0};
    else if (i == n - 1)
        segs = {n - 2};
    else
        segs = {i - 1, i};
    const long k = seg.value_or(-1);

    // Candidate A at twice the step.
    Titik A;
    // For an end vertex the size of dx is a distance along the ground and its sign the direction;
    // dy is not used. The result must stay inside the model's margin and short of the neighbouring
    // vertex, so the vertices keep their order.
    if (ujung) {
        const double lo = i == 0 ? xlo : pts[ii - 1].x;
        const double hi = i == 0 ? pts[1].x : xhi;
        const auto a = _geser_permukaan(perm, P, k, std::fabs(2 * dx), dx >= 0);
        if (!a) return std::nullopt;
        if (!(gt(a->x, lo) && lt(a->x, hi))) return std::nullopt;
        A = *a;
    } else {
        A = {static_cast<double>(static_cast<LD>(2 * dx) + P.x), static_cast<double>(static_cast<LD>(2 * dy) + P.y)};
        const double m_ = sarma_ ? 0.0 : m;
        const double e_ = sarma_ ? 0.0 : eps;
        // With m = 0.05 and eps = 0.01 an inner vertex must stay more than 0.06 from its
        // neighbours in x. Sarma needs only strict order.
        if (!gt(A.x, pts[ii - 1].x + m_, e_)) return std::nullopt;
        if (!lt(A.x, pts[ii + 1].x - m_, e_)) return std::nullopt;
        if (!lt(A.y, y_polyline(perm, A.x), e_)) return std::nullopt;
        A = {bul(A.x), bul(A.y)};
    }
    std::vector<Titik> qa = pts;
    qa[ii] = A;
    const auto [F2, ok2] = nilai(qa, segs, F0);
    // Read now, because rating candidate B overwrites sah_akhir.
    const bool sahA = sah_akhir;
    // While tak_sah holds, an invalid outcome is tolerated so that the search can leave an invalid
    // start. The first valid trial here that lowers F0 ends this, and later an invalid trial at 2s
    // drops its direction.
    if (!sahA && !tak_sah) return std::nullopt;
    if (sahA && tak_sah && lt(F2, F0, 1e-12)) tak_sah = false;

    // Candidate B at the step.
    Titik B;
    if (ujung) {
        B = _geser_permukaan(perm, P, k, std::fabs(dx), dx >= 0).value_or(P);
    } else {
        B = {bul(static_cast<double>(static_cast<LD>(P.x) + dx)), bul(static_cast<double>(static_cast<LD>(P.y) + dy))};
    }
    std::vector<Titik> qb = pts;
    qb[ii] = B;
    const auto [F1, ok1] = nilai(qb, segs, F0);
    const bool sahB = sah_akhir;

    // The vertex of the parabola through the values at 0, s and 2s. With F0 infinite (a
    // surplus force that could not be computed) the parabola has no meaning: skipped.
    const LD den = (static_cast<LD>(F0) - 2 * static_cast<LD>(F1)) + F2;
    // A refused trial carries the substitute F0 + 1, which says nothing about the curve. A den
    // near zero means the three values lie on a line, which has no vertex.
    if (ok1 && ok2 && std::isfinite(F0) && std::fabs(static_cast<double>(den)) > 1e-12) {
        std::optional<Titik> C;
        const LD dF = static_cast<LD>(F0) - F1;
        if (ujung) {
            // t is the vertex in steps from P. For F0 = 1.50, F1 = 1.30, F2 = 1.40: den = 0.30, dF
            // = 0.20, so t = 0.667 + 0.5 = 1.167. Outside 0 to 2 it would lie beyond the trials.
            const double t = static_cast<double>(dF / den + 0.5L);
            if (0.0 < t && t < 2.0) {
                const double dt = static_cast<double>(static_cast<LD>(dx) * t);
                C = _geser_permukaan(perm, P, k, std::fabs(dt), dt >= 0).value_or(P);
            }
        } else {
            // The same vertex written in coordinates, P plus t steps; the axis with a zero step
            // stays at P.
            const double cx = static_cast<double>((dF * dx) / den + (static_cast<LD>(dx) / 2 + P.x));
            const double cy = static_cast<double>((dF * dy) / den + (static_cast<LD>(dy) / 2 + P.y));
            const double e_ = sarma_ ? 0.0 : eps;
            // C must lie on A's side of P and nearer to P than A, by the tolerance, on at least
            // one axis.
            const bool okx = lt(std::fabs(cx - P.x), std::fabs(A.x - P.x), e_) && gt((A.x - P.x) * (cx - P.x), 0.0, e_);
            const bool oky = lt(std::fabs(cy - P.y), std::fabs(A.y - P.y), e_) && gt((A.y - P.y) * (cy - P.y), 0.0, e_);
            if (okx || oky) C = Titik{bul(cx), bul(cy)};
        }
        if (C) {
            std::vector<Titik> qc = pts;
            qc[ii] = *C;
            if (!rusak(qc, segs)) {
                sah_akhir = sah_kini;
                double F3 = F_(qc);
                if (!std::isfinite(F3) || gt(F3, 999.0, 1e-12)) F3 = F0 + 1.0;
                // C is taken only when it beats the start and both trials; otherwise the choice
                // below decides.
                if (lt(F3, F0, 1e-12) && lt(F3, F1, 1e-12) && lt(F3, F2, 1e-12))
                    return HasilArah{F3, std::move(qc), sah_akhir};
            }
        }
    }

    // The better of s and 2s.
    std::optional<HasilArah> best;
    double Fb = F0;
    if (lt(F1, Fb, 1e-12)) {
        best = HasilArah{F1, std::move(qb), sahB};
        Fb = F1;
    }
    // A must beat B, not just F0, so on a tie the shorter step is kept.
    if (lt(F2, Fb, 1e-12)) return HasilArah{F2, std::move(qa), sahA};
    return best;
}

// ---------------------------------------------------------------------------------------
// The optimisation
// ---------------------------------------------------------------------------------------

namespace {

// The first ground segment within 0.02 m of P's line and 1e-6 of its box, or -1.
long segmen_tanah(const Polyline& perm, Titik P) {
    for (std::size_t k = 0; k + 1 < perm.size(); ++k) {
        const double x0 = perm[k].x, y0 = perm[k].y, x1 = perm[k + 1].x, y1 = perm[k + 1].y;
        const double L = hypot_tepat(x1 - x0, y1 - y0);
        const bool dalam_y = std::min(y0, y1) - 1e-6 <= P.y && P.y <= std::max(y0, y1) + 1e-6;
        const bool dalam_x = std::min(x0, x1) - 1e-6 <= P.x && P.x <= std::max(x0, x1) + 1e-6;
        // The cross product over L is the distance to the segment's line. For (0,0) to (10,5) and
        // P = (4,2.01) it is 0.1 / 11.18, about 0.009, and accepted. A point on a shared vertex
        // can match two segments; the first is returned.
        if (dalam_y && dalam_x && L > 1e-12 && std::fabs((x0 - P.x) * (y1 - y0) - (y0 - P.y) * (x1 - x0)) / L < 0.02)
            return static_cast<long>(k);
    }
    return -1;
}

}  // namespace

AkhirSapuan _akhir_sapuan(bool sarma_, double F_awal, double F) {
    // A gain of 0.00005 undoes a Sarma sweep, as does any rise; the other methods stop there but
    // keep the moves.
    if (sarma_ && F_awal - F < 1e-4) return AkhirSapuan::batalkan;
    if (std::fabs(F_awal - F) <= 1e-4) return AkhirSapuan::berhenti;
    // In the surplus-force mode F can be infinite, and a sweep from +inf to +inf meets
    // neither test above (the difference is not a number): it would sweep for ever.
    // F changes only by a move, so a sweep without one always ends in one of these tests.
    if (std::isnan(F_awal - F)) return AkhirSapuan::berhenti;
    return AkhirSapuan::lanjut;
}

HasilPoligon optimasi_poligon(const Model& model, const Poligon& awal, const std::string& metode, double tol,
                              std::int64_t maks_eval, const Larangan& larangan, const std::set<int>& tetap,
                              int jenis_mp, std::optional<double> Fd, const std::map<int, char>& hanya, const Cek& cek,
                              bool satuan_us) {
    const KonteksAnalisis konteks(model);
    KeadaanPoligon st(model, metode, larangan, jenis_mp, Fd, satuan_us);
    std::vector<Titik> pts = awal.titik;
    st.n = static_cast<int>(pts.size());
    const int n = st.n;
    st.sah_kini = true;
    st.mode_sisa = false;

    // A start that cannot be rated is returned unchanged with an empty history.
    double F = st.F_(pts);
    if (!std::isfinite(F)) return HasilPoligon{Poligon{pts}, F, st.n_eval};
    st.sah_kini = st.sah_akhir;
    F = st.cek_mode_sisa(F, pts);
    // Set from the start polygon alone; it decides whether arah tolerates invalid trials.
    st.tak_sah = !st.sah_kini;
    std::vector<std::pair<double, std::vector<Titik>>> riwayat{{F, pts}};

    for (;;) {
        const double F_awal = F;
        const std::vector<Titik> pts_awal = pts;
        for (int i = 0; i < n; ++i) {
            // Asked between vertices, when pts and F belong together, so a stopped search returns
            // a consistent result.
            if (cek && cek(st.n_eval)) return HasilPoligon{Poligon{pts}, F, st.n_eval, true, std::move(riwayat)};
            if (n < 2) continue;
            const std::size_t ii = static_cast<std::size_t>(i);
            LD k2;
            if (i == 0)
                k2 = kuad(pts[0], pts[1]);
            else if (i == n - 1)
                k2 = kuad(pts[ii - 1], pts[ii]);
            else
                k2 = static_cast<double>(std::min(kuad(pts[ii - 1], pts[ii]), kuad(pts[ii], pts[ii + 1])));
            // The step is a tenth of the shorter adjoining side: sides of 5 and 8 give k2 = 25 and
            // s = 0.5, hence trials at 0.5 and 1.0. It is taken anew at each visit and follows the
            // polygon's shape.
            const double s = static_cast<double>(std::sqrt(k2) * static_cast<LD>(0.1));

            std::vector<std::optional<KeadaanPoligon::HasilArah>> calon;
            const bool ditahan = tetap.count(i) > 0;
            if (i == 0 || i == n - 1) {
                if (ditahan) continue;
                const long seg = segmen_tanah(st.perm, pts[ii]);
                // A walk to the left heads first for the left end of the vertex's ground segment,
                // seg; one to the right for its right end, seg + 1.
                calon.push_back(st.arah(pts, i, F, -s, 0.0, seg));
                calon.push_back(st.arah(pts, i, F, s, 0.0, seg + 1));
            } else {
                const auto h = hanya.find(i);
                // A vertex in tetap moves in neither direction; one marked 'y' in hanya loses the
                // x moves, and one marked 'x' the y moves.
                const bool bebas_x = !ditahan && !(h != hanya.end() && h->second == 'y');
                const bool bebas_y = !ditahan && !(h != hanya.end() && h->second == 'x');
                auto pasangan_x = [&] {
                    if (!bebas_x) return;
                    calon.push_back(st.arah(pts, i, F, -s, 0.0));
                    calon.push_back(st.arah(pts, i, F, s, 0.0));
                };
                auto pasangan_y = [&] {
                    if (!bebas_y) return;
                    calon.push_back(st.arah(pts, i, F, 0.0, -s));
                    calon.push_back(st.arah(pts, i, F, 0.0, s));
                };
                // The order matters: ties go to the earliest candidate, and one arah call can
                // clear tak_sah for the next.
                if (st.sarma_) {
                    pasangan_y();
                    pasangan_x();
                } else {
                    pasangan_x();
                    pasangan_y();
                }
            }
            const KeadaanPoligon::HasilArah* pilih = nullptr;
            double Fp = F;
            for (const auto& c : calon) {
                if (!c) continue;
                // The first candidate needs no comparison, since arah returns only polygons that
                // lower F.
                if (pilih == nullptr || KeadaanPoligon::lt(c->F, Fp, 1e-12)) {
                    pilih = &*c;
                    Fp = c->F;
                }
            }
            if (pilih == nullptr) continue;
            F = pilih->F;
            pts = pilih->q;
            st.sah_kini = pilih->sah;
            // After the switch of measure F may be higher than before the move, and later
            // comparisons use the new measure.
            F = st.cek_mode_sisa(F, pts);
            riwayat.emplace_back(F, pts);
        }
        const AkhirSapuan akhir = _akhir_sapuan(st.sarma_, F_awal, F);
        if (akhir == AkhirSapuan::batalkan) {
            // Only the polygon and its rating go back; the undone moves remain in riwayat.
            F = F_awal;
            pts = pts_awal;
        }
        if (akhir != AkhirSapuan::lanjut) break;
    }
    return HasilPoligon{Poligon{pts}, F, st.n_eval, false, std::move(riwayat)};
}

}  // namespace kavreno::engine
