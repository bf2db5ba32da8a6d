// Rows of the reinforcement lists as the Reinforcement page makes them: the new row of each
// kind in display units, rows of copies of a head, and a Pondrix shear-demand table taken into a pile.
#pragma once

#include "engine/model.hpp"
#include "project/hitung/integrasi.hpp"
#include "project/core/json_berkas.hpp"

#include <string>
#include <string_view>

namespace kavreno::project {

// The reinforcement list keys in the order of the page's tabs.
inline constexpr std::string_view JENIS_PERKUATAN[] = {"anchors", "nails", "geotextiles", "piles"};

// A row of list `kind` ("anchors", "nails", "geotextiles", "piles" or "surcharges") given
// in canonical units, converted into the display units of `system` field by field, exactly
// as the project conversion converts a row of that list.
Json baris_tampil(std::string_view kind, const Json& row, std::string_view system);

// The row a new element of a reinforcement kind starts from, in display units: the base
// row of the kind (spacing 1 m), then the kind's further keys with their defaults, every
// number converted by its quantity. KeyError for a kind that is not a reinforcement list.
Json baris_baru(std::string_view kind, std::string_view system);

// The number of copies a "Number of copies" value asks for: its whole part. UserError for
// a value that is not finite or lies outside 1 to 200.
int jumlah_salinan(double n);

// The copies of a source row with its head at "x", "y" (display lengths): copy i (1 to
// jumlah_salinan(n)) is the source with x + i·dx and either y + i·dy or, when `tanah` is
// given, the elevation of that ground polyline (metres) at x / fl, times fl, where fl is
// display lengths per metre. TypeError when the head coordinates are not numbers,
// IndexError for an empty ground polyline.
Json salinan_baris(const Json& sumber, double n, double dx, double dy, const engine::Polyline* tanah, double fl);

// Takes a shear-demand table (m, kN) into a pile row of a draft in `system`: "demand"
// becomes the pairs in display lengths and forces, "distribution" "table"; nothing else
// changes. UserError for an empty table.
void pasang_tabel_geser(Json& pile, const TabelGeser& tabel, std::string_view system);

// The notice after a table was taken into pile r (from 0): its number of rows and its
// range of section lengths in display lengths.
std::string pesan_tabel_geser(int r, const TabelGeser& tabel, std::string_view system);

// The result to send with the pile summary of a canonical draft: the window's result as
// it is when the draft's piles are those that were analysed (the project's), else a copy
// without its per-pile forces, which would be paired by position with other piles. Null
// when there is no result.
Json hasil_untuk_pondrix(const Json& kanon, const Json& proyek, const Json* hasil);

}  // namespace kavreno::project
