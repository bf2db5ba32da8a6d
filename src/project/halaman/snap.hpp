// Snapping of points picked on the drawing: the index of a project's corners, segments and
// crossings, and the pull of a cursor to a corner, crossing, line or grid line on the screen.
#pragma once

#include "engine/model.hpp"
#include "project/core/json_berkas.hpp"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace kavreno::project {

// A segment of a project line, world metres; its ends may coincide.
struct Segmen {
    double x1, y1, x2, y2;
    bool operator==(const Segmen&) const = default;
};

// What a drawing can snap to, in the order the project gave it: corners and ends
// ("titik"), the segments between them and the crossings of those segments.
struct IndeksSnap {
    std::vector<engine::Titik> titik;
    std::vector<Segmen> segmen;
    std::vector<engine::Titik> potong;
};

// More segments than this and the crossings are not computed (the test is quadratic).
inline constexpr std::size_t BATAS_POTONG = 600;

// The snap index of a project (canonical units) without the object the target tujuan
// names, since that object is being redrawn. Errors of the project pass to the caller.
IndeksSnap kumpulkan(const Json& p, std::string_view tujuan = "");

// The points of a polyline of at least two points and its segments, with the closing
// segment of a polygon of three or more points when tutup.
std::pair<engine::Polyline, std::vector<Segmen>> _seg_dari(const engine::Polyline& pts, bool tutup = false);

// Where segment a-b crosses segment c-d (on a-b); none when they are parallel.
std::optional<engine::Titik> _potong(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                                     double dy);

// The kind words of a snap, as the status line shows them.
inline constexpr std::string_view SNAP_TITIK = "point";
inline constexpr std::string_view SNAP_POTONG = "intersection";
inline constexpr std::string_view SNAP_GARIS = "on line";
inline constexpr std::string_view SNAP_GRID = "grid";
inline constexpr std::string_view SNAP_BEBAS = "free";

// The position to use and how it was found.
struct HasilSnap {
    double x;
    double y;
    std::string_view jenis;
    bool operator==(const HasilSnap&) const = default;
};

// The cursor (x, y), metres, pulled within tol_px screen pixels to a corner (or an extra
// point), else a crossing, else a line, else a grid line; sx and sy are the screen
// pixels per metre. grid <= 0 switches the grid off; grid_y, when given and positive,
// is the spacing of the horizontal grid lines.
HasilSnap snap(double x, double y, const IndeksSnap& indeks, double sx, double sy, double tol_px = 10.0,
               double grid = 1.0, const std::vector<engine::Titik>& tambahan = {},
               std::optional<double> grid_y = std::nullopt);

// The point of segment (x1, y1)-(x2, y2) nearest to (px, py) on the screen, in metres.
engine::Titik _proyeksi(double px, double py, double x1, double y1, double x2, double y2, double sx, double sy);

}  // namespace kavreno::project
