// The vocabulary of the command language: the row tables and their fields, the choice
// settings, the value parser, the reply number format and the addressing of tables and rows.
#pragma once

#include "session.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavreno::app {

// The unit kinds: display quantities of the unit table, the degree sign, or none ("").
inline constexpr std::string_view L = "length";
inline constexpr std::string_view S = "stress";
inline constexpr std::string_view W = "unit_weight";
inline constexpr std::string_view F = "force";
inline constexpr std::string_view LF = "line_force";
inline constexpr std::string_view DEG = "\u00b0";

// One field: its kind ("text", "bool", "float" or "choice"), its unit kind, and the
// inclusive bounds (an integer or a real, printed as such) or the choice list.
struct Spec {
    std::string kind;
    std::string unit;          // "" for none
    Json low = nullptr;         // null: no bound
    Json high = nullptr;
    std::vector<Json> choices;  // the accepted values of a choice, in order
};

using Fields = std::vector<std::pair<std::string, Spec>>;

struct Tabel {
    std::string nama;
    std::string path;  // dotted keys from the top of the document to the list of rows
    Fields fields;
};

const std::vector<Tabel>& TABLES();
const Tabel* cari_tabel(std::string_view nama);
const Spec* cari_field(const Fields& f, std::string_view nama);
// The field of a row that a dotted input path names ("materials.1.piezo"), or nullptr.
const Spec* field_jalur(std::string_view jalur);
const Fields& XY();
// The thirteen single settings that are choices, by dotted path.
const std::vector<std::pair<std::string, std::vector<Json>>>& CHOICES();
const std::vector<Json>* cari_choice(std::string_view path);

// A typed value read by its field description: a truth value, the choice as given, a finite number
// within the bounds (a decimal comma accepted) or the text. CommandError beginning with
// `where` otherwise.
Json _parse(const Json& raw, const Spec& spec, std::string_view where);

// The ".6g" text of a number; integers in digits, texts whole, True/False/None. A reply says
// a value whole, however long; only the history cuts what it stores of the reply.
std::string _num(const Json& v);
std::string _num(double v);

// (record, key) of a point table by name, or (nullptr, "") for no point-table name.
// CommandError when the N of a numbered name is outside the list.
std::pair<Json*, std::string> _point_table(Json& d, std::string_view name);

// Refuses, with a CommandError that says what to change instead, an edit of data that the
// commit rebuilds: in the base-box form the interfaces (points.N, geometry.interfaces…)
// and the model bottom follow from the base layers and the soil polygons, so a change
// made to them directly would be dropped. `d` is the draft with the edit made (in the
// display units `system`; `baseline` the project it was made from) and `nama` the table
// word or input path edited: a value equal to the one the rebuild gives is no change and
// is let through.
void tolak_turunan(const Json& d, std::string_view nama, std::string_view system, const Json& baseline);

// The rows of a table (the document's own list) and the fields of one row.
std::pair<Json*, const Fields*> _rows(Json& d, std::string_view name);

// The position from 0 of row word n (counted from 1) in rows.
std::size_t _index(const Json& rows, std::string_view n, std::string_view name);

}  // namespace kavreno::app
