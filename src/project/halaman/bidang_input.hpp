// The input slip surface of the Analysis page: the circle and polygon conversions, the
// arc-end angles of the input circle and the polygon table with its point restraints.
#pragma once

#include "project/core/json_berkas.hpp"

#include <cstdint>
#include <string>

namespace kavreno::project {

// The sentence of the angle line when the input circle gives no angles.
inline constexpr std::string_view TIDAK_MEMOTONG_TANAH = "The circle does not cut the ground surface.";
// The refusal of converting a polygon without three points off one line.
inline constexpr std::string_view POLIGON_KURANG =
    "A polygonal slip surface needs at least 3 points that are not on one line.";

// The polygon table's rows {x, y, fix} of analysis record a, one per polygon point with
// x and y as floats; fix is 1 when the index is in fixed_points, else 2 in x_only_points,
// else 3 in y_only_points, else 0 (the first list holding the index wins).
Json baris_poligon(const Json& a);

// Writes the rows into a: polygon in ascending x (equal x keep their row order), and
// fixed_points, x_only_points and y_only_points as the positions in that order of the
// rows whose fix is 1, 2 or 3. The rows themselves are not reordered.
void sync_poli(Json& a, const Json& rows);

// The angle line of the input circle of canonical project p: the angles at the centre,
// from the downward vertical, of the radii to the circle's left and right crossings with
// the ground surface, "Angles α₁ = -40.12°, α₂ = 40.12°". Any value, key, index, type or
// division failure (no circle, no crossing) gives TIDAK_MEMOTONG_TANAH.
std::string sudut_lingkaran(const Json& p);

// p (canonical) with the input slip surface of its active analysis converted: ke
// "polygon" divides the circle into n equal-angle segments between its ground crossings
// (points all free, surface "polygonal"); any other ke puts the circle through the first,
// middle and last polygon points (surface "circular"). The surface not in use stays.
// UserError with the crossing routine's sentence or POLIGON_KURANG; p is not changed.
Json konversi_bidang(const Json& p, const std::string& ke, std::int64_t n = 10);

// The command equivalent of a conversion: "convert polygon " and n, or "convert circle".
std::string perintah_konversi(const std::string& ke, std::int64_t n);

}  // namespace kavreno::project
