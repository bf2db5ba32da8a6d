#include "irisan_kuat.hpp"

#include "dasar/errors.hpp"
#include "irisan.hpp"
#include "numerik.hpp"
#include "x87.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <tuple>
#include <utility>

namespace kavreno::engine {

KuatIrisan cphi_irisan(const Model& model, const std::vector<Titik>& pts, std::size_t i, double xlo, double xhi,
                       std::size_t n, bool* kena, std::int64_t nsub_diberi) {
    if (i + 1 >= pts.size()) throw IndexError("The slip surface has no slice at this index.");
    const double xl = pts[i].x, yl = pts[i].y;
    const double xr = pts[i + 1].x, yr = pts[i + 1].y;

    const double b = xr - xl;
    const double a = atan2_ingat(yr - yl, b);
    const std::int64_t nsub = nsub_diberi > 0 ? nsub_diberi : jumlah_sub(xl, xr, xlo, xhi);
    // The soil records of the regions, looked up once for a search when it has a context.
    const KonteksAnalisis* konteks = KonteksAnalisis::untuk(model);
    const Tanah* const* tr = konteks ? konteks->tanah.data() : nullptr;
    const std::array<double, 2>* pita = konteks ? konteks->pita_y.data() : nullptr;
    // Without a context the model's own lookup finds none either and walks the rings.
    auto tanah_di = [&](double x, double y) {
        return konteks ? konteks->peta_tepi.tanah_di(model, x, y, tr, pita) : model.tanah_di(x, y, nullptr, nullptr);
    };
    const double nsub_d = static_cast<double>(nsub);
    const double w = b / nsub_d;
    const double tan_a = tan_ingat(a);

    // The crack opens in the right half of the slices: the upper part of a surface
    // whose mass slides towards -x.
    const bool zona_retak = model.retak > 0 && static_cast<double>(i) >= static_cast<double>(n) / 2.0;
    // The foliation is read against the inclination of the section as entered.
    const double a_deg = model.dicermin ? (-a) * KE_DERAJAT : a * KE_DERAJAT;

    // The samples' x and y are monotone in k (every step a rounded monotone operation), so
    // all lie in the box of the first and the last; one soil for that whole box is every
    // sample's own lookup.
    const Tanah* t_sama = nullptr;
    bool sama = false;
    if (konteks) {
        const double kh_b = static_cast<double>(nsub - 1) + 0.5;
        const double xa = xl + 0.5 * w, xb = xl + kh_b * w;
        const double ya = yl + (tan_a * 0.5) * w, yb = yl + (tan_a * kh_b) * w;
        if (std::isfinite(xa) && std::isfinite(xb) && std::isfinite(ya) && std::isfinite(yb))
            sama = konteks->peta_tepi.tanah_kotak(tr, pita, std::min(xa, xb), std::max(xa, xb), std::min(ya, yb),
                                                  std::max(ya, yb), &t_sama);
    }

    // The strength of a soil that is not rigid on this base: its foliation's where the
    // base's inclination lies within the foliation's range.
    auto kuat_tanah = [a_deg](const Tanah* t) {
        std::pair<double, double> cp{t->c, t->phi};
        if (t->folia && !t->total) {
            const auto& f = *t->folia;
            if (std::min(f[0], f[1]) <= a_deg && a_deg <= std::max(f[0], f[1])) cp = {f[2], f[3]};
        }
        return cp;
    };

    double cs = 0.0;
    double ps = 0.0;
    if (sama && t_sama != nullptr && !zona_retak) {
        // Every sample takes the same branch below with the same values.
        const Tanah* t = t_sama;
        double c_ = t->c;
        double phi_ = t->phi;
        if (t->kaku) {
            if (kena != nullptr) *kena = true;
        } else {
            if (t->tak_mampat) throw UserError("The slip surface enters an incompressible subsoil.");
            std::tie(c_, phi_) = kuat_tanah(t);
        }
        const double phi_r = phi_ * KE_RADIAN;
        // Neighbouring slices mostly repeat the last sums: they are kept by the bits they are made of.
        struct Sama {
            std::uint64_t c, phi;
            std::int64_t n;
            double cs, ps;
        };
        thread_local Sama lalu{1, 1, -1, 0.0, 0.0};
        const std::uint64_t kc = std::bit_cast<std::uint64_t>(c_), kp = std::bit_cast<std::uint64_t>(phi_r);
        if (lalu.n == nsub && lalu.c == kc && lalu.phi == kp) {
            cs = lalu.cs;
            ps = lalu.ps;
        } else {
            for (std::int64_t k = 0; k < nsub; ++k) {
                cs = cs + c_;
                ps = ps + phi_r;
            }
            lalu = {kc, kp, nsub, cs, ps};
        }
        return {cs / nsub_d, ps / nsub_d, nsub};
    }
    for (std::int64_t k = 0; k < nsub; ++k) {
        const double kh = static_cast<double>(k) + 0.5;
        const double xk = xl + kh * w;
        // The height follows the tangent of the inclination, not the chord's own rise.
        const double yk = yl + (tan_a * kh) * w;
        const Tanah* t = sama ? t_sama : tanah_di(xk, yk);

        if (t == nullptr && !model.region.empty() && yk < y_polyline(model.permukaan, xk) - 1e-6) {
            // Below the ground and in no region: a point on a region's edge may still be
            // found a hair above or below; otherwise the surface has left the model.
            t = tanah_di(xk, yk + 1e-6);
            if (t == nullptr) t = tanah_di(xk, yk - 1e-6);
            if (t == nullptr) throw UserError("The slip surface leaves the model below its bottom.");
        }

        if (t != nullptr && t->kaku) {
            // A rigid body keeps its own strength, inside the crack zone and whatever
            // its foliation.
            if (kena != nullptr) *kena = true;
            cs = cs + t->c;
            ps = ps + t->phi * KE_RADIAN;
            continue;
        }
        if (t != nullptr && t->tak_mampat) throw UserError("The slip surface enters an incompressible subsoil.");

        if (zona_retak) {
            const double ytk = y_polyline(model.permukaan, xk);
            const double tol = model.tol_geo;
            if (model.retak - (ytk - yk) > tol) t = nullptr;
            if (yk - ytk > tol) t = nullptr;
        }
        if (t == nullptr) continue;

        const auto [c_, phi_] = kuat_tanah(t);
        cs = cs + c_;
        ps = ps + phi_ * KE_RADIAN;
    }
    return {cs / nsub_d, ps / nsub_d, nsub};
}

}  // namespace kavreno::engine
