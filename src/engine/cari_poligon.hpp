// The polygon optimisation of the critical slip-surface search: one vertex moved at a
// time, end vertices walked along the ground, candidates crossing ground or restrictions refused.
#pragma once

#include "cari.hpp"
#include "model.hpp"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kavreno::engine {

// The critical polygon from a start polygon. tetap: vertices that never move; hanya:
// inner vertex -> 'x' or 'y', the only direction it may move in. With Fd the search
// turns to the surplus-force measure once the factor of safety falls below Fd.
HasilPoligon optimasi_poligon(const Model& model, const Poligon& awal, const std::string& metode = "spencer",
                              double tol = 0.001, std::int64_t maks_eval = 4000, const Larangan& larangan = {},
                              const std::set<int>& tetap = {}, int jenis_mp = 1,
                              std::optional<double> Fd = std::nullopt, const std::map<int, char>& hanya = {},
                              const Cek& cek = {}, bool satuan_us = false);

// The point reached by walking `jarak` along the ground polyline from P, heading first
// for vertex k and then on towards k + 1, ... (maju) or k - 1, ...; none when the
// ground ends first.
std::optional<Titik> _geser_permukaan(const Polyline& perm, Titik P, long k, double jarak, bool maju);

// Whether segments ab and cd cross at one point farther than eps from all four ends
// (a negative eps excuses no end).
bool _potong_dalam(Titik a, Titik b, Titik c, Titik d, double eps);

// The squared distance of two points, each difference, square and the sum rounded to a
// 64-bit significand (the value is exactly a long double).
long double kuad(Titik a, Titik b);

// What ends a sweep: go on with another, stop, or (Sarma) undo the sweep and stop.
enum class AkhirSapuan { lanjut, berhenti, batalkan };
// The stop rule after a sweep that started at F_awal and ended at F.
AkhirSapuan _akhir_sapuan(bool sarma_, double F_awal, double F);

// The working state of one polygon optimisation and its local operations.
struct KeadaanPoligon {
    // The call's inputs.
    const Model* model = nullptr;
    std::string metode;
    const Larangan* larangan = nullptr;
    int jenis_mp = 1;
    std::optional<double> Fd;

    // Constants of the call.
    double u = 1.0;
    double q = 0.01;
    double eps = 0.01;
    double m = 0.05;
    Polyline perm;
    double xlo = 0.0;
    double xhi = 0.0;

    // The search state.
    std::int64_t n_eval = 0;
    bool sarma_ = false;
    bool sah_akhir = true;
    bool sah_kini = true;
    bool tak_sah = false;
    bool mode_sisa = false;
    int n = 0;

    KeadaanPoligon(const Model& model, const std::string& metode, const Larangan& larangan, int jenis_mp,
                   std::optional<double> Fd, bool satuan_us);

    double bul(double v) const;
    bool lt(double a, double b) const { return lt(a, b, eps); }
    bool gt(double a, double b) const { return gt(a, b, eps); }
    static bool lt(double a, double b, double e);
    static bool gt(double a, double b, double e);
    bool garis_dorong_sah(const std::vector<Titik>& pts, const Irisan& irisan) const;
    // The ground's height over vertex j, kept by the bits of its x: a trial moves one vertex.
    struct TanahTitik {
        std::uint64_t x;
        double y;
        bool ada;
    };
    mutable std::vector<TanahTitik> tanah_titik;
    mutable Polyline tanah_perm;
    double F_(const std::vector<Titik>& pts);
    bool rusak(const std::vector<Titik>& pts, const std::vector<int>& segs) const;
    std::pair<double, bool> nilai(const std::vector<Titik>& pts, const std::vector<int>& segs, double F0);
    double cek_mode_sisa(double F, const std::vector<Titik>& pts);

    struct HasilArah {
        double F;
        std::vector<Titik> q;
        bool sah;
    };
    // The best of the candidates at 2s, s and the parabola's vertex along one direction,
    // or none when none lowers F0.
    std::optional<HasilArah> arah(const std::vector<Titik>& pts, int i, double F0, double dx, double dy,
                                  std::optional<long> seg = std::nullopt);
};

}  // namespace kavreno::engine
