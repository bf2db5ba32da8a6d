// The undo and redo stacks of a document: the newest state held whole, every older one as
// what differs from the state after it, so that a step costs memory in proportion to its change.
#pragma once

#include "project/core/json_berkas.hpp"
#include "project/core/simpan.hpp"
#include "project/core/skema_berkas.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kavreno::app {

using project::Json;

// A project on an undo or redo stack: never changed once stacked, so that an entry can be
// shared (a journal compares with it later) without being copied.
using Snapshot = std::shared_ptr<const Json>;

// What turns one document (the reference) back into another, exactly: the same values of
// the same kinds (1 and 1.0 apart, the bits of every real), the keys in the same order.
struct Selisih;

// How `lama` is rebuilt from `acuan`; none when the two are the same to the bit.
std::shared_ptr<const Selisih> selisih(const Json& lama, const Json& acuan);
// `lama` rebuilt from the reference its difference was taken against.
Json bangun(const Json& acuan, const Selisih* s);
// The same document to the bit: kinds, bits of reals, key order (the project layer's test, which
// the stacks share with the stores of kept geometry and the file's round trip).
using project::sama_persis;
// About the bytes a document holds in memory (for the bound of the undo history).
std::size_t ukuran_json(const Json& v);
// `acuan` turned in place into what `s` rebuilds from it (the same document to the bit as
// `bangun(acuan, s)`); returned, what turns the result back into `acuan`. The parts that
// change are moved, not copied, so the cost follows the change, not the document.
std::shared_ptr<const Selisih> tambal(Json& acuan, const Selisih* s);

// A change from one document to the next, found once for everything that reads it: how the
// new document is rebuilt from the old one, and the bytes the old one holds beyond the new.
struct Perubahan {
    std::shared_ptr<const Selisih> beda;
    std::int64_t lebih = 0;
};
// The change from `lama` to `baru` (beda: selisih(baru, lama)).
Perubahan perubahan(const Json& baru, const Json& lama);
// Where a change may have touched a document, as the command that made it knows: of a
// record, the members named (each with where within it, or none: anywhere in it), every other
// member the same to the bit in both documents; of a list, anything but the first `awal` and
// the last `akhir` items, the same to the bit in both lists (a run of items inserted, taken
// away or changed between them).
struct Jejak {
    std::vector<std::pair<std::string, std::shared_ptr<const Jejak>>> anggota;
    bool larik = false;
    std::size_t awal = 0, akhir = 0;
};
// perubahan(baru, lama) found by looking only where `jejak` says the two may differ: the
// same change, node for node and byte for byte, when everything else is the same to the bit.
Perubahan perubahan(const Json& baru, const Json& lama, const Jejak& jejak);
// The two changes the same: the same nodes, the same values to the bit, the same sizes.
bool sama_perubahan(const Perubahan& a, const Perubahan& b);
// The positions, in order, of the members of a record that a change gives other values (the
// two records holding the same keys in the same order); none when the change does not tell
// them that way (keys added, dropped or moved, or not two records).
std::optional<std::vector<std::size_t>> bagian_berubah(const Perubahan& p);
// Where the change gives other values, as the kind check of the new document reads it.
project::BagianUbah bagian_ubah(const Perubahan& p);
// How much a measure that adds up over a document's parts (`ukur` of a record or list is a
// constant and the sum over its members or items, `per_unsur` more for each item of a list,
// members of the same key adding the same) grows from `lama` to `baru` in the member at
// position i of a record (one of bagian_berubah's): measured over what changed alone.
std::int64_t ubah_ukuran(const Perubahan& p, std::size_t i, const Json& baru, const Json& lama,
                         const std::function<std::int64_t(const Json&)>& ukur, std::int64_t per_unsur);

class Tumpukan {
public:
    std::size_t size() const { return isi_.size(); }
    bool empty() const { return isi_.empty(); }
    void clear() { isi_.clear(); }

    // The newest state, held whole (rebuilt first when it is held as its difference from
    // the state the last step took off).
    const Snapshot& back() const;
    // Any state, rebuilt from the newest when it is held as a difference.
    Snapshot operator[](std::size_t i) const;
    Snapshot front() const { return (*this)[0]; }

    // A state on top; the one below it is from now on held as its difference from it.
    void push_back(Snapshot s);
    // The newest state taken off; the one below it is held whole again.
    Snapshot ambil();
    void pop_back() { (void)ambil(); }
    // The `n` oldest states dropped.
    void buang_awal(std::size_t n);

    // One step of undo or redo: `kini` onto `ke`, the newest state of `dari` (not empty) taken
    // off and returned. The newest state of each stack stays held as its difference from the
    // project the step returns, and a project held by nothing else is turned into the next in
    // place, so that a run of steps costs what the steps change, not the project each.
    static Snapshot langkah(Tumpukan& dari, Tumpukan& ke, Snapshot kini);

    // The newest state, held whole and by nothing but this stack, turned into its difference
    // from `acuan` (the state that follows it), and its document, changed in place into the
    // same document as `acuan` to the bit, handed out: what the next change starts from,
    // neither copied from `acuan` nor freed. None, and nothing changed, when the newest state
    // is not held so.
    std::optional<Json> lepas_atas(const Snapshot& acuan);
    // The same with the change from the newest state to `acuan` already found.
    std::optional<Json> lepas_atas(const Snapshot& acuan, const Perubahan& p);

    // About the bytes the stack holds.
    std::size_t ukuran() const;

    // Every state now on the stack marked as older than a member the owner has just written
    // outside the history (states stacked later are not); whether the newest state is so.
    void tandai_sebelum_luar();
    bool atas_sebelum_luar() const;

    // The same states, oldest to newest, to the bit (the same entries are the same states).
    bool operator==(const Tumpukan& o) const;

private:
    struct Entri {
        // The state itself (the newest), or none when it is held as a difference.
        Snapshot utuh;
        // The state from the one above it; none with no `utuh` when the two are the same.
        std::shared_ptr<const Selisih> beda;
        // The newest state held as its difference from this document (the project a step
        // returned) rather than whole; none otherwise.
        Snapshot acuan;
        // The bytes counted for the state: held whole or from `acuan`, the whole state's.
        std::size_t ukuran = 0;
        // Held as a difference: the bytes the state above (or `acuan`) holds beyond this one.
        std::int64_t selisih_ukuran = 0;
        // Held from `acuan`: the bytes of the difference itself.
        std::size_t ukuran_beda = 0;
        // Older than the owner's last write outside the history (tandai_sebelum_luar).
        bool sebelum_luar = false;
    };
    // The newest state held whole again when it is held from `acuan`.
    void utuhkan_atas() const;
    // The newest state turned into its difference from `s`, which goes on top next; the size
    // of `s`, or -1 when the stack is empty.
    std::int64_t turunkan_atas(const Snapshot& s);
    mutable std::vector<Entri> isi_;
};

}  // namespace kavreno::app
