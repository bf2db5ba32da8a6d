// Window edits as commands: the words of command lines, the walk over the difference of two
// projects, and the equivalent command lines proved by replaying them on a scratch session.
#pragma once

#include "session.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavreno::app {

// ---- words

// The command-line word that reads back as the value: yes/no, digits, number text, a
// quoted text; none for null, lists, records, non-finite numbers and a text holding both
// quote characters.
std::optional<std::string> _token(const Json& v);
// The point-table word of a point list at a dotted path (geometry.interfaces.1.points →
// points.1), matched on the whole path; none otherwise.
std::optional<std::string> _nama_titik(std::string_view path);
// The name of the soil with this id in the project's materials.
std::optional<std::string> _nama_material(const Json& d, const Json& mid);
// The field words that turn `lama` into `row` of table `tabel` (all fields without `lama`).
std::optional<std::string> _kv_baris(const Json& d, std::string_view tabel, const Json& row,
                                     const Json* lama = nullptr);
// The row a bare "add <tabel>" would append to the project of the current walk.
std::optional<Json> _baris_bawaan(std::string_view tabel);
// Project path of a row table → its table word, and the point-list path of a table word.
std::optional<std::string> _tabel_jalur(std::string_view path);
std::string _tabel_jalur_balik(std::string_view tabel);

// The walk's context: the old project (canonical units) and the display system, set for
// the length of one walk by a scope guard.
struct Konteks {
    std::optional<Json> lama;
    std::optional<std::string> sistem;
};
Konteks& KONTEKS();
class PenjagaKonteks {
public:
    PenjagaKonteks(Json lama, std::string sistem);
    ~PenjagaKonteks();
    PenjagaKonteks(const PenjagaKonteks&) = delete;
    PenjagaKonteks& operator=(const PenjagaKonteks&) = delete;
};

// ---- the difference walk and the equivalent commands

// Appends to `out` the lines that turn `a` into `b` at `path` (both in display units);
// `d` is the whole new project, in which soils are looked up.
void _beda(const Json& a, const Json& b, const std::string& path, const Json& d, std::vector<std::string>& out);

// The comparison form of a project: soils and their references by name, drawing settings
// over the defaults, pictures by title, no ids, no "_blank".
Json _normal(const Json& p);

// The command lines that turn `lama` into `baru` (canonical units), and whether replaying
// them on `lama` gives `baru` in normal form. `awal`: lines of structure operations made in
// the window, run first.
std::pair<std::vector<std::string>, bool> perintah_setara(const Json& lama, const Json& baru,
                                                          const std::vector<std::string>& awal = {});

}  // namespace kavreno::app
