// Checked access to the project document: every read and change of a record or list
// goes through these, and a value of the wrong shape raises one of four structural kinds.
#pragma once

#include "dasar/errors.hpp"
#include "engine/model.hpp"
#include "json_berkas.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavreno::project {

// A record operation (look-up with a default, insertion when absent, removal, listing
// of keys) on null, a number, text or a list raises this; the file reader names it
// "AttributeError" in its damaged-file sentence.
using kavreno::AttributeError;

// The kind of a value as the messages name it: "dict", "list", "str", "int",
// "float", "bool" or "NoneType".
const char* nama_jenis(const Json& j);

// The record itself; AttributeError for any other value.
Json& rekam(Json& j, std::string_view operasi = "get");
const Json& rekam(const Json& j, std::string_view operasi = "get");

// j[k]: the member of a record; KeyError when absent, TypeError when j is no record.
Json& kunci(Json& j, std::string_view k);
const Json& kunci(const Json& j, std::string_view k);

// j.get(k): the member or nullptr when absent; AttributeError when j is no record.
const Json* cari(const Json& j, std::string_view k);
Json* cari(Json& j, std::string_view k);

// Whether the record has the key; AttributeError when j is no record.
bool ada(const Json& j, std::string_view k);

// j.setdefault(k, nilai): inserts a copy behind the existing keys when absent and
// returns the member; AttributeError when j is no record.
Json& setdefault(Json& j, std::string_view k, const Json& nilai);

// j[k] = nilai: replaces a member in its place or appends it; TypeError when j is
// no record.
void atur(Json& j, std::string_view k, Json nilai);

// j.pop(k, None): removes a member when present; AttributeError when j is no record.
void buang(Json& j, std::string_view k);

// j[i] of a list: IndexError outside it (negative indexes count from the end),
// TypeError for anything but a list.
Json& item(Json& j, std::int64_t i);
const Json& item(const Json& j, std::int64_t i);

// The records of a list, for walking it and treating each element as a record:
// null, a number or a flag raise TypeError (not a list); a non-empty text or record
// and any element that is no record raise AttributeError.
std::vector<Json*> daftar_rekam(Json& j);

// The elements of a list; TypeError for anything but a list.
Json& daftar(Json& j);
const Json& daftar(const Json& j);

// The truth value of a document value: null, false, zero, "" and empty lists and
// records are false, everything else (NaN included) true.
bool benar(const Json& j);

// The number of elements of a list or record or characters of a text; TypeError
// otherwise.
std::int64_t panjang(const Json& j);

// A number as a double (a flag as 0 or 1); TypeError for anything else.
double angka(const Json& j);

// angka(item(j, i)) for a coordinate of a point: a real number in the list is read where it
// stands, anything else takes the checked way with its errors.
inline double angka_ke(const Json& j, std::size_t i) {
    if (j.is_array()) {
        const auto& xy = j.get_ref<const Json::array_t&>();
        if (i < xy.size() && xy[i].is_number_float()) return *xy[i].get_ptr<const Json::number_float_t*>();
    }
    return angka(item(j, static_cast<std::int64_t>(i)));
}

// rec.get(k) as a number: its value as a double, or bawaan when the key is absent;
// TypeError for a value that is no number, AttributeError when rec is no record.
double angka_atau(const Json& rec, std::string_view k, double bawaan);

// rec.get(k) where absence and null both mean empty: the list (TypeError for anything
// else) or the value itself, else an empty list or record.
const Json& daftar_atau(const Json& rec, std::string_view k);
const Json& rekam_atau(const Json& rec, std::string_view k);

// A number as an integer, a fraction truncated toward zero (a flag as 0 or 1);
// TypeError for anything else and for NaN and the infinities.
std::int64_t ke_int(const Json& j);

// A text; TypeError for anything else.
const std::string& teks(const Json& j);

// A point list [[x, y], ...] as a polyline; TypeError or IndexError for other shapes.
engine::Polyline polyline(const Json& j);

// Points sorted ascending by x and, at equal x, by y (a line entered in any order).
engine::Polyline urut_xy(engine::Polyline p);

}  // namespace kavreno::project
