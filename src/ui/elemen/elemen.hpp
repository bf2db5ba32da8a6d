// The reinforcement and surcharge elements as the editors see them: field tables in
// groups, the fields each choice uses, the illustration names and the summary cell texts.
#pragma once

#include "project/core/json_berkas.hpp"
#include "project/core/kosakata.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kavreno::ui {

using project::Json;

// A field description: key, label, unit (a quantity key or null), lo, hi (null for no
// bound), then the extra entries (kind, choices, tip) in the order given.
Json f(std::string_view key, std::string_view label, const Json& unit = nullptr, const Json& lo = nullptr,
      const Json& hi = nullptr, const Json& extra = Json::object());

// The (value, label) pairs of a vocabulary as a choice list of a field description.
Json pilihan_dok(project::Kosakata tabel);

// The singular display names of the element kinds, in kind order.
const std::vector<std::pair<std::string, std::string>>& NAMA();
// The display name of a kind; the kind itself for a key that is none.
std::string nama(std::string_view kind);

// A group of an editor: its caption and its field descriptions in order.
using Grup = std::pair<std::string, Json>;
// The groups of every kind, in working order (surcharges, anchors, nails, geotextiles, piles).
const std::vector<std::pair<std::string, std::vector<Grup>>>& GRUP();
// The groups of one kind; KeyError for a key that is no element kind.
const std::vector<Grup>& grup(std::string_view kind);
// The captions of the groups that stand in the editor's right-hand column.
std::vector<std::string> GRUP_KANAN(std::string_view kind);

// Whether a record's key holds nothing worth a value: absent, null, false, zero, an
// empty text or an empty list.
bool kosong(const Json& rec, std::string_view key);

// For the keys some choice can switch off, whether the field is shown (true) or hidden;
// the same keys for a kind whatever the record holds; empty for anchors.
Json tampak(std::string_view kind, const Json& d);

// The name of the illustration of the element's configuration (no extension).
std::string ilustrasi(std::string_view kind, const Json& d);
// Every name ilustrasi can give, 21 in all.
const std::vector<std::string>& SEMUA_ILUSTRASI();

// The label of the first pair whose value equals v; v's own text when none does.
std::string _pilihan(project::Kosakata tabel, const Json& v);

// A summary column as texts: title and the cell text of one element record.
using KolomTeks = std::pair<std::string, std::function<std::string(const Json&)>>;
// The summary columns of a kind in a unit system (no row-number column). A value the
// record lacks is shown as a dash.
std::vector<KolomTeks> kolom_teks(std::string_view kind, std::string_view sy);

}  // namespace kavreno::ui
