#include "tumpukan.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>

namespace kavreno::app {

// One node of a difference: the old value whole, or a record or list whose parts are taken
// from the reference where they are the same.
struct Selisih {
    enum class Jenis : unsigned char {
        Ganti,  // `nilai` is the old value
        Rekam,  // a record: the parts of `anak` rebuilt, the others taken from the reference
        Larik,  // a list of the reference's length: likewise
        Potong  // a list: `awal` items of the reference, then `nilai`'s, then its last `akhir`
    };
    Jenis jenis = Jenis::Ganti;
    Json nilai;
    // Rekam: the old record's keys in order when they are not the reference's; each key
    // takes its part from the reference's part of the same key.
    std::vector<std::string> kunci;
    bool kunci_sendiri = false;
    // The position (in the old value) of each part that differs, and how it is rebuilt.
    std::vector<std::pair<std::size_t, std::shared_ptr<const Selisih>>> anak;
    std::size_t awal = 0, akhir = 0;
    std::size_t ukuran = 0;
};

namespace {

using Obj = Json::object_t;
using Arr = Json::array_t;

// The growth of a project (bytes) past which a change keeps the state below it whole.
constexpr std::int64_t BATAS_TUMBUH = std::int64_t(1) << 20;

// The i-th key and value of a record (the record's own [] takes a key).
const std::pair<const std::string, Json>& di(const Obj& o, std::size_t i) { return *(o.begin() + static_cast<std::ptrdiff_t>(i)); }

std::shared_ptr<Selisih> ganti(const Json& lama) {
    auto s = std::make_shared<Selisih>();
    s->jenis = Selisih::Jenis::Ganti;
    s->nilai = lama;
    s->ukuran = sizeof(Selisih) + ukuran_json(lama);
    return s;
}

// The bytes of a record's slot for a key.
std::int64_t slot(const std::string& k) {
    return static_cast<std::int64_t>(sizeof(std::pair<const std::string, Json>) + (k.size() > 15 ? k.size() + 17 : 0));
}
std::int64_t besar(const Json& v) { return static_cast<std::int64_t>(ukuran_json(v)); }

// Each walk adds to `d` the bytes the reference holds beyond the old value, so that the
// reference's size follows from the old one's without a walk of its own.
std::shared_ptr<const Selisih> beda(const Json& a, const Json& b, std::int64_t& d);

// Files the difference c of member or item i under s, which is made (of kind j) with the first
// one: a record or list in which nothing differs gets no node.
void tambah_anak(std::shared_ptr<Selisih>& s, Selisih::Jenis j, std::size_t i, std::shared_ptr<const Selisih> c) {
    if (!s) {
        s = std::make_shared<Selisih>();
        s->jenis = j;
        s->ukuran = sizeof(Selisih);
    }
    s->ukuran += c->ukuran + 24;
    s->anak.emplace_back(i, std::move(c));
}

std::shared_ptr<const Selisih> beda_rekam(const Json& a, const Json& b, std::int64_t& d) {
    const Obj& x = a.get_ref<const Obj&>();
    const Obj& y = b.get_ref<const Obj&>();
    if (x.empty()) {
        // Two empty records are the same: no node, as for every other part that is the same.
        if (y.empty()) return nullptr;
        d += besar(b) - besar(a);
        return ganti(a);
    }
    bool urutan_sama = x.size() == y.size();
    for (std::size_t i = 0; urutan_sama && i < x.size(); ++i) urutan_sama = di(x, i).first == di(y, i).first;
    if (urutan_sama) {
        // A node only where something differs: most records of a project are the same.
        std::shared_ptr<Selisih> s;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (auto c = beda(di(x, i).second, di(y, i).second, d)) tambah_anak(s, Selisih::Jenis::Rekam, i, std::move(c));
        return s;
    }
    auto s = std::make_shared<Selisih>();
    s->jenis = Selisih::Jenis::Rekam;
    s->ukuran = sizeof(Selisih);
    s->kunci_sendiri = true;
    std::vector<char> dipakai(y.size(), 0);
    std::unordered_map<std::string_view, std::size_t> posisi;
    for (std::size_t j = 0; j < y.size(); ++j) posisi.emplace(di(y, j).first, j);
    for (std::size_t i = 0; i < x.size(); ++i) {
        s->kunci.push_back(di(x, i).first);
        s->ukuran += 32 + di(x, i).first.size();
        const auto it = posisi.find(di(x, i).first);
        std::shared_ptr<const Selisih> c;
        if (it == posisi.end()) {
            c = ganti(di(x, i).second);
            d -= slot(di(x, i).first) + besar(di(x, i).second);
        } else {
            dipakai[it->second] = 1;
            c = beda(di(x, i).second, di(y, it->second).second, d);
        }
        if (c) tambah_anak(s, Selisih::Jenis::Rekam, i, std::move(c));
    }
    for (std::size_t j = 0; j < y.size(); ++j)
        if (!dipakai[j]) d += slot(di(y, j).first) + besar(di(y, j).second);
    return s;
}

// Two lists of reals the same to the bit (a point of a line, the bulk of a section), told
// without a call for each number; false for anything else, which the walk then compares.
bool riil_sama(const Json& a, const Json& b) {
    if (!a.is_array() || !b.is_array()) return false;
    const Arr& p = a.get_ref<const Arr&>();
    const Arr& q = b.get_ref<const Arr&>();
    if (p.size() != q.size()) return false;
    for (std::size_t k = 0; k < p.size(); ++k)
        if (!p[k].is_number_float() || !q[k].is_number_float() ||
            std::bit_cast<std::uint64_t>(*p[k].get_ptr<const Json::number_float_t*>()) !=
                std::bit_cast<std::uint64_t>(*q[k].get_ptr<const Json::number_float_t*>()))
            return false;
    return true;
}

// `sama_awal` items at the start of both lists and `sama_akhir` at their end are known to be the
// same to the bit: the walk starts past them, finding what it would find comparing them.
std::shared_ptr<const Selisih> beda_larik(const Json& a, const Json& b, std::int64_t& d, std::size_t sama_awal = 0,
                                          std::size_t sama_akhir = 0) {
    const Arr& x = a.get_ref<const Arr&>();
    const Arr& y = b.get_ref<const Arr&>();
    if (x.size() == y.size()) {
        // A node only where something differs: most lists (a ground's points) are the same.
        std::shared_ptr<Selisih> s;
        const std::size_t ujung = x.size() - std::min(sama_akhir, x.size());
        for (std::size_t i = std::min(sama_awal, x.size()); i < ujung; ++i) {
            if (riil_sama(x[i], y[i])) continue;
            if (auto c = beda(x[i], y[i], d)) tambah_anak(s, Selisih::Jenis::Larik, i, std::move(c));
        }
        if (!s) return nullptr;
        // Most items changed: the list whole is smaller than its parts.
        if (s->anak.size() * 4 > x.size()) {
            auto g = ganti(a);
            if (g->ukuran < s->ukuran) return g;
        }
        return s;
    }
    // Items added or taken away: what the two share at either end is taken from the reference.
    auto s = std::make_shared<Selisih>();
    s->ukuran = sizeof(Selisih);
    s->jenis = Selisih::Jenis::Potong;
    const std::size_t m = std::min(x.size(), y.size());
    std::size_t p = std::min(sama_awal, m);
    while (p < m && sama_persis(x[p], y[p])) ++p;
    std::size_t q = std::min(sama_akhir, m - p);
    while (q < m - p && sama_persis(x[x.size() - 1 - q], y[y.size() - 1 - q])) ++q;
    s->awal = p;
    s->akhir = q;
    s->nilai = Json::array();
    Arr& tengah = s->nilai.get_ref<Arr&>();
    tengah.reserve(x.size() - p - q);
    for (std::size_t i = p; i < x.size() - q; ++i) {
        tengah.push_back(x[i]);
        d -= static_cast<std::int64_t>(sizeof(Json)) + besar(x[i]);
    }
    for (std::size_t i = p; i < y.size() - q; ++i) d += static_cast<std::int64_t>(sizeof(Json)) + besar(y[i]);
    s->ukuran += ukuran_json(s->nilai);
    return s;
}

std::shared_ptr<const Selisih> beda(const Json& a, const Json& b, std::int64_t& d) {
    if (a.type() == b.type()) {
        if (a.is_object()) return beda_rekam(a, b, d);
        if (a.is_array()) return beda_larik(a, b, d);
    }
    if (sama_persis(a, b)) return nullptr;
    auto g = ganti(a);
    d += besar(b) - static_cast<std::int64_t>(g->ukuran - sizeof(Selisih));
    return g;
}

}  // namespace

std::size_t ukuran_json(const Json& v) {
    // A value's own slot is counted by whatever holds it; the heap behind it here.
    switch (v.type()) {
        case Json::value_t::object: {
            std::size_t n = 32;
            for (const auto& [k, x] : v.get_ref<const Obj&>())
                n += sizeof(std::pair<const std::string, Json>) + (k.size() > 15 ? k.size() + 17 : 0) + ukuran_json(x);
            return n;
        }
        case Json::value_t::array: {
            std::size_t n = 40;
            for (const Json& x : v.get_ref<const Arr&>()) n += sizeof(Json) + ukuran_json(x);
            return n;
        }
        case Json::value_t::string: {
            const std::size_t k = v.get_ref<const std::string&>().size();
            return 48 + (k > 15 ? k + 17 : 0);
        }
        case Json::value_t::binary:
            return 64 + v.get_binary().size();
        default:
            return 0;
    }
}

std::shared_ptr<const Selisih> selisih(const Json& lama, const Json& acuan) {
    std::int64_t d = 0;
    return beda(lama, acuan, d);
}

Json bangun(const Json& acuan, const Selisih* s) {
    if (!s) return acuan;
    switch (s->jenis) {
        case Selisih::Jenis::Ganti:
            return s->nilai;
        case Selisih::Jenis::Rekam: {
            const Obj& y = acuan.get_ref<const Obj&>();
            Json out = Json::object();
            Obj& o = out.get_ref<Obj&>();
            auto c = s->anak.begin();
            if (!s->kunci_sendiri) {
                o.reserve(y.size());
                for (std::size_t i = 0; i < y.size(); ++i) {
                    if (c != s->anak.end() && c->first == i) {
                        o.emplace_back(di(y, i).first, bangun(di(y, i).second, c->second.get()));
                        ++c;
                    } else {
                        o.emplace_back(di(y, i).first, di(y, i).second);
                    }
                }
                return out;
            }
            std::unordered_map<std::string_view, std::size_t> posisi;
            for (std::size_t j = 0; j < y.size(); ++j) posisi.emplace(di(y, j).first, j);
            o.reserve(s->kunci.size());
            for (std::size_t i = 0; i < s->kunci.size(); ++i) {
                const std::string& k = s->kunci[i];
                const auto it = posisi.find(k);
                if (c != s->anak.end() && c->first == i) {
                    // A part of its own (Ganti) needs no reference.
                    o.emplace_back(k, bangun(it == posisi.end() ? Json() : di(y, it->second).second, c->second.get()));
                    ++c;
                } else {
                    o.emplace_back(k, di(y, it->second).second);
                }
            }
            return out;
        }
        case Selisih::Jenis::Larik: {
            const Arr& y = acuan.get_ref<const Arr&>();
            Json out = Json::array();
            Arr& o = out.get_ref<Arr&>();
            o.reserve(y.size());
            auto c = s->anak.begin();
            for (std::size_t i = 0; i < y.size(); ++i) {
                if (c != s->anak.end() && c->first == i) {
                    o.push_back(bangun(y[i], c->second.get()));
                    ++c;
                } else {
                    o.push_back(y[i]);
                }
            }
            return out;
        }
        case Selisih::Jenis::Potong: {
            const Arr& y = acuan.get_ref<const Arr&>();
            const Arr& tengah = s->nilai.get_ref<const Arr&>();
            Json out = Json::array();
            Arr& o = out.get_ref<Arr&>();
            o.reserve(s->awal + tengah.size() + s->akhir);
            o.insert(o.end(), y.begin(), y.begin() + static_cast<std::ptrdiff_t>(s->awal));
            o.insert(o.end(), tengah.begin(), tengah.end());
            o.insert(o.end(), y.end() - static_cast<std::ptrdiff_t>(s->akhir), y.end());
            return out;
        }
    }
    return acuan;
}

namespace {

// A node that holds the old value itself, moved in.
std::shared_ptr<const Selisih> ganti_pindah(Json&& lama) {
    auto s = std::make_shared<Selisih>();
    s->jenis = Selisih::Jenis::Ganti;
    s->nilai = std::move(lama);
    s->ukuran = sizeof(Selisih) + ukuran_json(s->nilai);
    return s;
}

}  // namespace

std::shared_ptr<const Selisih> tambal(Json& y, const Selisih* s) {
    if (!s) return nullptr;
    switch (s->jenis) {
        case Selisih::Jenis::Ganti: {
            auto balik = ganti_pindah(std::move(y));
            y = s->nilai;
            return balik;
        }
        case Selisih::Jenis::Rekam: {
            Obj& o = y.get_ref<Obj&>();
            auto balik = std::make_shared<Selisih>();
            balik->jenis = Selisih::Jenis::Rekam;
            balik->ukuran = sizeof(Selisih);
            if (!s->kunci_sendiri) {
                for (const auto& [i, c] : s->anak)
                    if (auto b = tambal((o.begin() + static_cast<std::ptrdiff_t>(i))->second, c.get())) {
                        balik->ukuran += b->ukuran + 24;
                        balik->anak.emplace_back(i, std::move(b));
                    }
                if (balik->anak.empty()) return nullptr;
                return balik;
            }
            // The keys of the result in their own order, each value moved from the key of
            // the same name; the way back lists the reference's keys in theirs.
            std::unordered_map<std::string_view, std::size_t> posisi;
            for (std::size_t j = 0; j < o.size(); ++j) posisi.emplace(di(o, j).first, j);
            std::vector<std::shared_ptr<const Selisih>> anak_balik(o.size());
            std::vector<char> dipakai(o.size(), 0);
            Obj baru;
            baru.reserve(s->kunci.size());
            auto c = s->anak.begin();
            for (std::size_t i = 0; i < s->kunci.size(); ++i) {
                const std::string& k = s->kunci[i];
                const auto it = posisi.find(k);
                const bool berubah = c != s->anak.end() && c->first == i;
                if (it == posisi.end()) {
                    // Not in the reference: a part of its own (Ganti).
                    baru.emplace_back(k, bangun(Json(), c->second.get()));
                } else {
                    const std::size_t j = it->second;
                    dipakai[j] = 1;
                    Json v = std::move((o.begin() + static_cast<std::ptrdiff_t>(j))->second);
                    if (berubah) anak_balik[j] = tambal(v, c->second.get());
                    baru.emplace_back(k, std::move(v));
                }
                if (berubah) ++c;
            }
            balik->kunci_sendiri = true;
            for (std::size_t j = 0; j < o.size(); ++j) {
                balik->kunci.push_back(di(o, j).first);
                balik->ukuran += 32 + di(o, j).first.size();
                Json& v = (o.begin() + static_cast<std::ptrdiff_t>(j))->second;
                std::shared_ptr<const Selisih> b = dipakai[j] ? std::move(anak_balik[j]) : ganti_pindah(std::move(v));
                if (b) {
                    balik->ukuran += b->ukuran + 24;
                    balik->anak.emplace_back(j, std::move(b));
                }
            }
            Json hasil = Json::object();
            hasil.get_ref<Obj&>() = std::move(baru);
            y = std::move(hasil);
            return balik;
        }
        case Selisih::Jenis::Larik: {
            Arr& a = y.get_ref<Arr&>();
            auto balik = std::make_shared<Selisih>();
            balik->jenis = Selisih::Jenis::Larik;
            balik->ukuran = sizeof(Selisih);
            for (const auto& [i, c] : s->anak)
                if (auto b = tambal(a[i], c.get())) {
                    balik->ukuran += b->ukuran + 24;
                    balik->anak.emplace_back(i, std::move(b));
                }
            if (balik->anak.empty()) return nullptr;
            return balik;
        }
        case Selisih::Jenis::Potong: {
            Arr& a = y.get_ref<Arr&>();
            const Arr& tengah = s->nilai.get_ref<const Arr&>();
            auto balik = std::make_shared<Selisih>();
            balik->jenis = Selisih::Jenis::Potong;
            balik->awal = s->awal;
            balik->akhir = s->akhir;
            balik->nilai = Json::array();
            Arr& keluar = balik->nilai.get_ref<Arr&>();
            const auto mulai = a.begin() + static_cast<std::ptrdiff_t>(s->awal);
            const auto selesai = a.end() - static_cast<std::ptrdiff_t>(s->akhir);
            keluar.assign(std::make_move_iterator(mulai), std::make_move_iterator(selesai));
            const auto p = a.erase(mulai, selesai);
            a.insert(p, tengah.begin(), tengah.end());
            balik->ukuran = sizeof(Selisih) + ukuran_json(balik->nilai);
            return balik;
        }
    }
    return nullptr;
}

// ---- the stack

void Tumpukan::utuhkan_atas() const {
    if (isi_.empty()) return;
    Entri& e = isi_.back();
    if (e.utuh || !e.acuan) return;
    e.utuh = e.beda ? std::make_shared<const Json>(bangun(*e.acuan, e.beda.get())) : e.acuan;
    e.beda.reset();
    e.acuan.reset();
    e.selisih_ukuran = 0;
    e.ukuran_beda = 0;
}

const Snapshot& Tumpukan::back() const {
    utuhkan_atas();
    return isi_.back().utuh;
}

Snapshot Tumpukan::operator[](std::size_t i) const {
    utuhkan_atas();
    const std::size_t n = isi_.size();
    if (isi_[i].utuh) return isi_[i].utuh;
    Snapshot kini = isi_.back().utuh;
    for (std::size_t j = n - 1; j-- > i;) kini = std::make_shared<const Json>(bangun(*kini, isi_[j].beda.get()));
    return kini;
}

std::int64_t Tumpukan::turunkan_atas(const Snapshot& s) {
    if (isi_.empty()) return -1;
    Entri& atas = isi_.back();
    if (!atas.utuh && atas.acuan == s) {
        // Held from the very document that goes above it: the difference stands as it is.
        const std::int64_t u = static_cast<std::int64_t>(atas.ukuran) + atas.selisih_ukuran;
        atas.acuan.reset();
        atas.ukuran = atas.ukuran_beda;
        atas.ukuran_beda = 0;
        return std::max<std::int64_t>(u, 0);
    }
    utuhkan_atas();
    // The same document stacked twice shares it; the one below is then held as nothing.
    // The new state's size follows from the old one's and what differs.
    std::int64_t d = 0;
    if (atas.utuh != s) atas.beda = beda(*atas.utuh, *s, d);
    const std::int64_t u = static_cast<std::int64_t>(atas.ukuran) + d;
    atas.ukuran = atas.beda ? atas.beda->ukuran : 0;
    atas.selisih_ukuran = d;
    atas.utuh.reset();
    return std::max<std::int64_t>(u, 0);
}

void Tumpukan::push_back(Snapshot s) {
    const std::int64_t u = turunkan_atas(s);
    const std::size_t besar_s = u < 0 ? ukuran_json(*s) : static_cast<std::size_t>(u);
    isi_.push_back(Entri{std::move(s), nullptr, nullptr, besar_s, 0, 0, false});
}

Snapshot Tumpukan::ambil() {
    utuhkan_atas();
    Snapshot atas = std::move(isi_.back().utuh);
    const std::int64_t besar_atas = static_cast<std::int64_t>(isi_.back().ukuran);
    isi_.pop_back();
    if (!isi_.empty()) {
        Entri& e = isi_.back();
        if (e.beda)
            e.utuh = std::make_shared<const Json>(bangun(*atas, e.beda.get()));
        else
            e.utuh = atas;
        e.beda.reset();
        e.ukuran = static_cast<std::size_t>(std::max<std::int64_t>(besar_atas - e.selisih_ukuran, 0));
        e.selisih_ukuran = 0;
    }
    return atas;
}

Snapshot Tumpukan::langkah(Tumpukan& dari, Tumpukan& ke, Snapshot kini) {
    // What `ke` holds is made a difference from `kini` before `kini` is changed below.
    const std::int64_t u_kini = ke.turunkan_atas(kini);
    Entri& t = dari.isi_.back();
    Snapshot hasil;
    std::size_t besar_hasil = 0;
    if (!t.utuh && t.acuan == kini) {
        besar_hasil = t.ukuran;
        const std::int64_t lebih = t.selisih_ukuran;  // the bytes `kini` holds beyond `hasil`
        const std::size_t besar_kini =
            static_cast<std::size_t>(std::max<std::int64_t>(static_cast<std::int64_t>(t.ukuran) + lebih, 0));
        t.acuan.reset();
        if (kini.use_count() == 1) {
            // Held by nothing else: changed in place, and what changes back kept for `ke`. The
            // result is a new document (not the old one's address), so that nothing that
            // remembers the old document takes the new one for it.
            Json j = std::move(*std::const_pointer_cast<Json>(kini));
            kini.reset();
            std::shared_ptr<const Selisih> balik = tambal(j, t.beda.get());
            hasil = std::make_shared<const Json>(std::move(j));
            const std::size_t ub = balik ? balik->ukuran : 0;
            ke.isi_.push_back(Entri{nullptr, std::move(balik), hasil, besar_kini, -lebih, ub, false});
        } else {
            hasil = std::make_shared<const Json>(bangun(*kini, t.beda.get()));
            ke.isi_.push_back(Entri{std::move(kini), nullptr, nullptr, besar_kini, 0, 0, false});
        }
    } else {
        dari.utuhkan_atas();
        hasil = std::move(t.utuh);
        besar_hasil = t.ukuran;
        const std::size_t besar_kini = u_kini < 0 ? ukuran_json(*kini) : static_cast<std::size_t>(u_kini);
        ke.isi_.push_back(Entri{std::move(kini), nullptr, nullptr, besar_kini, 0, 0, false});
    }
    dari.isi_.pop_back();
    if (!dari.isi_.empty()) {
        // The state below was a difference from `hasil` already: it is held from it.
        Entri& e = dari.isi_.back();
        e.acuan = hasil;
        e.ukuran_beda = e.ukuran;
        const std::int64_t u = static_cast<std::int64_t>(besar_hasil) - e.selisih_ukuran;
        e.ukuran = static_cast<std::size_t>(std::max<std::int64_t>(u, 0));
    }
    return hasil;
}

Perubahan perubahan(const Json& baru, const Json& lama) {
    Perubahan p;
    p.beda = beda(baru, lama, p.lebih);
    return p;
}

namespace {

// beda(a, b) looking only where `j` says the two may differ (none: everywhere).
std::shared_ptr<const Selisih> beda_jejak(const Json& a, const Json& b, const Jejak* j, std::int64_t& d) {
    if (!j) return beda(a, b, d);
    if (j->larik) {
        if (!a.is_array() || !b.is_array()) return beda(a, b, d);
        return beda_larik(a, b, d, j->awal, j->akhir);
    }
    if (!a.is_object() || !b.is_object()) return beda(a, b, d);
    const Obj& x = a.get_ref<const Obj&>();
    const Obj& y = b.get_ref<const Obj&>();
    bool urutan_sama = !x.empty() && x.size() == y.size();
    for (std::size_t i = 0; urutan_sama && i < x.size(); ++i) urutan_sama = di(x, i).first == di(y, i).first;
    // Keys added, dropped or moved: the whole walk, which lists the keys.
    if (!urutan_sama) return beda(a, b, d);
    std::vector<std::pair<std::size_t, const Jejak*>> dilihat;
    dilihat.reserve(j->anggota.size());
    for (const auto& [k, sub] : j->anggota)
        for (std::size_t i = 0; i < x.size(); ++i)
            if (di(x, i).first == k) {
                dilihat.emplace_back(i, sub.get());
                break;
            }
    std::sort(dilihat.begin(), dilihat.end(), [](const auto& u, const auto& v) { return u.first < v.first; });
    std::shared_ptr<Selisih> s;
    for (std::size_t n = 0; n < dilihat.size(); ++n) {
        const std::size_t i = dilihat[n].first;
        if (n > 0 && dilihat[n - 1].first == i) continue;
        if (auto c = beda_jejak(di(x, i).second, di(y, i).second, dilihat[n].second, d))
            tambah_anak(s, Selisih::Jenis::Rekam, i, std::move(c));
    }
    return s;
}

bool sama_selisih(const Selisih* a, const Selisih* b) {
    if (!a || !b) return a == b;
    if (a->jenis != b->jenis || a->kunci_sendiri != b->kunci_sendiri || a->kunci != b->kunci || a->awal != b->awal ||
        a->akhir != b->akhir || a->ukuran != b->ukuran || a->anak.size() != b->anak.size() ||
        !sama_persis(a->nilai, b->nilai))
        return false;
    for (std::size_t i = 0; i < a->anak.size(); ++i)
        if (a->anak[i].first != b->anak[i].first || !sama_selisih(a->anak[i].second.get(), b->anak[i].second.get()))
            return false;
    return true;
}

}  // namespace

Perubahan perubahan(const Json& baru, const Json& lama, const Jejak& jejak) {
    Perubahan p;
    p.beda = beda_jejak(baru, lama, &jejak, p.lebih);
    return p;
}

bool sama_perubahan(const Perubahan& a, const Perubahan& b) {
    return a.lebih == b.lebih && sama_selisih(a.beda.get(), b.beda.get());
}

std::optional<std::vector<std::size_t>> bagian_berubah(const Perubahan& p) {
    std::vector<std::size_t> out;
    if (!p.beda) return out;
    if (p.beda->jenis != Selisih::Jenis::Rekam || p.beda->kunci_sendiri) return std::nullopt;
    out.reserve(p.beda->anak.size());
    for (const auto& [i, c] : p.beda->anak) out.push_back(i);
    return out;
}

namespace {

project::BagianUbah ubah_dari(const Selisih* s) {
    project::BagianUbah u;
    if (!s) {
        u.semua = false;
        return u;
    }
    switch (s->jenis) {
        case Selisih::Jenis::Ganti: return u;
        case Selisih::Jenis::Rekam:
            if (s->kunci_sendiri) return u;
            [[fallthrough]];
        case Selisih::Jenis::Larik:
            u.semua = false;
            u.anak.reserve(s->anak.size());
            for (const auto& [i, c] : s->anak) u.anak.push_back({i, ubah_dari(c.get())});
            return u;
        case Selisih::Jenis::Potong: {
            // The items between the shared ends are new; those after them only moved.
            u.semua = false;
            const std::size_t n = s->nilai.size();
            u.anak.reserve(n);
            for (std::size_t i = 0; i < n; ++i) u.anak.push_back({s->awal + i, project::BagianUbah{}});
            return u;
        }
    }
    return u;
}

std::int64_t ubah_ukuran_dari(const Selisih* s, const Json& baru, const Json& lama,
                              const std::function<std::int64_t(const Json&)>& ukur, std::int64_t per_unsur) {
    if (!s) return 0;
    switch (s->jenis) {
        case Selisih::Jenis::Ganti: break;
        case Selisih::Jenis::Rekam: {
            if (s->kunci_sendiri) break;
            const Obj& x = baru.get_ref<const Obj&>();
            const Obj& y = lama.get_ref<const Obj&>();
            std::int64_t d = 0;
            for (const auto& [i, c] : s->anak) d += ubah_ukuran_dari(c.get(), di(x, i).second, di(y, i).second, ukur, per_unsur);
            return d;
        }
        case Selisih::Jenis::Larik: {
            const Arr& x = baru.get_ref<const Arr&>();
            const Arr& y = lama.get_ref<const Arr&>();
            std::int64_t d = 0;
            for (const auto& [i, c] : s->anak) d += ubah_ukuran_dari(c.get(), x[i], y[i], ukur, per_unsur);
            return d;
        }
        case Selisih::Jenis::Potong: {
            const Arr& x = baru.get_ref<const Arr&>();
            const Arr& y = lama.get_ref<const Arr&>();
            std::int64_t d = 0;
            for (std::size_t i = s->awal; i < x.size() - s->akhir; ++i) d += ukur(x[i]) + per_unsur;
            for (std::size_t i = s->awal; i < y.size() - s->akhir; ++i) d -= ukur(y[i]) + per_unsur;
            return d;
        }
    }
    return ukur(baru) - ukur(lama);
}

}  // namespace

project::BagianUbah bagian_ubah(const Perubahan& p) { return ubah_dari(p.beda.get()); }

std::int64_t ubah_ukuran(const Perubahan& p, std::size_t i, const Json& baru, const Json& lama,
                         const std::function<std::int64_t(const Json&)>& ukur, std::int64_t per_unsur) {
    const Selisih* s = p.beda.get();
    if (!s) return 0;
    for (const auto& [k, c] : s->anak)
        if (k == i)
            return ubah_ukuran_dari(c.get(), di(baru.get_ref<const Obj&>(), i).second,
                                    di(lama.get_ref<const Obj&>(), i).second, ukur, per_unsur);
    return 0;
}

std::optional<Json> Tumpukan::lepas_atas(const Snapshot& acuan) {
    if (isi_.empty() || !acuan) return std::nullopt;
    const Entri& e = isi_.back();
    if (!e.utuh || e.utuh.use_count() != 1 || e.utuh == acuan) return std::nullopt;
    // How `acuan` is rebuilt from the state: the walk the next push would make the other way.
    return lepas_atas(acuan, perubahan(*acuan, *e.utuh));
}

std::optional<Json> Tumpukan::lepas_atas(const Snapshot& acuan, const Perubahan& p) {
    if (isi_.empty() || !acuan) return std::nullopt;
    Entri& e = isi_.back();
    if (!e.utuh || e.utuh.use_count() != 1 || e.utuh == acuan) return std::nullopt;
    // A change that makes the project much larger (a long value typed in, a file's worth of
    // points) leaves the state below whole: turned into the new project it would hold the new
    // bytes a second time, where the state below holds none of them.
    if (-p.lebih > BATAS_TUMBUH) return std::nullopt;
    Json j = std::move(*std::const_pointer_cast<Json>(e.utuh));
    e.utuh.reset();
    e.beda = tambal(j, p.beda.get());
    e.acuan = acuan;
    // The bytes `acuan` holds beyond the state.
    e.selisih_ukuran = -p.lebih;
    e.ukuran_beda = e.beda ? e.beda->ukuran : 0;
    return j;
}

void Tumpukan::tandai_sebelum_luar() {
    for (Entri& e : isi_) e.sebelum_luar = true;
}

bool Tumpukan::atas_sebelum_luar() const { return !isi_.empty() && isi_.back().sebelum_luar; }

void Tumpukan::buang_awal(std::size_t n) {
    if (n >= isi_.size()) {
        isi_.clear();
        return;
    }
    isi_.erase(isi_.begin(), isi_.begin() + static_cast<std::ptrdiff_t>(n));
}

std::size_t Tumpukan::ukuran() const {
    std::size_t n = 0;
    for (const Entri& e : isi_) n += e.ukuran + sizeof(Entri);
    return n;
}

bool Tumpukan::operator==(const Tumpukan& o) const {
    if (isi_.size() != o.isi_.size()) return false;
    utuhkan_atas();
    o.utuhkan_atas();
    // From the top down: a state is the same when it is the same entry as the other's and the
    // states above are the same, else when the two rebuild to the same document to the bit.
    Snapshot a, b;
    bool sama_atas = true;
    for (std::size_t i = isi_.size(); i-- > 0;) {
        const Entri& x = isi_[i];
        const Entri& y = o.isi_[i];
        const bool entri_sama = x.utuh == y.utuh && x.beda == y.beda;
        a = x.utuh ? x.utuh : std::make_shared<const Json>(bangun(*a, x.beda.get()));
        b = y.utuh ? y.utuh : std::make_shared<const Json>(bangun(*b, y.beda.get()));
        sama_atas = (entri_sama && (x.utuh || sama_atas)) || a == b || sama_persis(*a, *b);
        if (!sama_atas) return false;
    }
    return true;
}

}  // namespace kavreno::app
