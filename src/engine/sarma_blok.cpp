// The Sarma block object: construction of the frame, the side and block fillers, side
// changes, the line of action of the base normal force and the validity test.
#include "sarma.hpp"

#include "dasar/errors.hpp"
#include "irisan.hpp"
#include "irisan_kuat.hpp"
#include "sarma_dalam.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace kavreno::engine {

using namespace sarma_dalam;

namespace {

const char* const SISI_TANPA_PUNCAK =
    "The Sarma blocks cannot be formed: the side from an inner vertex of the slip surface does not meet the "
    "ground surface.";

constexpr double LENGAN_E = 0.4166666666666667;  // the double nearest 5/12

// Block and side numbers stay int so that tests such as i - 1 and n - 1 work in signed arithmetic;
// a negative number passed here would become a huge index.
std::size_t z_(int i) { return static_cast<std::size_t>(i); }

// True when the water is of a kind drawn as a line and that line has at least one point.
// _lengan_sisi relies on this before it reads model->air->titik.
bool air_tabel(const Model& m) {
    if (!m.air) return false;
    const std::string& j = m.air->jenis;
    return (j == "gwt" || j == "surut" || j == "isap") && !m.air->titik.empty();
}

// The moment about (x0, y0) of the force (Fx, Fy) at (x, y), clockwise positive.
double momen(double x, double y, double Fx, double Fy, double x0, double y0) {
    // A downward force to the right of the point and a rightward force above it both count as
    // positive: Fy = -10 at 2 to the right gives 20, Fx = 5 at 3 above gives 15, together 35.
    const double a = (-Fy) * (x - x0);
    const double b = Fx * (y - y0);
    return a + b;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------

Blok::Blok(const Model& model_, const Poligon& bidang, const Irisan& s_, double k_var_)
    : model(&model_), s(&s_), k_var(k_var_), n(0), ytop(0.0), xlo(0.0), xhi(0.0) {
    using namespace slot;
    // The geometry: vertices, the far end of every side line and the surface's x range.
    const std::vector<Titik>& titik = bidang.titik;
    // P[1] and P[n] are read below and faktor_beban takes the front of the point list, so an empty
    // surface has to stop here.
    if (titik.empty()) throw IndexError("The slip surface has no points.");
    n = static_cast<int>(titik.size());
    // Entry 0 is a filler, which makes side i start at P[i] and block i span P[i] to P[i + 1], the
    // same numbering as in the frame's lists.
    P.reserve(z_(n) + 1);
    P.push_back({});
    for (const Titik& t : titik) P.push_back(t);
    pts_ = titik;
    if (model_.permukaan.empty()) throw IndexError("The ground surface has no points.");
    ytop = model_.permukaan.front().y;
    for (const Titik& t : model_.permukaan) ytop = std::max(ytop, t.y);
    // A side is cut as a segment ending at ytop, so the end must lie above the highest ground
    // point for the segment to pass through the ground line.
    ytop = ytop + 10.0;
    xlo = P[1].x;
    xhi = P[z_(n)].x;

    periksa_irisan(s_);
    // Block i reads slice i - 1, so n vertices need exactly n - 1 slices: 5 vertices go with 4.
    if (s_.n != n - 1) throw IndexError("The slice record does not belong to this slip surface.");
    // An absent or empty list is accepted and counts as zero in _gaya_blok; one that is present is
    // indexed there without a further check.
    if (s_.komp && !s_.komp->empty() && s_.komp->size() < z_(n - 1))
        throw IndexError("The slice record's components do not cover every slice.");
    // Slice k takes the difference of boundaries k and k + 1, hence n entries for n - 1 slices.
    if (s_.E_sisi && !s_.E_sisi->empty() && s_.E_sisi->size() < z_(n))
        throw IndexError("The slice record's side water does not cover every boundary.");

    // A distribution with both coefficients zero has nothing to distribute, so it is treated as
    // absent and the frame gets flag 0.
    const bool sebaran = model_.gempa_sebaran.has_value() && (model_.Kh != 0.0 || model_.Kv != 0.0);
    if (sebaran) {
        // Lowest and highest elevation among the two surface ends and the ground vertices strictly
        // between them. _berat_blok measures a block's height from the lower one and passes the
        // difference as the total height.
        double yB = P[1].y, yT = P[z_(n)].y;
        for (const Titik& g : model_.permukaan)
            if (P[1].x < g.x && g.x < P[z_(n)].x) {
                const double y = y_polyline(model_.permukaan, g.x);
                yB = std::min(yB, y);
                yT = std::max(yT, y);
            }
        _yB = yB;
        _yT = yT;
    }
    fr = BingkaiSarma(n, sebaran ? 2 : 0);
    geom_ = GeomModel::untuk(model_);

    // The bases.
    for (int i = 1; i <= n - 1; ++i) {
        const std::size_t k = z_(i - 1);
        const Titik& a = P[z_(i)];
        const Titik& b = P[z_(i + 1)];
        // The key holds exact bit patterns, without a tolerance. The crack flag belongs to it
        // because the same base has another strength inside the crack zone.
        const GeomModel::KunciAlas kunci{std::bit_cast<std::uint64_t>(a.x),        std::bit_cast<std::uint64_t>(a.y),
                                         std::bit_cast<std::uint64_t>(b.x),        std::bit_cast<std::uint64_t>(b.y),
                                         std::bit_cast<std::uint64_t>(s_.alpha[k]), _retak(i) ? 1u : 0u};
        const GeomModel::AlasSimpan* simpan = geom_->alas_simpan(kunci);
        if (!simpan) {
            const auto [c, phi] = _alas(model_, a, b, s_.alpha[k], _retak(i));
            // The water force is kept as an optional, so a base without one falls back on the
            // slice record at hand; that record's value does not enter the store, which other
            // block objects share.
            geom_->alas_simpan(kunci, {c, phi, _u_segmen(model_, a, b)});
            simpan = geom_->alas_simpan(kunci);
        }
        fr[C_B][z_(i)] = simpan->c;
        fr[PHI_B][z_(i)] = simpan->phi;
        const std::optional<double> ua = simpan->u;
        fr[B][z_(i)] = s_.b[k];
        fr[ALPHA][z_(i)] = s_.alpha[k];
        fr[U][z_(i)] = ua ? *ua : s_.U[k];
        // The uniform coefficient. With flag 2, _berat_blok replaces it by the value at the
        // block's height.
        fr[KV][z_(i)] = model_.Kv;
    }

    pusat.assign(z_(n) + 1, std::nullopt);
    _air_blok.assign(z_(n) + 1, {});
    _beban_h.assign(z_(n), 0.0);

    // Horizontal surcharges that slice construction placed; on an inner vertex they go to
    // the block on the toe side.
    if (s_.gaya)
        for (const GayaIrisan& g : *s_.gaya) {
            // Passive forces and other kinds are not part of the surcharge that _gaya_blok takes
            // out again.
            if (g.jenis != "beban" || g.pasif) continue;
            for (int k = 0; k <= n - 2; ++k)
                if (P[z_(k + 1)].x <= g.x && g.x <= P[z_(k + 2)].x) {
                    // _gaya_blok subtracts this sum from the slice's Fxt before it adds the
                    // horizontal load found for the inclined block, so that the load does not
                    // count twice.
                    _beban_h[z_(k)] += g.Fx;
                    break;
                }
        }

    // The side tops, every inner side vertical.
    T.assign(z_(n) + 1, std::nullopt);
    // The end sides have no length: top and foot coincide. They still need a top, since the end
    // blocks read it and coba_sisi compares neighbouring tops with it.
    T[1] = P[1];
    T[z_(n)] = P[z_(n)];
    for (int i = 2; i <= n - 1; ++i) {
        // The inclination 0.0 agrees with the zeros that DELTA holds in a fresh frame.
        T[z_(i)] = _titik_atas(model_, P[z_(i)], 0.0, ytop, geom_.get());
        // Both neighbouring blocks are bounded by this top: without it they have no shape.
        if (!T[z_(i)]) throw UserError(SISI_TANPA_PUNCAK);
    }

    for (int i = 1; i <= n; ++i) _isi_sisi(i);
    // The blocks come last: each reads both its side tops, and PHI_B, ALPHA and U of its base.
    for (int i = 1; i <= n - 1; ++i) _isi_blok(i);
}

// ---------------------------------------------------------------------------------------
// Sides, ponding and the rigid-body warning
// ---------------------------------------------------------------------------------------

bool Blok::_retak(int i) const {
    // The half is taken in floating point. With n = 6 there are 5 blocks and the limit is 2.5, so
    // blocks 4 and 5 qualify; integer division would let block 3 in. With n = 5 blocks 3 and 4
    // qualify.
    return model->retak > 0 && static_cast<double>(n - 1) / 2.0 <= static_cast<double>(i - 1);
}

void Blok::_isi_sisi(int i) {
    using namespace slot;
    const std::size_t j = z_(i);
    // End sides carry no strength and no water, so their entries are zeros instead of a mean over
    // a length of zero.
    if (i == 1 || i == n || !T[j]) {
        fr[D][j] = 0.0;
        fr[C_S][j] = 0.0;
        fr[PHI_S][j] = 0.0;
        fr[PW][j] = 0.0;
        return;
    }
    const Titik& p = P[j];
    const Titik& t = *T[j];
    // A side takes the crack flag of the block on its toe side: with n = 5, side 4 follows block 3
    // and is in the zone, side 3 follows block 2 and is not.
    const bool retak = _retak(i - 1);
    // The surface's x range is part of the key because _sisi receives it: the same side under
    // another surface may give another result.
    const GeomModel::KunciSisi kunci{std::bit_cast<std::uint64_t>(p.x), std::bit_cast<std::uint64_t>(p.y),
                                     std::bit_cast<std::uint64_t>(t.x), std::bit_cast<std::uint64_t>(t.y),
                                     std::bit_cast<std::uint64_t>(xlo), std::bit_cast<std::uint64_t>(xhi),
                                     retak ? 1u : 0u};
    SisiSarma h;
    if (const SisiSarma* ada = geom_->sisi_simpan(kunci)) {
        h = *ada;
    } else {
        h = _sisi(*model, p, t, xlo, xhi, retak);
        geom_->sisi_simpan(kunci, h);
    }
    fr[D][j] = h.d;
    fr[C_S][j] = h.c;
    fr[PHI_S][j] = h.phi;
    fr[PW][j] = h.pw;
}

std::vector<Genangan> Blok::_genangan(int i) const {
    if (!air_tabel(*model)) return {};
    const Titik& T0 = *T[z_(i)];
    const Titik& T1 = *T[z_(i + 1)];
    // Reads U, so the base must already be in the frame. The negated comparison sends a NaN the
    // same way as zero.
    if (!(fr[slot::U][z_(i)] > 0.0)) {
        // No water under the block: ponding only over a sag of the ground or over a
        // total-stress soil.
        const Tanah* tn = model->tanah_di((T0.x + T1.x) / 2, (T0.y + T1.y) / 2);
        // Where no soil is found at the midpoint of the tops, ponding is still looked for.
        if (tn && !tn->total) return {};
    }
    const Titik& PL = i == 1 ? P[z_(i)] : T0;
    const Titik& PR = i + 1 == n ? P[z_(i + 1)] : T1;
    return genangan_ruas(*model, T0.x, T1.x, PL, PR);
}

bool Blok::sisi_kaku() const {
    // The end sides have no length and are passed over. A sample point that lies in no soil does
    // not count as rigid, and the first rigid one settles the answer.
    for (int i = 2; i <= n - 1; ++i) {
        if (!T[z_(i)]) continue;
        const Titik& p = P[z_(i)];
        const Titik& t = *T[z_(i)];
        for (int j = 1; j <= 30; ++j) {
            const double x = p.x + ((static_cast<double>(j) - 0.5) * (t.x - p.x)) / 30.0;
            const double y = p.y + (static_cast<double>(j) * (t.y - p.y)) / 30.0;
            const Tanah* tn = model->tanah_di(x, y);
            if (tn && tn->kaku) return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Block loads
// ---------------------------------------------------------------------------------------

double faktor_beban(const Model& m, const std::vector<Titik>& pts, double tol, const BebanEfektif& b) {
    // Stays false, which selects the favourable factor, when no segment lies under the load's
    // centroid.
    bool tak = false;
    const double x1 = b.x1, x2 = b.x2, q1 = b.q1, q2 = b.q2;
    double xr;
    // A load this narrow is a point load; the interpolation below would divide by its width.
    if (x2 - x1 < 1e-12) {
        xr = x1;
    } else {
        double a = x1, bb = x2;
        // A load without a level of its own counts with the part above the slip surface, so its
        // ends are cut to the surface's range. One with a level keeps its full width.
        if (!b.z) {
            a = std::max(x1, pts.front().x);
            bb = std::min(x2, pts.back().x);
        }
        const double qa = q1 + ((q2 - q1) * (a - x1)) / (x2 - x1);
        const double qb = q1 + ((q2 - q1) * (bb - x1)) / (x2 - x1);
        // The centroid of a trapezoid divides by the sum of its end intensities, so a sum near
        // zero takes the middle. Otherwise, with 10 and 20 at the ends of a width of 6, it lies 6
        // * (5 + 10 / 3) / 15 = 3.33 from the left end.
        if (std::fabs(qa + qb) <= 1e-12)
            xr = a + (bb - a) * 0.5;
        else
            xr = a + ((bb - a) * (0.5 * qa + (qb - qa) / 3.0)) / ((qa + qb) * 0.5);
    }
    for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
        const double xa = pts[k].x, ya = pts[k].y, xb = pts[k + 1].x, yb = pts[k + 1].y;
        // A centroid within tol of a shared vertex belongs to the segment on its right: with tol
        // 0.01 and the vertex at 10, a centroid at 9.995 fails the left segment's end test and
        // passes the right one's start test.
        if (!((xr - xa > -tol || std::fabs(xr - xa) <= tol) && xb - xr > tol)) continue;
        const double mendatar = b.hd ? (b.hd->first + b.hd->second) / 2 : b.qh;
        const double tegak = x2 - x1 >= 1e-12 ? (q1 + q2) / 2 : q1;
        // Tilts the comparison by the direction of the load: equal horizontal and vertical parts
        // turn it by -45 degrees. A load with lebar set is taken as vertical.
        const double th = ((mendatar != 0 || tegak != 0) && !b.lebar) ? -std::atan2(mendatar, tegak) : 0.0;
        const double al = std::atan2(yb - ya, xb - xa) + th;
        double jml = 0.0;
        for (int j = 0; j < 10; ++j) {
            const double f = (static_cast<double>(j) + 0.5) / 10;
            const Tanah* tn = m.tanah_di(xa + f * (xb - xa), ya + f * (yb - ya));
            // One sample without soil drops the friction of the whole segment to zero, not just
            // its own share; the sign of e then follows from the inclination alone.
            if (!tn) {
                jml = 0.0;
                break;
            }
            jml = jml + tn->phi;
        }
        // Compares the friction a load mobilises on the segment with its driving part. With phi 30
        // degrees, al = 20 gives 0.94 * 0.577 - 0.342 = 0.20, favourable; al = 40 gives -0.20,
        // unfavourable.
        const double e = cos_(al) * tan_((jml / 10) * KE_RADIAN) - sin_(al);
        tak = e < -1e-12;
        break;
    }
    return tak ? b.kk.tak : b.kk.untung;
}

void Blok::_isi_blok(int i) {
    using namespace slot;
    const std::size_t bi = z_(i);

    // The block depends on nothing that changes but its two side tops.
    if (isi_blok_.size() < z_(n)) isi_blok_.resize(z_(n));
    // k_var is part of the key since it scales the slice's Q and Qx in _gaya_blok. Both tops are
    // dereferenced here and must exist.
    const KunciBlok kunci{std::bit_cast<std::uint64_t>(T[bi]->x), std::bit_cast<std::uint64_t>(T[bi]->y),
                          std::bit_cast<std::uint64_t>(T[bi + 1]->x), std::bit_cast<std::uint64_t>(T[bi + 1]->y),
                          std::bit_cast<std::uint64_t>(k_var)};
    if (_isi_blok_ingat(bi, kunci)) return;

    // 1-6. Weight, centre of weight and seismic coefficients of the block under the ground.
    const Titik P0 = P[bi], P1 = P[bi + 1];
    // Local copies: at the surface's two ends the corner is moved to the ground elevation for the
    // weight and the loads, while T keeps the surface vertex.
    Titik T0 = *T[bi], T1 = *T[bi + 1];
    if (i == 1) T0 = {T0.x, y_tanah(*model, KonteksAnalisis::untuk(*model), T0.x)};
    if (i + 1 == n) T1 = {T1.x, y_tanah(*model, KonteksAnalisis::untuk(*model), T1.x)};
    // Besides the weight this sets the centre of weight, which the kept record below copies, and
    // with flag 2 also FAKTOR and KV.
    const double Wt = _berat_blok(bi, T0, T1);

    // 7. Partial factor of the soil weight.
    const double a = fr[ALPHA][bi];
    // Negative where the base is steeper than its friction angle, so that weight drives more than
    // it resists: phi 30 and a base at 40 degrees give -0.20 and the first factor. Zero also takes
    // the first.
    const double e = tan_(fr[PHI_B][bi]) * cos_(a) - sin_(a);
    const double fG = e <= 0 ? model->gG.first : model->gG.second;

    // 8. Surface loads over the block, each with the one factor of its load.
    const BebanBlok q = _beban_blok(T0, T1, (P0.y + P1.y) / 2);

    // 9. Weight.
    fr[W][bi] = Wt * fG + q.Q;

    // 10-15. The fixed forces, the ponded water and the reinforcement.
    _gaya_blok(i, q.Qh, q.Qatas);
    // Comes last because it copies the finished frame entries; stored earlier, it would hand back
    // the previous side position's values.
    isi_blok_[bi].emplace(kunci, IsiBlok{fr[W][bi], fr[H0][bi], fr[V0][bi], fr[H_F][bi], fr[V_F][bi], fr[H_GEO][bi],
                                         fr[V_GEO][bi], fr[FAKTOR][bi], fr[KV][bi], *pusat[bi], _air_blok[bi]});
}

bool Blok::_isi_blok_ingat(std::size_t bi, const KunciBlok& kunci) {
    using namespace slot;
    const auto it = isi_blok_[bi].find(kunci);
    if (it == isi_blok_[bi].end()) return false;
    const IsiBlok& h = it->second;
    fr[W][bi] = h.W;
    fr[H0][bi] = h.H0;
    fr[V0][bi] = h.V0;
    fr[H_F][bi] = h.H_F;
    fr[V_F][bi] = h.V_F;
    fr[H_GEO][bi] = h.H_GEO;
    fr[V_GEO][bi] = h.V_GEO;
    // With uniform coefficients no block filler changes these two entries, so there is nothing to
    // restore.
    if (fr.sebaran() == 2) {
        fr[FAKTOR][bi] = h.FAKTOR;
        fr[KV][bi] = h.KV;
    }
    pusat[bi] = h.pusat;
    _air_blok[bi] = h.air;
    return true;
}

double Blok::_berat_blok(std::size_t bi, Titik T0, Titik T1) {
    using namespace slot;
    const Model& m = *model;
    const Titik P0 = P[bi], P1 = P[bi + 1];
    // The polygon and its columns come from these four corners and the model alone.
    const GeomModel::KunciBerat kunci{
        std::bit_cast<std::uint64_t>(P0.x), std::bit_cast<std::uint64_t>(P0.y), std::bit_cast<std::uint64_t>(P1.x),
        std::bit_cast<std::uint64_t>(P1.y), std::bit_cast<std::uint64_t>(T0.x), std::bit_cast<std::uint64_t>(T0.y),
        std::bit_cast<std::uint64_t>(T1.x), std::bit_cast<std::uint64_t>(T1.y)};
    BeratBlok berat;
    if (const BeratBlok* b = geom_->berat_simpan(kunci)) {
        berat = *b;
    } else {
        berat = _berat_poligon(P0, P1, T0, T1);
        geom_->berat_simpan(kunci, berat);
    }
    const double Wt = berat.W;
    // A block without weight has no centre to divide out; the middle of its base stands in, so
    // that pusat is set for later readers.
    if (Wt > 0)
        pusat[bi] = Titik{berat.gx / Wt, berat.gy / Wt};
    else
        pusat[bi] = Titik{(P0.x + P1.x) / 2, (P0.y + P1.y) / 2};

    // 6. Seismic coefficients at the height of the block's four corners' centroid.
    if (fr.sebaran() == 2) {
        // The height comes from the four corners alone, without the ground vertices between them,
        // so it can differ from the height of the centre of weight.
        const geos::Geom empat = geos::poligon_berlubang(Ring{P0, P1, T1, T0}, {});
        const double yc = geos::titik_berat(empat.get()).y;
        const auto [fh, fv] = _faktor_sebaran(*m.gempa_sebaran, yc - *_yB, *_yT - *_yB);
        // The horizontal coefficient is already inside FAKTOR here, so the K that multiplies it
        // scales the given distribution; with flag 0 FAKTOR is 1 and K is the coefficient itself.
        fr[FAKTOR][bi] = m.Kh * fh;
        fr[KV][bi] = m.Kv * fv;
    }
    return Wt;
}

BeratBlok Blok::_berat_poligon(Titik P0, Titik P1, Titik T0, Titik T1) const {
    const Model& m = *model;
    // 1-3. The corners and the block polygon under the ground between the side tops.
    Ring cincin{P0, P1, T1};
    // The ring runs along the base, up to the right top and back over the ground from right to
    // left, hence the backward loop. The strict comparisons keep a ground vertex at a top's x from
    // entering twice.
    for (std::size_t j = m.permukaan.size(); j-- > 0;) {
        const Titik& g = m.permukaan[j];
        if (T0.x < g.x && g.x < T1.x) cincin.push_back(g);
    }
    cincin.push_back(T0);
    // A ring can touch or cross itself where sides or ground meet the base; the zero-width buffer
    // rebuilds it as valid geometry for the intersections with the columns.
    const geos::Geom poli = geos::buffer0(geos::poligon_berlubang(cincin, {}).get());

    // 4-5. Weight and first moments.
    const double xmin = std::min(std::min(std::min(P0.x, P1.x), T0.x), T1.x);
    const double xmax = std::max(std::max(std::max(P0.x, P1.x), T0.x), T1.x);
    return _berat(m, poli.get(), std::make_pair(xmin, xmax), geom_.get());
}

Blok::BebanBlok Blok::_beban_blok(Titik T0, Titik T1, double ym) {
    const Model& m = *model;
    // Loads and factors depend on the model and the slip surface, not on the sides, so they are
    // worked out once per block object. The two lists run in parallel.
    if (!beban_ef_) {
        beban_ef_ = _beban_efektif(m, pts_);
        faktor_ef_.clear();
        for (const BebanEfektif& b : *beban_ef_) faktor_ef_.push_back(faktor_beban(m, pts_, m.tol_geo, b));
    }
    double Q = 0.0, Qh = 0.0, Qatas = 0.0;
    for (std::size_t j = 0; j < beban_ef_->size(); ++j) {
        const BebanEfektif& b = (*beban_ef_)[j];
        const double fb = faktor_ef_[j];
        auto faktor = [fb](const KkBeban&, double) { return fb; };
        // A load at a level acts on blocks whose mean base height lies below it: with z = 5 a
        // block at 4 takes the load, one at 5 does not.
        if (b.z && ym >= *b.z) continue;
        if (b.x2 - b.x1 < 1e-12) {
            // Half-open, so a point load exactly above a shared top goes to the block on the right
            // and is counted once.
            if (!(T0.x <= b.x1 && b.x1 < T1.x)) continue;
            const double f = faktor(b.kk, b.x1);
            const double d = _bagi_sebar(m, pts_, b.lebar, b.z, b.x1);
            // A negative share is uplift and goes to Qatas with its sign turned. That keeps it out
            // of W, which the seismic coefficients multiply.
            const double qv = (b.q1 * f) / d;
            if (qv >= 0)
                Q = Q + qv;
            else
                Qatas = Qatas - qv;
            Qh = Qh + (b.qh * f) / d;
            continue;
        }
        const double a1 = std::max(b.x1, T0.x), a2 = std::min(b.x2, T1.x);
        // Blocks that merely touch the load's edge get nothing.
        if (!(a2 > a1)) continue;
        const double f = faktor(b.kk, (a1 + a2) / 2);
        const double d = _bagi_sebar(m, pts_, b.lebar, b.z, (a1 + a2) / 2);
        const double g = (b.q2 - b.q1) / (b.x2 - b.x1);
        // Mean intensity over the overlap times its width. A load from 10 to 30 over x = 0 to 10
        // has slope 2; on a block from 2 to 6 it is 14 and 22 at the ends, so 18 * 4 = 72 before f
        // and d.
        const double qv = (((((b.q1 + g * (a1 - b.x1)) + b.q1) + g * (a2 - b.x1)) / 2) * (a2 - a1)) * f / d;
        if (qv >= 0)
            Q = Q + qv;
        else
            Qatas = Qatas - qv;
        if (b.hd) {
            const double h1 = b.hd->first, h2 = b.hd->second;
            const double gh = (h2 - h1) / (b.x2 - b.x1);
            Qh = Qh + ((((h1 + gh * (a1 - b.x1)) + h1) + gh * (a2 - b.x1)) / 2) * (a2 - a1) * f;
        } else if (b.qh != 0) {
            // Here qh is the total of the whole load, shared by width: 50 over a width of 10 gives
            // a block overlapping 4 of it 20.
            Qh = Qh + ((b.qh * (a2 - a1)) / (b.x2 - b.x1)) * f / d;
        }
    }
    return {Q, Qh, Qatas};
}

void Blok::_gaya_blok(int i, double Qh, double Qatas) {
    using namespace slot;
    const Model& m = *model;
    const Irisan& sr = *s;
    const std::size_t bi = z_(i);
    const std::size_t k = z_(i - 1);

    // 10-13. The slice's fixed forces with the block's own surcharge and water in place
    // of what depends on vertical slice sides.
    const bool ada_komp = sr.komp && !sr.komp->empty();
    const double Wya = ada_komp ? (*sr.komp)[k].Wya : 0.0;
    // Upward is positive in this group, so the slice's downward forces enter negated. Ft = 100,
    // Wya = 20, Q = 10, k_var = 1.5 and Qatas = 5 give -(80 + 15) + 5 = -90.
    fr[H0][bi] = -((sr.Ft[k] - Wya) + sr.Q[k] * k_var) + Qatas;
    // The net water force on the slice's vertical boundaries. It is taken out of V0 because the
    // block's inclined sides have their own water force in PW.
    const double sisi_air =
        (sr.E_sisi && !sr.E_sisi->empty()) ? (*sr.E_sisi)[k].P - (*sr.E_sisi)[k + 1].P : 0.0;
    const double fxr = !sr.Fxr.empty() ? sr.Fxr[k] : 0.0;
    double fxr_baru = fxr;
    if (m.retak > 0 && m.retak_berair) {
        // Crack water depends on the surface, not on the sides, so it is found once and looked up
        // by slice index.
        if (!_retak_sarma) {
            std::map<std::size_t, double> peta;
            for (const AirRetak& r : air_retak(pts_, P[z_(n)].y, m.retak, m.gamma_w)) peta[r.i] = r.P;
            _retak_sarma = std::move(peta);
        }
        // In a wet crack zone the slice's own crack water is dropped for every block; those in the
        // upper half get the value of the lookup, if there is one.
        fxr_baru = 0.0;
        if (_retak(i)) {
            const auto it = _retak_sarma->find(k);
            if (it != _retak_sarma->end()) fxr_baru = it->second;
        }
    }
    // Swaps the parts tied to vertical slices for the block's own. Fxt = 30 with fxr = 5, fxr_baru
    // = 0, side water 4, _beban_h = 6, Qh = 8 and Qx * k_var = 3 gives 26.
    fr[V0][bi] = (((((sr.Fxt[k] - fxr) + fxr_baru) - sisi_air) - _beban_h[k]) + Qh) + sr.Qx[k] * k_var;

    // 14. The block's ponded water replaces the slice's.
    const double ux = ada_komp ? (*sr.komp)[k].Ux : 0.0;
    const double uy = ada_komp ? (*sr.komp)[k].Uy : 0.0;
    std::vector<Genangan> ruas = _genangan(i);
    std::vector<double> fy, fx;
    fy.reserve(ruas.size());
    fx.reserve(ruas.size());
    for (const Genangan& g : ruas) {
        fy.push_back(g.Fy);
        fx.push_back(g.Fx);
    }
    // Adds to the H0 assigned above, so it must follow it: uy cancels the slice's water part and
    // the sum brings in the water standing on this block.
    fr[H0][bi] = fr[H0][bi] + (uy + jumlah_kompensasi(fy.data(), fy.size()));
    fr[V0][bi] = fr[V0][bi] + (-ux + jumlah_kompensasi(fx.data(), fx.size()));
    // Kept for letak_N, which needs the points of action as well as the forces.
    _air_blok[bi] = std::move(ruas);

    // 15. Reinforcement acts only on a block whose base rises.
    const Titik P0 = P[bi], P1 = P[bi + 1];
    if (P1.y > P0.y) {
        // The reinforcement is split: G goes to the entries of the fixed groups H_ and V_, the
        // rest to H_F and V_F, which are in neither group. R = 30 and G = 10 give -20 here and -10
        // in H_GEO.
        fr[H_F][bi] = -(sr.R[k] - sr.G[k]);
        fr[V_F][bi] = sr.Rx[k] - sr.Gx[k];
        fr[H_GEO][bi] = -sr.G[k];
        fr[V_GEO][bi] = sr.Gx[k];
    } else {
        fr[H_F][bi] = 0.0;
        fr[V_F][bi] = 0.0;
        fr[H_GEO][bi] = 0.0;
        fr[V_GEO][bi] = 0.0;
    }
}

// ---------------------------------------------------------------------------------------
// Side changes
// ---------------------------------------------------------------------------------------

bool Blok::coba_sisi(int i, double delta) {
    if (i < 2 || i > n - 1) throw IndexError("Only an inner side of the Sarma blocks can be turned.");
    const std::optional<Titik> t = _titik_atas(*model, P[z_(i)], delta, ytop, geom_.get());
    if (!t) return false;
    // Tops may coincide but not pass each other, or a block between them would fold over. Both
    // tests come before the first write, which is what leaves the object unchanged on refusal.
    if (!(T[z_(i - 1)]->x <= t->x && t->x <= T[z_(i + 1)]->x)) return false;
    fr[slot::DELTA][z_(i)] = delta;
    T[z_(i)] = t;
    // Needs the new top in T. Side i bounds blocks i - 1 and i, so no other entries depend on it;
    // E, X, N and T in the frame still belong to the old position until kc runs again.
    _isi_sisi(i);
    _isi_blok(i - 1);
    _isi_blok(i);
    return true;
}

// ---------------------------------------------------------------------------------------
// Line of action of N and validity
// ---------------------------------------------------------------------------------------

std::vector<double> Blok::_lengan_sisi() const {
    using namespace slot;
    const std::span<const double> vD = fr[D], vE = fr[E], vPW = fr[PW];
    std::vector<double> z(z_(n) + 1, 0.0);
    const bool air = air_tabel(*model);
    for (int i = 2; i <= n - 1; ++i) {
        const std::size_t j = z_(i);
        z[j] = LENGAN_E * vD[j];
        // The weighted lever below divides by E, so a side without normal force keeps 5/12 of its
        // length.
        if (!air || !(std::fabs(vE[j]) > 0)) continue;
        // The effective part of E acts at 5/12 of the side, the water part at a third of
        // the wetted length above the foot.
        double zw = 0.0;
        if (vPW[j] > 0) {
            const Titik& p = P[j];
            const Titik& t = *T[j];
            const double xm = (p.x + t.x) / 2.0;
            const double yw = y_polyline(model->air->titik, xm);
            // Top of the wetted part. It remains the side's top when the water stands at or above
            // it, or when the water line does not cross the side in a single point.
            Titik basah = t;
            if (!(yw >= t.y)) {
                const geos::Geom sisi = geos::ruas(p, t);
                const geos::Geom temu = geos::irisan(sisi.get(), geom_->muka_air());
                if (geos::jenis_id(temu.get()) == GEOS_POINT && !geos::kosong(temu.get()))
                    basah = geos::xy_titik(temu.get());
            }
            zw = hypot_tepat(basah.x - p.x, basah.y - p.y) / 3.0;
        }
        // With D = 6, E = 100, PW = 40 and the side fully wet, the levers are 2.5 and 2: (60 * 2.5
        // + 40 * 2) / 100 = 2.3.
        const double efektif = (vE[j] - vPW[j]) * (LENGAN_E * vD[j]);
        const double air_ = vPW[j] * zw;
        z[j] = (efektif + air_) / vE[j];
        // A water force larger than E makes the effective part negative and can pull the lever
        // below the foot; it is held at the foot.
        if (z[j] < 0) z[j] = 0.0;
    }
    return z;
}

std::vector<std::optional<double>> Blok::letak_N(double K) const {
    using namespace slot;
    // These are the forces left by the last kc run, so K must be the one that run returned or
    // balanced; otherwise the moments do not belong together.
    const std::span<const double> vE = fr[E], vX = fr[X], vN = fr[N], vB = fr[B], vALPHA = fr[ALPHA],
                                  vDELTA = fr[DELTA], vW = fr[W], vKV = fr[KV], vFAKTOR = fr[FAKTOR];
    const std::vector<double> z = _lengan_sisi();
    std::vector<std::optional<double>> hasil(z_(n) + 1);
    for (int i = 1; i <= n - 1; ++i) {
        const std::size_t j = z_(i);
        const double x0 = P[j].x, y0 = P[j].y;
        // Without a normal force there is no quotient to form; the far end of the base is reported
        // instead.
        if (!(std::fabs(vN[j]) > 1e-9)) {
            hasil[j] = hypot_tepat(P[j + 1].x - x0, P[j + 1].y - y0);
            continue;
        }
        const double l = bagi0(vB[j], cos_(vALPHA[j]));
        const double th = vALPHA[j] + vDELTA[j + 1];
        const Titik g = *pusat[j];
        // Moments are taken about the base's left end. For a vertical right side and a base of
        // length 5 with cosine 0.8 and sine 0.6, X has lever 4 and E has lever 3 + z.
        double M = ((vX[j + 1] * l) * cos_(th)) - (vE[j + 1] * ((l * sin_(th)) + z[j + 1]));
        // X on the left side runs through the moment point and has no lever, so E alone
        // contributes.
        M = M + vE[j] * z[j];
        const double berat = (((1.0 - vKV[j]) * vW[j]) * (g.x - x0));
        const double gempa = (((K * vFAKTOR[j]) * vW[j]) * (g.y - y0));
        M = M + (berat - gempa);
        const double xa = T[j]->x, xb = T[j + 1]->x;
        const bool naik = P[j + 1].y > y0;
        if (s->gaya)
            for (const GayaIrisan& f : *s->gaya) {
                // Slice water is left out because the block's own ponding is added next. Passive
                // forces count on a rising base alone, the same condition under which _gaya_blok
                // applies the reinforcement.
                if (f.jenis == "air" || !(xa <= f.x && f.x < xb) || !(naik || !f.pasif)) continue;
                M = M + momen(f.x, f.y, f.Fx, f.Fy_atas, x0, y0);
            }
        for (const Genangan& a : _air_blok[j]) M = M + momen(a.c.x, a.c.y, a.Fx, a.Fy, x0, y0);
        hasil[j] = bagi0(M, vN[j]);
    }
    return hasil;
}

bool Blok::sah(double K) const {
    using namespace slot;
    const std::span<const double> vX = fr[X], vT = fr[slot::T], vB = fr[B], vALPHA = fr[ALPHA];
    // Written as a negated test so that a NaN force counts as not valid.
    for (int i = 1; i <= n - 1; ++i)
        if (!(vX[z_(i)] >= 0.0 && vT[z_(i)] >= 0.0)) return false;
    const std::vector<std::optional<double>> letak = letak_N(K);
    for (int i = 1; i <= n - 1; ++i) {
        // letak_N sets entries 1 to n - 1 on both of its branches, so the value is present.
        const double e = *letak[z_(i)];
        if (!(0.0 <= e && e <= bagi0(vB[z_(i)], cos_(vALPHA[z_(i)])))) return false;
    }
    return true;
}

}  // namespace kavreno::engine
