// The circle optimisation: two passes of a coordinate search over the three points of a
// circle, with batches of candidates rated by the worker pool where one rating is slow.
#include "cari.hpp"

#include "cermin.hpp"
#include "dasar/errors.hpp"
#include "irisan.hpp"
#include "paralel.hpp"

#include <algorithm>
#include <cmath>
#include <bit>
#include <ctime>

namespace kavreno::engine {

namespace {

Lingkaran cermin_lingkaran(const Lingkaran& L) { return {-L.xc, L.yc, L.R}; }

// Seconds of processor time the calling thread has used.
double detik_proses_utas() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

std::vector<double> PenilaianLingkaran::nilai(const std::vector<std::pair<int, Lingkaran>>& calon,
                                              const std::function<std::vector<double>(const std::vector<Lingkaran>&)>& nilai_baru) {
    auto kunci = [](const Lingkaran& L) {
        return Kunci{std::bit_cast<std::uint64_t>(L.xc), std::bit_cast<std::uint64_t>(L.yc),
                     std::bit_cast<std::uint64_t>(L.R)};
    };
    std::vector<Lingkaran> baru;
    for (const auto& [d, L] : calon)
        if (!isi_.contains(kunci(L))) baru.push_back(L);
    if (!baru.empty()) {
        const std::vector<double> f = nilai_baru(baru);
        if (f.size() != baru.size()) throw IndexError("The ratings do not match the circles rated.");
        for (std::size_t j = 0; j < baru.size(); ++j) isi_.emplace(kunci(baru[j]), f[j]);
    }
    std::vector<double> hasil;
    hasil.reserve(calon.size());
    for (const auto& [d, L] : calon) hasil.push_back(isi_.at(kunci(L)));
    return hasil;
}

namespace {

// `boleh_cermin`: whether a slope found to face right may still be mirrored. The mirror
// image of a right-facing slope faces left, except where its entry and exit lie level and
// rounding tips them the other way (a ground line reaching far past the model): it is then
// searched as it is, so the mirroring happens at most once.
HasilCari optimasi_lingkaran_sisi(const Model& model, const Lingkaran& awal, const std::string& metode, double tol,
                                  std::int64_t maks_eval, const Larangan& larangan, int jenis_mp, bool tahan_kiri,
                                  bool tahan_kanan, std::optional<double> Fd, const Cek& cek, bool satuan_us,
                                  bool boleh_cermin) {
    bool kanan_hadap = false;
    if (boleh_cermin) {
        try {
            kanan_hadap = menghadap_kanan(model, awal);
        } catch (const UserError&) {
            kanan_hadap = false;
        }
    }
    if (kanan_hadap) {
        auto [m2, b2] = cermin(model, awal);
        const Lingkaran a2 = std::get<Lingkaran>(b2);
        Larangan lar2;
        for (const Segmen& s : larangan) lar2.push_back({-s[2], s[3], -s[0], s[1]});
        // The exit point of the slope is the entry point of its mirror image.
        HasilCari h = optimasi_lingkaran_sisi(m2, a2, metode, tol, maks_eval, lar2, jenis_mp, tahan_kanan,
                                              tahan_kiri, Fd, cek, satuan_us, false);
        HasilCari hasil{cermin_lingkaran(h.lingkaran), h.F, h.evaluasi, {}, h.terputus};
        hasil.riwayat.reserve(h.riwayat.size());
        for (const auto& [f, L] : h.riwayat) hasil.riwayat.emplace_back(f, cermin_lingkaran(L));
        return hasil;
    }
    const Polyline& perm = model.permukaan;
    const KonteksAnalisis konteks(model);
    // The first rating is timed on this thread's processor clock, not the wall clock, so that
    // other programs on a busy machine do not decide whether the pool starts.
    const double t0 = detik_proses_utas();
    const double F = _fs(model, awal, metode, larangan, jenis_mp, Fd);
    const double lama = detik_proses_utas() - t0;
    std::vector<std::pair<double, Lingkaran>> riwayat{{F, awal}};
    if (!std::isfinite(F)) return HasilCari{awal, F, 1, std::move(riwayat)};
    // The timing decides only whether workers are used, never the result.
    std::unique_ptr<paralel::Kolam> kolam = lama > 0.002 ? paralel::buat(model) : nullptr;
    // The pool ends with `kolam` whether the core returns or fails.
    return _optimasi_lingkaran_inti(model, awal, metode, larangan, jenis_mp, tahan_kiri, tahan_kanan, Fd, cek,
                                    satuan_us, perm, awal, F, 1, std::move(riwayat), kolam.get());
}

}  // namespace

HasilCari optimasi_lingkaran(const Model& model, const Lingkaran& awal, const std::string& metode, double tol,
                             std::int64_t maks_eval, const Larangan& larangan, int jenis_mp, bool tahan_kiri,
                             bool tahan_kanan, std::optional<double> Fd, const Cek& cek, bool satuan_us) {
    return optimasi_lingkaran_sisi(model, awal, metode, tol, maks_eval, larangan, jenis_mp, tahan_kiri, tahan_kanan,
                                   Fd, cek, satuan_us, true);
}

HasilCari _optimasi_lingkaran_inti(const Model& model, const Lingkaran& awal, const std::string& metode,
                                   const Larangan& larangan, int jenis_mp, bool tahan_kiri, bool tahan_kanan,
                                   std::optional<double> Fd, const Cek& cek, bool satuan_us, const Polyline& perm,
                                   Lingkaran terbaik, double F, std::int64_t n_eval,
                                   std::vector<std::pair<double, Lingkaran>> riwayat, paralel::Kolam* kolam) {
    KeadaanLingkaran st;
    st.model = &model;
    st.perm = &perm;
    st.larangan = &larangan;
    st.tahan_kiri = tahan_kiri;
    st.tahan_kanan = tahan_kanan;
    st.u = satuan_us ? 0.3048 : 1.0;
    st.q = st.u * 0.01;
    const double margin = satuan_us ? st.u * 0.656 : MARGIN_TEPI;
    st.xl = perm.front().x + margin;
    st.xr = perm.back().x - margin;
    st.celah = 5.0 * margin;
    const double W = st.xr - st.xl;

    PenilaianLingkaran dinilai;
    std::optional<double> F1;
    std::optional<Lingkaran> L1;
    bool lintasan2_ambil = false;  // pass 2 accepted a candidate, or took one at a stop

    auto pilihan_akhir = [&](bool terputus) {
        if ((F1 && !lintasan2_ambil) || (F1 && *F1 < F)) return HasilCari{*L1, *F1, n_eval, std::move(riwayat), terputus};
        return HasilCari{terbaik, F, n_eval, std::move(riwayat), terputus};
    };

    for (int lintasan = 1; lintasan <= 2; ++lintasan) {
        if (lintasan == 2) {
            F1 = F;
            L1 = terbaik;
            F = std::min(10.0 * *F1, 1000.0);
        }
        st.langkah = W / 5.0;
        int putaran = 0;
        if (lintasan == 1) {
            try {
                const TigaTitik t = _tiga_titik(model, terbaik);
                st.A0 = t.A;
                st.B0 = t.B;
            } catch (const UserError&) {
                return pilihan_akhir(false);
            }
        }
        st.Ax_lintasan = st.A0.x;
        st.Bx_lintasan = st.B0.x;
        for (;;) {
            ++putaran;
            try {
                const TigaTitik t = _tiga_titik(model, terbaik);
                st.A0 = t.A;
                st.B0 = t.B;
            } catch (const UserError&) {
                break;  // ends this pass only
            }
            int k = (lintasan == 2 && putaran == 1) ? 1 : 0;
            bool berhenti = false;
            while (k < static_cast<int>(ARAH_LINGKARAN.size())) {
                const std::size_t m = kolam != nullptr ? static_cast<std::size_t>(kolam->n) : 1;
                // Every candidate of a batch is built from the same best circle before any
                // is rated; the ratings are then examined in direction order.
                st.terbaik = terbaik;
                std::vector<std::pair<int, std::optional<Lingkaran>>> batch;
                int kk = k;
                while (kk < static_cast<int>(ARAH_LINGKARAN.size()) && batch.size() < m) {
                    std::optional<Lingkaran> c;
                    try {
                        c = st.kandidat(kk);
                    } catch (const UserError&) {
                        if (batch.empty()) berhenti = true;
                        break;
                    }
                    batch.emplace_back(kk, c);
                    ++kk;
                }
                std::vector<std::pair<int, Lingkaran>> sah;
                for (const auto& [d, c] : batch)
                    if (c) sah.emplace_back(d, *c);
                const std::vector<double> fs_ = dinilai.nilai(sah, [&](const std::vector<Lingkaran>& baru) {
                    std::vector<double> f;
                    if (kolam != nullptr && baru.size() > 1) {
                        std::vector<paralel::TugasFS> tugas;
                        tugas.reserve(baru.size());
                        for (const Lingkaran& L : baru) tugas.push_back({L, metode, {}, jenis_mp, Fd, true});
                        f = kolam->peta(tugas);
                    } else {
                        for (const Lingkaran& L : baru) f.push_back(_fs(model, L, metode, {}, jenis_mp, Fd, true));
                    }
                    return f;
                });
                kk = batch.empty() ? static_cast<int>(ARAH_LINGKARAN.size()) : batch.back().first + 1;
                for (std::size_t j = 0; j < sah.size(); ++j) {
                    const Lingkaran& L = sah[j].second;
                    const double f = fs_[j];
                    ++n_eval;
                    if (cek && n_eval % 10 == 0 && cek(n_eval)) {
                        if (f < F - 1e-12) {
                            terbaik = L;
                            F = f;
                            if (lintasan == 2) lintasan2_ambil = true;
                        }
                        return pilihan_akhir(true);
                    }
                    if (f < F - 1e-12) {
                        terbaik = L;
                        F = f;
                        riwayat.emplace_back(F, L);
                        if (lintasan == 2) lintasan2_ambil = true;
                        kk = 1;
                        break;
                    }
                }
                if (berhenti) break;
                k = kk;
            }
            st.langkah = st.langkah / 1.5;
            if (st.langkah < W / 2000.0 || putaran == 20) break;
        }
    }
    return pilihan_akhir(false);
}

}  // namespace kavreno::engine
