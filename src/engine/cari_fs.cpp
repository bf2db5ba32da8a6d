// The rating of one slip surface for the searches, and the grid of circles.
#include "cari.hpp"

#include "dasar/errors.hpp"
#include "dasar/penilaian.hpp"
#include "irisan.hpp"
#include "metode.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>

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
    using dasar::TAK_HINGGA;
    // A failure of one surface (an overflow too: a count from an infinite value, an
    // infinite value in exact arithmetic) makes that surface inadmissible; it must not end
    // a search. No outcome (nullptr) is inadmissible as well.
    const std::optional<const Hasil*> dinilai = dasar::coba_menilai([&]() -> const Hasil* {
        if (melanggar(model, L, larangan)) return nullptr;
        const char* alasan = nullptr;
        std::optional<Hasil> coba = _analisis(model, L, metode, jenis_mp, true, alasan);
        if (!coba) return nullptr;
        // The outcome it replaces is read no more: its slice record lends its storage on.
        // A moved-in record costs less than one moved over an emptied one; the move cannot
        // throw, so TERAKHIR is never left without an outcome here.
        static_assert(std::is_nothrow_move_constructible_v<Hasil>);
        if (TERAKHIR) {
            Irisan::daur_ulang(std::move(TERAKHIR->irisan));
            TERAKHIR.reset();
        }
        TERAKHIR.emplace(std::move(*coba));
        return &*TERAKHIR;
    });
    if (!dinilai || !*dinilai) return TAK_HINGGA;
    const Hasil* h = *dinilai;
    if (!(h->konvergen && h->F == h->F && h->F > 0)) return TAK_HINGGA;
    if (tolak_kaku && h->irisan.kaku) return TAK_HINGGA;
    const double tambah = h->puncak_dipotong ? PENALTI_POTONG : 0.0;
    if (!Fd) return h->F + tambah;
    const std::optional<double> e0 = dasar::coba_menilai([&] { return garis_tekanan(h->irisan, *Fd, true)[0]; });
    if (!e0) return TAK_HINGGA;
    return _nilai_sisa(*e0) + tambah;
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
