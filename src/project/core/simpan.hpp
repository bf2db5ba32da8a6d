// Results of costly geometry kept per thread and found again by the exact input they were
// made from, so that an edit which leaves the section alone does not build it again.
#pragma once

#include "json_berkas.hpp"

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kavreno::project {

// Whether two document values are the same to the bit: the same kind (an integer 18 and a
// real 18.0 differ), the same bits of every real number (so 0.0 and -0.0 differ and a NaN
// equals only a NaN of the same bits), the same texts, the same keys in the same order.
// A result made from one of them is therefore the result of the other.
bool sama_persis(const Json& a, const Json& b);

// Empties every store of this thread (the benchmarks use it to measure a cold build).
void kosongkan_simpanan();

namespace rinci {
// Registers the emptying of one of this thread's stores.
void daftar_pengosong(std::function<void()> f);
}  // namespace rinci

// The input of one kept result: document values picked from a project, each present or
// missing. Two inputs match when both miss the same values and hold the others alike to
// the bit (sama_persis).
using Masukan = std::vector<const Json*>;

// A few results of one computation, the most recently used first. A result is found only
// for an input that matches the one it was made from, so a hit gives exactly what the
// computation would give again; an input the store has not seen is computed afresh.
template <class Nilai>
class Simpanan {
public:
    explicit Simpanan(std::size_t kapasitas) : kapasitas_(kapasitas) {
        rinci::daftar_pengosong([this] { isi_.clear(); });
    }
    Simpanan(const Simpanan&) = delete;
    Simpanan& operator=(const Simpanan&) = delete;

    std::shared_ptr<const Nilai> cari(const Masukan& m) {
        for (auto it = isi_.begin(); it != isi_.end(); ++it) {
            if (!cocok(it->first, m)) continue;
            if (it != isi_.begin()) isi_.splice(isi_.begin(), isi_, it);
            return isi_.front().second;
        }
        return nullptr;
    }

    void simpan(const Masukan& m, std::shared_ptr<const Nilai> v) {
        std::vector<std::optional<Json>> salinan;
        salinan.reserve(m.size());
        for (const Json* d : m) salinan.push_back(d ? std::optional<Json>(*d) : std::nullopt);
        isi_.emplace_front(std::move(salinan), std::move(v));
        while (isi_.size() > kapasitas_) isi_.pop_back();
    }

private:
    static bool cocok(const std::vector<std::optional<Json>>& a, const Masukan& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i].has_value() != (b[i] != nullptr)) return false;
            if (a[i] && !sama_persis(*a[i], *b[i])) return false;
        }
        return true;
    }

    std::size_t kapasitas_;
    std::list<std::pair<std::vector<std::optional<Json>>, std::shared_ptr<const Nilai>>> isi_;
};

}  // namespace kavreno::project
