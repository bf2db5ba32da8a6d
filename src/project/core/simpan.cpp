#include "simpan.hpp"

#include "engine/geos.hpp"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

namespace kavreno::project {

namespace {

// The bits of a real number of the document.
std::uint64_t bit_riil(const Json& j) { return std::bit_cast<std::uint64_t>(*j.get_ptr<const Json::number_float_t*>()); }

bool sama_bit(const Json& a, const Json& b) { return bit_riil(a) == bit_riil(b); }

// Whether u is a point [x, y] of two real numbers, the bulk of a section.
bool titik_riil(const Json& u) {
    if (!u.is_array()) return false;
    const auto& xy = u.get_ref<const Json::array_t&>();
    return xy.size() == 2 && xy[0].is_number_float() && xy[1].is_number_float();
}

}  // namespace

bool sama_persis(const Json& a, const Json& b) {
    if (&a == &b) return true;
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case Json::value_t::object: {
            if (a.size() != b.size()) return false;
            for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
                if (i.key() != j.key() || !sama_persis(i.value(), j.value())) return false;
            return true;
        }
        case Json::value_t::array: {
            const auto& x = a.get_ref<const Json::array_t&>();
            const auto& y = b.get_ref<const Json::array_t&>();
            if (x.size() != y.size()) return false;
            for (std::size_t i = 0; i < x.size(); ++i) {
                const Json& u = x[i];
                const Json& v = y[i];
                // A point of two real numbers without the walk.
                if (titik_riil(u) && titik_riil(v)) {
                    const auto& p = u.get_ref<const Json::array_t&>();
                    const auto& q = v.get_ref<const Json::array_t&>();
                    if (!sama_bit(p[0], q[0]) || !sama_bit(p[1], q[1])) return false;
                    continue;
                }
                if (!sama_persis(u, v)) return false;
            }
            return true;
        }
        case Json::value_t::number_float:
            return sama_bit(a, b);
        case Json::value_t::number_integer:
            return *a.get_ptr<const Json::number_integer_t*>() == *b.get_ptr<const Json::number_integer_t*>();
        case Json::value_t::number_unsigned:
            return *a.get_ptr<const Json::number_unsigned_t*>() == *b.get_ptr<const Json::number_unsigned_t*>();
        case Json::value_t::string:
            return a.get_ref<const std::string&>() == b.get_ref<const std::string&>();
        case Json::value_t::boolean:
            return a.get<bool>() == b.get<bool>();
        case Json::value_t::binary:
            return a.get_binary() == b.get_binary();
        case Json::value_t::null:
        case Json::value_t::discarded:
            return true;
    }
    return false;
}

namespace {

std::vector<std::function<void()>>& pengosong() {
    // The stores hold geometries of this thread's geometry context, so that context is made
    // first and therefore outlives every store at the thread's end.
    (void)engine::geos::konteks();
    thread_local std::vector<std::function<void()>> daftar;
    return daftar;
}

// The flat writing of inputs. Every value opens with a letter for its kind, and every list,
// record and text gives its length before its parts, so a writing is read back one way only:
// two values are written alike exactly when sama_persis holds between them. Within a list, a
// point of two real numbers (the bulk of a section) is written as 'p' and its two bit
// patterns; writer and reader take that form at the same places.

void tulis_u64(std::string& s, std::uint64_t v) {
    char b[8];
    std::memcpy(b, &v, 8);
    s.append(b, 8);
}

void tulis_nilai(std::string& s, const Json& j) {
    switch (j.type()) {
        case Json::value_t::object:
            s.push_back('o');
            tulis_u64(s, j.size());
            for (auto it = j.begin(); it != j.end(); ++it) {
                const std::string& k = it.key();
                tulis_u64(s, k.size());
                s.append(k);
                tulis_nilai(s, it.value());
            }
            return;
        case Json::value_t::array: {
            const auto& x = j.get_ref<const Json::array_t&>();
            s.push_back('a');
            tulis_u64(s, x.size());
            for (const Json& u : x) {
                if (titik_riil(u)) {
                    const auto& xy = u.get_ref<const Json::array_t&>();
                    s.push_back('p');
                    tulis_u64(s, bit_riil(xy[0]));
                    tulis_u64(s, bit_riil(xy[1]));
                } else {
                    tulis_nilai(s, u);
                }
            }
            return;
        }
        case Json::value_t::string: {
            const std::string& t = j.get_ref<const std::string&>();
            s.push_back('s');
            tulis_u64(s, t.size());
            s.append(t);
            return;
        }
        case Json::value_t::boolean:
            s.push_back('b');
            s.push_back(j.get<bool>() ? '1' : '0');
            return;
        case Json::value_t::number_integer:
            s.push_back('i');
            tulis_u64(s, static_cast<std::uint64_t>(*j.get_ptr<const Json::number_integer_t*>()));
            return;
        case Json::value_t::number_unsigned:
            s.push_back('u');
            tulis_u64(s, *j.get_ptr<const Json::number_unsigned_t*>());
            return;
        case Json::value_t::number_float:
            s.push_back('f');
            tulis_u64(s, bit_riil(j));
            return;
        case Json::value_t::binary: {
            const auto& b = j.get_binary();
            s.push_back('B');
            s.push_back(b.has_subtype() ? '1' : '0');
            tulis_u64(s, b.subtype());
            tulis_u64(s, b.size());
            s.append(reinterpret_cast<const char*>(b.data()), b.size());
            return;
        }
        case Json::value_t::null:
            s.push_back('z');
            return;
        case Json::value_t::discarded:
            s.push_back('d');
            return;
    }
}

// The reader's side: p walks the writing and moves past what matched.
struct Bacaan {
    const char* p;
    const char* akhir;

    bool huruf(char c) {
        if (p == akhir || *p != c) return false;
        ++p;
        return true;
    }
    bool u64(std::uint64_t v) {
        if (akhir - p < 8) return false;
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        p += 8;
        return w == v;
    }
    bool teks(const char* t, std::size_t n) {
        if (!u64(n) || static_cast<std::size_t>(akhir - p) < n || std::memcmp(p, t, n) != 0) return false;
        p += n;
        return true;
    }

    bool nilai(const Json& j) {
        switch (j.type()) {
            case Json::value_t::object:
                if (!huruf('o') || !u64(j.size())) return false;
                for (auto it = j.begin(); it != j.end(); ++it)
                    if (!teks(it.key().data(), it.key().size()) || !nilai(it.value())) return false;
                return true;
            case Json::value_t::array: {
                const auto& x = j.get_ref<const Json::array_t&>();
                if (!huruf('a') || !u64(x.size())) return false;
                for (const Json& u : x) {
                    if (titik_riil(u)) {
                        const auto& xy = u.get_ref<const Json::array_t&>();
                        if (!huruf('p') || !u64(bit_riil(xy[0])) || !u64(bit_riil(xy[1]))) return false;
                    } else if (!nilai(u)) {
                        return false;
                    }
                }
                return true;
            }
            case Json::value_t::string: {
                const std::string& t = j.get_ref<const std::string&>();
                return huruf('s') && teks(t.data(), t.size());
            }
            case Json::value_t::boolean:
                return huruf('b') && huruf(j.get<bool>() ? '1' : '0');
            case Json::value_t::number_integer:
                return huruf('i') && u64(static_cast<std::uint64_t>(*j.get_ptr<const Json::number_integer_t*>()));
            case Json::value_t::number_unsigned:
                return huruf('u') && u64(*j.get_ptr<const Json::number_unsigned_t*>());
            case Json::value_t::number_float:
                return huruf('f') && u64(bit_riil(j));
            case Json::value_t::binary: {
                const auto& b = j.get_binary();
                return huruf('B') && huruf(b.has_subtype() ? '1' : '0') && u64(b.subtype()) &&
                       teks(reinterpret_cast<const char*>(b.data()), b.size());
            }
            case Json::value_t::null:
                return huruf('z');
            case Json::value_t::discarded:
                return huruf('d');
        }
        return false;
    }
};

}  // namespace

namespace rinci {
void daftar_pengosong(std::function<void()> f) { pengosong().push_back(std::move(f)); }

std::string tulis_masukan(const Masukan& m) {
    std::string s;
    tulis_u64(s, m.size());
    for (const Json* d : m) {
        if (d == nullptr) s.push_back('A');
        else tulis_nilai(s, *d);
    }
    return s;
}

bool masukan_cocok(std::string_view tulisan, const Masukan& m) {
    Bacaan b{tulisan.data(), tulisan.data() + tulisan.size()};
    if (!b.u64(m.size())) return false;
    for (const Json* d : m) {
        if (d == nullptr ? !b.huruf('A') : !b.nilai(*d)) return false;
    }
    return b.p == b.akhir;
}
}  // namespace rinci

void kosongkan_simpanan() {
    for (const auto& f : pengosong()) f();
}

}  // namespace kavreno::project
