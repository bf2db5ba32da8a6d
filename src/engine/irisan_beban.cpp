#include "irisan_beban.hpp"

#include "dasar/errors.hpp"
#include "irisan_air.hpp"

#include <algorithm>
#include <cmath>

namespace kavreno::engine {

std::vector<BebanEfektif> _beban_efektif(const Model& model, const std::vector<Titik>& pts) {
    std::vector<BebanEfektif> hasil;
    hasil.reserve(model.beban.size());
    for (const Beban& bb : model.beban) {
        BebanEfektif e{bb.x1, bb.x2, bb.q1, bb.q2, bb.qh, bb.z, bb.lebar, {bb.kk.first, bb.kk.second, bb.variabel},
                       bb.hd};
        if (e.x2 < e.x1) {
            std::swap(e.x1, e.x2);
            std::swap(e.q1, e.q2);
            if (e.hd) std::swap(e.hd->first, e.hd->second);
        }
        hasil.push_back(e);
    }
    return hasil;
}

double y_bidang(const std::vector<Titik>& pts, double x, double eps) {
    if (pts.empty()) throw IndexError("The slip surface has no points.");
    if (std::fabs(x - pts[0].x) <= eps) return pts[0].y;
    for (std::size_t k = 1; k < pts.size(); ++k) {
        if (_cmp_eps(x, pts[k].x, eps) > 0) continue;
        if (std::fabs(x - pts[k].x) <= eps) return pts[k].y;
        const double xa = pts[k - 1].x, ya = pts[k - 1].y;
        const double xb = pts[k].x, yb = pts[k].y;
        if (xb != xa) {
            const double dy = yb - ya;
            const double dx = x - xa;
            const double p = dy * dx;
            const double l = xb - xa;
            return ya + p / l;
        }
        return ya;
    }
    return y_polyline(pts, x);
}

double _bagi_sebar(const Model& model, const std::vector<Titik>& pts, std::optional<double> lebar,
                   std::optional<double> z, double xc) {
    if (!lebar) return 1.0;
    const double level = z ? *z : y_polyline(model.permukaan, xc);
    const double h_s = level - y_bidang(pts, xc, model.tol_geo);
    return std::max(1.0, *lebar + h_s);
}

std::pair<double, double> _faktor_sebaran(const GempaSebaran& sebaran, double h, double H) {
    const bool nb = sebaran.tag == "nb";
    // A centre at or below the base level takes no amplification, whatever b says.
    if (nb && (h <= 0.0 || H <= 1e-9)) return {1.0, 1.0};
    h = std::min(std::max(h, 0.0), H);
    if (nb) {
        const double a = sebaran.a, b = sebaran.b;
        const double r = h / H;
        double al;
        if (sebaran.bentuk == "polygonal") {
            const double t = b + (a - b) / 3.0;  // the value at 0.6 H
            if (r <= 0.6)
                al = b + ((t - b) * r) / 0.6;
            else
                al = t + ((a - t) * (r - 0.6)) / 0.4;
        } else {
            al = b + (a - b) * r;
        }
        return {al, al};
    }
    if (sebaran.tag == "jtg") {
        if (h <= 20.0 || H <= 20.0) return {1.0, 1.0};
        return {1.0 + (0.6 * (h - 20.0)) / (H - 20.0), 1.0};
    }
    return {1.0, 1.0};
}

std::vector<bool> tak_menguntungkan(const std::vector<Titik>& pts, const std::vector<BebanEfektif>& beban_ef,
                                    double xlo, double xhi, OperasiKuat cphi,
                                    std::vector<std::optional<KuatIrisan>>& cphi_) {
    const std::size_t n = pts.size() < 2 ? 0 : pts.size() - 1;
    if (cphi_.size() < n) cphi_.resize(n);
    std::vector<bool> hasil;
    hasil.reserve(beban_ef.size());
    bool tak = false;
    for (const BebanEfektif& bb : beban_ef) {
        // Centroid of the load, or of its part over the slip surface for a surface load.
        double xc_;
        if (bb.x2 - bb.x1 < 1e-12) {
            xc_ = bb.x1;
        } else {
            const double a_ = bb.z ? bb.x1 : std::max(bb.x1, xlo);
            const double b_ = bb.z ? bb.x2 : std::min(bb.x2, xhi);
            const double qa = bb.q1 + ((bb.q2 - bb.q1) * (a_ - bb.x1)) / (bb.x2 - bb.x1);
            const double qb = bb.q1 + ((bb.q2 - bb.q1) * (b_ - bb.x1)) / (bb.x2 - bb.x1);
            if (std::fabs(qa + qb) <= 1e-12)
                xc_ = a_ + (b_ - a_) * 0.5;
            else
                xc_ = a_ + ((b_ - a_) * (0.5 * qa + (qb - qa) / 3.0)) / ((qa + qb) * 0.5);
        }

        // The slice under it; a centroid on an inner boundary belongs to the left slice.
        std::size_t j = n;
        for (std::size_t k = 0; k < n; ++k) {
            if (pts[k].x <= xc_ && xc_ <= pts[k + 1].x) {
                j = k;
                break;
            }
        }
        if (j == n) {
            hasil.push_back(tak);
            continue;
        }

        if (!cphi_[j]) cphi_[j] = cphi(j);
        const double phi = std::get<1>(*cphi_[j]);
        const double al = std::atan2(pts[j + 1].y - pts[j].y, pts[j + 1].x - pts[j].x);

        const double mendatar = bb.hd ? (bb.hd->first + bb.hd->second) / 2 : bb.qh;
        const double tegak = bb.x2 - bb.x1 >= 1e-12 ? (bb.q1 + bb.q2) / 2 : bb.q1;
        double th = (mendatar != 0 || tegak != 0) ? -std::atan2(mendatar, tegak) : 0.0;
        // A footing load spread 2:1 is tested as vertical.
        if (bb.lebar) th = 0.0;

        const double e = std::tan(phi) * std::cos(al + th) - std::sin(al + th);
        tak = e < -1e-12;
        hasil.push_back(tak);
    }
    return hasil;
}

}  // namespace kavreno::engine
