// The boundary extension rule: a drawn line (embankment, Ru isoline) made into a new
// boundary between the existing ones and the model edges, or refused.
#pragma once

#include "engine/model.hpp"

#include <optional>
#include <vector>

namespace kavreno::project {

// The drawn line L trimmed to x0 <= x <= x1, cut where it crosses a boundary of
// rintang (keeping the one piece that holds its corner points), and each free end
// prolonged along its end segment to the nearest boundary or to the model edge.
// Empty when the line cannot be made into one such boundary. Reads its arguments only;
// coordinates are not rounded.
std::optional<engine::Polyline> _perpanjang_batas(const engine::Polyline& L,
                                                  const std::vector<engine::Polyline>& rintang, double x0,
                                                  double x1, double tol = 0.0001);

// An embankment line made a boundary above the stage surface perm, the surface's first
// and last x standing for the model edges; the drawn points unchanged when refused.
engine::Polyline _perpanjang_timbunan(const engine::Polyline& perm, const engine::Polyline& L,
                                      double tol = 0.0001);

// _perpanjang_timbunan to the bit, with a surface of finite points in x order read only
// where the line's ends and crossings need it (the cost of the piece under the line, not of
// the whole surface); any other surface as _perpanjang_timbunan reads it.
engine::Polyline _perpanjang_timbunan_dekat(const engine::Polyline& perm, const engine::Polyline& L,
                                            double tol = 0.0001);
// The same where the caller has found garis_urut_hingga(perm) already (urut).
engine::Polyline _perpanjang_timbunan_dekat(const engine::Polyline& perm, const engine::Polyline& L, double tol,
                                            bool urut);

// How many times this thread's _perpanjang_timbunan_dekat has read a surface whole (for
// tests and benchmarks).
std::size_t jumlah_garis_utuh();

// Whether the points are finite and their x never decrease.
bool garis_urut_hingga(const engine::Polyline& t);

// Whether some part of L within the x range it shares with perm lies more than tol
// below perm (both x ascending).
bool _garis_di_bawah(const engine::Polyline& perm, const engine::Polyline& L, double tol = 0.0001);

}  // namespace kavreno::project
