#include "turunan.hpp"

#include "teks_angka.hpp"
#include "json_access.hpp"

namespace kavreno::project {

std::pair<Rentang, Rentang> rentang_acak_otomatis(const engine::Polyline& s) {
    if (s.empty()) throw kavreno::IndexError("list index out of range");
    const double x0 = s.front().x;
    const double x1 = s.back().x;
    const double W = x1 - x0;
    const bool kaki_kiri = s.front().y <= s.back().y;
    const Rentang a{x0 + 0.05 * W, x0 + 0.45 * W};
    const Rentang b{x0 + 0.55 * W, x1 - 0.05 * W};
    if (kaki_kiri) return {a, b};
    return {Rentang{b[1], b[0]}, Rentang{a[1], a[0]}};
}

std::pair<Rentang, Rentang> rentang_acak_otomatis(const Json& project) {
    return rentang_acak_otomatis(permukaan_tahap(project));
}

double gamma_sat_tanah(const Json& m, double gamma_w) {
    const Json* dari_porositas = cari(m, "sat_from_porosity");
    if (dari_porositas && benar(*dari_porositas)) {
        const Json* n_d = cari(m, "porosity");
        const Json* gs_d = cari(m, "gamma_s");
        const double n = n_d ? angka(*n_d) : 0.4;
        const double gs = gs_d ? angka(*gs_d) : 26.5;
        const double padat = (1.0 - n) * gs;
        const double air = n * gamma_w;
        return padat + air;
    }
    return angka(kunci(m, "gamma_sat"));
}

Json baris_elemen(const Json& project, const Json& rows, std::int64_t k, std::int64_t n, double dx, double dy,
                 bool ke_permukaan) {
    const Json& tabel = daftar(rows);
    if (k < 0 || k >= static_cast<std::int64_t>(tabel.size()))
        throw kavreno::UserError("Row " + teks_int(k + 1) + " does not exist.");
    if (n < 1 || n > 200) throw kavreno::UserError("The number of copies is 1 to 200.");
    const engine::Polyline permukaan = permukaan_tahap(project);
    const Json& asal = tabel[static_cast<std::size_t>(k)];
    const double x = angka(kunci(asal, "x"));
    Json out = Json::array();
    for (std::int64_t i = 1; i <= n; ++i) {
        Json baru = asal;
        const double xi = x + static_cast<double>(i) * dx;
        atur(baru, "x", xi);
        const double yi = ke_permukaan ? engine::y_polyline(permukaan, xi)
                                       : angka(kunci(asal, "y")) + static_cast<double>(i) * dy;
        atur(baru, "y", yi);
        out.push_back(std::move(baru));
    }
    return out;
}

}  // namespace kavreno::project
