#include "json_access.hpp"
#include <algorithm>

#include "engine/numerik.hpp"

#include "teks_angka.hpp"

#include <cmath>

namespace kavreno::project {

namespace {

std::string dikutip(std::string_view k) { return "'" + std::string(k) + "'"; }

}  // namespace

const char* nama_jenis(const Json& j) {
    using T = Json::value_t;
    switch (j.type()) {
        case T::null: return "NoneType";
        case T::boolean: return "bool";
        case T::number_integer:
        case T::number_unsigned: return "int";
        case T::number_float: return "float";
        case T::string: return "str";
        case T::array: return "list";
        case T::object: return "dict";
        default: return "object";
    }
}

Json& rekam(Json& j, std::string_view operasi) {
    if (!j.is_object())
        throw AttributeError(std::string("'") + nama_jenis(j) + "' object has no attribute '" + std::string(operasi) + "'");
    return j;
}

const Json& rekam(const Json& j, std::string_view operasi) {
    if (!j.is_object())
        throw AttributeError(std::string("'") + nama_jenis(j) + "' object has no attribute '" + std::string(operasi) + "'");
    return j;
}

const Json* cari(const Json& j, std::string_view k) {
    const Json& r = rekam(j, "get");
    auto it = r.find(k);
    return it == r.end() ? nullptr : &*it;
}

Json* cari(Json& j, std::string_view k) {
    Json& r = rekam(j, "get");
    auto it = r.find(k);
    return it == r.end() ? nullptr : &*it;
}

const Json& kunci(const Json& j, std::string_view k) {
    if (!j.is_object()) {
        if (j.is_array() || j.is_string())
            throw kavreno::TypeError(std::string(nama_jenis(j)) + " indices must be integers or slices, not str");
        throw kavreno::TypeError(std::string("'") + nama_jenis(j) + "' object is not subscriptable");
    }
    auto it = j.find(k);
    if (it == j.end()) throw kavreno::KeyError(dikutip(k));
    return *it;
}

Json& kunci(Json& j, std::string_view k) { return const_cast<Json&>(kunci(static_cast<const Json&>(j), k)); }

bool ada(const Json& j, std::string_view k) { return rekam(j, "get").contains(k); }

Json& setdefault(Json& j, std::string_view k, const Json& nilai) {
    Json& r = rekam(j, "setdefault");
    auto it = r.find(k);
    if (it != r.end()) return *it;
    return r[std::string(k)] = nilai;
}

void atur(Json& j, std::string_view k, Json nilai) {
    if (!j.is_object())
        throw kavreno::TypeError(std::string("'") + nama_jenis(j) + "' object does not support item assignment");
    j[std::string(k)] = std::move(nilai);
}

void buang(Json& j, std::string_view k) {
    Json& r = rekam(j, "pop");
    auto it = r.find(k);
    if (it != r.end()) r.erase(it);
}

const Json& item(const Json& j, std::int64_t i) {
    if (!j.is_array()) {
        if (j.is_object()) throw kavreno::KeyError(teks_int(i));
        throw kavreno::TypeError(std::string("'") + nama_jenis(j) + "' object is not subscriptable");
    }
    std::int64_t n = static_cast<std::int64_t>(j.size());
    std::int64_t k = i < 0 ? i + n : i;
    if (k < 0 || k >= n) throw kavreno::IndexError("list index out of range");
    return j[static_cast<std::size_t>(k)];
}

Json& item(Json& j, std::int64_t i) { return const_cast<Json&>(item(static_cast<const Json&>(j), i)); }

Json& daftar(Json& j) {
    if (!j.is_array()) throw kavreno::TypeError(std::string("'") + nama_jenis(j) + "' object is not a list");
    return j;
}

const Json& daftar(const Json& j) {
    if (!j.is_array()) throw kavreno::TypeError(std::string("'") + nama_jenis(j) + "' object is not a list");
    return j;
}

std::vector<Json*> daftar_rekam(Json& j) {
    std::vector<Json*> out;
    if (j.is_array()) {
        for (Json& e : j) out.push_back(&rekam(e, "setdefault"));
        return out;
    }
    if (j.is_string() || j.is_object()) {
        // Walking text or a record yields texts, which are no records.
        if (!j.empty() && !(j.is_string() && j.get_ref<const std::string&>().empty()))
            throw AttributeError("'str' object has no attribute 'setdefault'");
        return out;
    }
    throw kavreno::TypeError(std::string("'") + nama_jenis(j) + "' object is not iterable");
}

bool benar(const Json& j) {
    using T = Json::value_t;
    switch (j.type()) {
        case T::null: return false;
        case T::boolean: return j.get<bool>();
        case T::number_integer: return j.get<std::int64_t>() != 0;
        case T::number_unsigned: return j.get<std::uint64_t>() != 0;
        case T::number_float: return j.get<double>() != 0.0;
        case T::string: return !j.get_ref<const std::string&>().empty();
        case T::array:
        case T::object: return !j.empty();
        default: return true;
    }
}

std::int64_t panjang(const Json& j) {
    if (j.is_array() || j.is_object()) return static_cast<std::int64_t>(j.size());
    if (j.is_string()) return static_cast<std::int64_t>(jumlah_karakter(j.get_ref<const std::string&>()));
    throw kavreno::TypeError(std::string("object of type '") + nama_jenis(j) + "' has no len()");
}

double angka(const Json& j) {
    if (j.is_number_float()) return j.get<double>();
    if (j.is_number_integer() && !j.is_number_unsigned()) return static_cast<double>(j.get<std::int64_t>());
    if (j.is_number_unsigned()) return static_cast<double>(j.get<std::uint64_t>());
    if (j.is_boolean()) return j.get<bool>() ? 1.0 : 0.0;
    throw kavreno::TypeError(std::string("a number is required, not '") + nama_jenis(j) + "'");
}

std::int64_t ke_int(const Json& j) {
    if (j.is_number_integer() && !j.is_number_unsigned()) return j.get<std::int64_t>();
    if (j.is_boolean()) return j.get<bool>() ? 1 : 0;
    if (j.is_number_unsigned()) {
        std::uint64_t u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) throw kavreno::TypeError("integer too large");
        return static_cast<std::int64_t>(u);
    }
    if (j.is_number_float()) {
        double v = j.get<double>();
        // 2^63 is exact; the doubles of [-2^63, 2^63) fit.
        if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0))
            throw kavreno::TypeError("cannot convert float " + teks_angka(v) + " to integer");
        return static_cast<std::int64_t>(v);
    }
    throw kavreno::TypeError(std::string("int() argument must be a number, not '") + nama_jenis(j) + "'");
}

const std::string& teks(const Json& j) {
    if (!j.is_string()) throw kavreno::TypeError(std::string("a text is required, not '") + nama_jenis(j) + "'");
    return j.get_ref<const std::string&>();
}

double angka_atau(const Json& rec, std::string_view k, double bawaan) {
    const Json* v = cari(rec, k);
    return v ? angka(*v) : bawaan;
}

const Json& daftar_atau(const Json& rec, std::string_view k) {
    static const Json kosong = Json::array();
    const Json* v = cari(rec, k);
    return (v == nullptr || v->is_null()) ? kosong : daftar(*v);
}

const Json& rekam_atau(const Json& rec, std::string_view k) {
    static const Json kosong = Json::object();
    const Json* v = cari(rec, k);
    return (v == nullptr || v->is_null()) ? kosong : *v;
}

engine::Polyline polyline(const Json& j) {
    const auto& titik = daftar(j).get_ref<const Json::array_t&>();
    engine::Polyline out;
    out.reserve(titik.size());
    for (const Json& p : titik) {
        const Json& t = daftar(p);
        out.push_back({angka_ke(t, 0), angka_ke(t, 1)});
    }
    return out;
}

engine::Polyline urut_xy(engine::Polyline p) {
    std::stable_sort(p.begin(), p.end(), [](const engine::Titik& a, const engine::Titik& b) {
        engine::KurangNaN k;
        if (k(a.x, b.x)) return true;
        if (k(b.x, a.x)) return false;
        return k(a.y, b.y);
    });
    return p;
}

}  // namespace kavreno::project
