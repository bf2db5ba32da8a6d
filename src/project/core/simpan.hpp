// Results of costly geometry kept per thread and found again by the exact input they were
// made from, so that an edit which leaves the section alone does not build it again.
#pragma once

#include "json_berkas.hpp"

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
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

// The input of one kept result: document values picked from a project, each present or
// missing. Two inputs match when both miss the same values and hold the others alike to
// the bit (sama_persis).
using Masukan = std::vector<const Json*>;

namespace rinci {
// Registers the emptying of one of this thread's stores.
void daftar_pengosong(std::function<void()> f);

// An input written out flat: for each value (or its absence) its kind, then its bits,
// lengths and texts, so that two inputs are written alike exactly when they match. A kept
// input is then one block of memory however large the section it holds, copied and freed
// at once rather than node by node.
std::string tulis_masukan(const Masukan& m);
// Whether m is the input that tulis_masukan wrote as tulisan.
bool masukan_cocok(std::string_view tulisan, const Masukan& m);
}  // namespace rinci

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
            if (!rinci::masukan_cocok(it->first, m)) continue;
            if (it != isi_.begin()) isi_.splice(isi_.begin(), isi_, it);
            return isi_.front().second;
        }
        return nullptr;
    }

    void simpan(const Masukan& m, std::shared_ptr<const Nilai> v) {
        isi_.emplace_front(rinci::tulis_masukan(m), std::move(v));
        while (isi_.size() > kapasitas_) isi_.pop_back();
    }

private:
    std::size_t kapasitas_;
    std::list<std::pair<std::string, std::shared_ptr<const Nilai>>> isi_;
};

}  // namespace kavreno::project
