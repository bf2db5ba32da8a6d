// The rating of one slip surface for the searches, and the grid of circles.
#include "cari.hpp"

#include "dasar/errors.hpp"
#include "irisan.hpp"
#include "metode.hpp"

#include <algorithm>
#include <cmath>

namespace kavreno::engine {

thread_local std::optional<Hasil> TERAKHIR;

double _nilai_sisa(double e0) {
    if (!std::isfinite(e0)) return std::numeric_limits<double>::infinity();
    const double S = std::max(e0, 0.0);
    if (std::fabs(S) > 0.001) return 1.0 + 10.0 / S;
    return 10000.0;
}

double _fs(const Model& model, const Bidang& L, const std::string& metode, const Larangan& larangan, int jenis_mp,
           std::optional<double> Fd, bool tolak_kaku) {
    constexpr double TAK_HINGGA = std::numeric_limits<double>::infinity();
    const Hasil* h = nullptr;
    try {
        if (melanggar(model, L, larangan)) return TAK_HINGGA;
        const char* alasan = nullptr;
        std::optional<Hasil> coba = _analisis(model, L, metode, jenis_mp, true, alasan);
        if (!coba) return TAK_HINGGA;
        Hasil baru = std::move(*coba);
        // The outcome it replaces is read no more: its slice record lends its storage on.
        if (TERAKHIR) Irisan::daur_ulang(std::move(TERAKHIR->irisan));
        TERAKHIR = std::move(baru);
        h = &*TERAKHIR;
    } catch (const UserError&) {
        return TAK_HINGGA;
    } catch (const ZeroDivisionError&) {
        return TAK_HINGGA;
    } catch (const ArithmeticError&) {
        // An overflow of one surface (a count from an infinite value, an infinite value
        // in exact arithmetic) makes that surface inadmissible; it must not end a search.
        return TAK_HINGGA;
    }
    if (!(h->konvergen && h->F == h->F && h->F > 0)) return TAK_HINGGA;
    if (tolak_kaku && h->irisan.kaku) return TAK_HINGGA;
    const double tambah = h->puncak_dipotong ? PENALTI_POTONG : 0.0;
    if (!Fd) return h->F + tambah;
    double e0;
    try {
        e0 = garis_tekanan(h->irisan, *Fd, true)[0];
    } catch (const UserError&) {
        return TAK_HINGGA;
    } catch (const ZeroDivisionError&) {
        return TAK_HINGGA;
    } catch (const ArithmeticError&) {
        return TAK_HINGGA;
    }
    return _nilai_sisa(e0) + tambah;
}

std::vector<std::pair<double, Lingkaran>> grid_lingkaran(const Model& model, const std::vector<Titik>& pusat,
                                                         const std::vector<double>& jari, const std::string& metode) {
    std::vector<std::pair<double, Lingkaran>> hasil;
    const KonteksAnalisis konteks(model);
    for (const Titik& p : pusat) {
        for (const double R : jari) {
            const Lingkaran L{p.x, p.y, R};
            const double F = _fs(model, L, metode);
            if (std::isfinite(F)) hasil.emplace_back(F, L);
        }
    }
    // Only finite factors remain, so the plain order is a strict weak order.
    std::stable_sort(hasil.begin(), hasil.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return hasil;
}

}  // namespace kavreno::engine
