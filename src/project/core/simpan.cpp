#include "simpan.hpp"

#include "engine/geos.hpp"

#include <bit>
#include <cstdint>

namespace kavreno::project {

namespace {

bool sama_bit(const Json& a, const Json& b) {
    return std::bit_cast<std::uint64_t>(*a.get_ptr<const Json::number_float_t*>()) ==
           std::bit_cast<std::uint64_t>(*b.get_ptr<const Json::number_float_t*>());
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
                // A point [x, y] of two real numbers, the bulk of a section, without the walk.
                if (u.is_array() && v.is_array()) {
                    const auto& p = u.get_ref<const Json::array_t&>();
                    const auto& q = v.get_ref<const Json::array_t&>();
                    if (p.size() == 2 && q.size() == 2 && p[0].is_number_float() && q[0].is_number_float() &&
                        p[1].is_number_float() && q[1].is_number_float()) {
                        if (!sama_bit(p[0], q[0]) || !sama_bit(p[1], q[1])) return false;
                        continue;
                    }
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

}  // namespace

namespace rinci {
void daftar_pengosong(std::function<void()> f) { pengosong().push_back(std::move(f)); }
}  // namespace rinci

void kosongkan_simpanan() {
    for (const auto& f : pengosong()) f();
}

}  // namespace kavreno::project
