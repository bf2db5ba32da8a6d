// What the Soil Layers and Interfaces step pages compute without a window: layer
// elevations and cell input, list texts and new records, and the earthwork list rules.
#pragma once

#include "project/core/json_berkas.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kavreno::project {

// ---- base layers

// The elevation of the top of base layer k of a base record {top, layers}: top less
// the sum of the thicknesses above it, summed from the highest layer down; k equal to
// the number of layers gives the model bottom. A missing top counts as 0.
double puncak_lapisan(const Json& base, std::size_t k);

// The number in a typed cell: blanks around it ignored and every "," read as ".", then
// an optional sign, digits with at most one decimal point and an optional decimal
// exponent. None for anything else (words such as inf or nan, hexadecimal, grouping)
// and for a value beyond the range of a double.
std::optional<double> baca_sel(std::string_view teks);

// The thickness of layer k that a text typed in its "Thickness" cell (bawah false) or
// its "Bottom z" cell (bawah true) asks for. UserError "Enter a number." for a text
// that is no number, "The thickness must be positive (the bottom lies below the top)."
// for a thickness of 0 or less, and the check's own finding for one that takes a layer's
// bottom beyond the reach of the section's coordinates (the base in display units of
// panjang_per_meter lengths to the metre).
double tebal_dari_sel(const Json& base, std::size_t k, bool bawah, std::string_view teks,
                      double panjang_per_meter = 1.0);

// The summary line under the layer table from n layers, the shown top and model bottom,
// the length unit and m interface polygons: "3 layers · top z 10 m · model bottom -5 m ·
// 2 interface polygons".
std::string ringkasan_lapisan(std::size_t n, std::string_view top, std::string_view bawah, std::string_view unit,
                              std::size_t m);

// ---- interface polygons

// The soil record of materials whose id is id; null when none has it.
const Json* tanah_id(const Json& materials, const Json& id);

// The name an interface polygon is shown by at position pos (0-based): its name, or
// "Interface " and pos + 1 when it has none.
std::string nama_region(const Json& region, std::size_t pos);

// The list entry of an interface polygon: position from 1, three spaces, the shown name,
// "  ·  " and the name of its soil, or "no soil" when no soil has its material id.
std::string entri_region(const Json& region, std::size_t pos, const Json& materials);

// A new interface polygon of a draft: "Interface " and the count of its regions plus 1,
// the id of its first soil (null without soils), no points.
Json region_baru(const Json& draft);

// ---- rigid bodies

// The name a rigid body is listed by at position pos: its name, or "Rigid body " and
// pos + 1 when it is empty or missing.
std::string nama_kaku(const Json& body, std::size_t pos);

// The title over its outline: "Outline of " and its name, or "Outline of rigid body "
// and pos + 1.
std::string judul_kaku(const Json& body, std::size_t pos);

// A new rigid body after count others in the display units of system: "Rigid body " and
// count + 1, the unit weight 24 kN/m³ shown in the system, no points.
Json kaku_baru(std::size_t count, std::string_view system);

// ---- stage earthwork

// The soil choices of the earthwork list: [id, name] per soil in order, or the single
// choice ["", "—"] when there is no soil.
Json pilihan_tanah(const Json& materials);

// One list row per earthwork item: its type ("embankment" when missing) and soil
// (soil when missing), and under "_asal" the item's position, by which the row finds
// its points again after rows were inserted or deleted above it.
Json baris_earthwork(const Json& items, const Json& soil);

// Brings the items into line with the list rows: one item per row in row order, the
// item a row came from (its "_asal") carried with its points and other keys, a new
// embankment of soil without points for a row without one, the row's type and soil
// copied in; the rows' "_asal" then name their new positions. shown is the position of
// an item whose points are on screen; returned is its position afterwards, none when
// its row was deleted.
std::optional<std::size_t> sync_baris(Json& items, Json& rows, const Json& soil, std::optional<std::size_t> shown);

// Points [x, y] in ascending order of x, at equal x of y (stable; a value that is no
// number or NaN after every number). Raises TypeError for an entry that is no pair.
Json titik_urut(const Json& points);

}  // namespace kavreno::project
