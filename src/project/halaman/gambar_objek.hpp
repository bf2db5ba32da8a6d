// The window-free ground of graphical editing: drawing targets and their coordinate-panel
// descriptions, the editable objects of a project with their points, and the object under
// the cursor.
#pragma once

#include "engine/model.hpp"
#include "project/core/json_berkas.hpp"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kavreno::project {

// The key under which a step draft carries the new row a draw button is about to place
// (its dialog's row factory made it); the dialog removes it before applying the draft.
inline constexpr std::string_view KUNCI_BARU = "_baru";

// The reinforcement kinds in listing order with their display names, and the labels of
// the two points by which each is drawn.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 4> NAMA_ELEMEN{{
    {"anchors", "Anchor"},
    {"nails", "Nail"},
    {"geotextiles", "Geotextile"},
    {"piles", "Stabilizing pile"},
}};
inline constexpr std::array<std::pair<std::string_view, std::array<std::string_view, 2>>, 4> LABEL_TETAP{{
    {"anchors", {"Head", "End"}},
    {"nails", {"Head", "End"}},
    {"geotextiles", {"Start", "End"}},
    {"piles", {"Top", "Toe"}},
}};

// The hint lines of the coordinate panel.
inline constexpr std::string_view H1 =
    "Click points on the canvas or type them here \u00b7 Enter or right-click finishes, Esc cancels.";
inline constexpr std::string_view H2 =
    "Click the corner points; click the first point again, right-click or Enter to close the polygon "
    "\u00b7 Esc cancels.";
inline constexpr std::string_view H3 = "Click the two end points on the canvas or type them here.";
inline constexpr std::string_view H4 = "Click the point of action; it sits on the ground surface.";
inline constexpr std::string_view H5 = "Click the start and end on the ground surface (only x is used).";
inline constexpr std::string_view H6 = "Only x is used; the surcharge sits on the ground surface.";
inline constexpr std::string_view H7 = "Two points on the ground surface, then a third point on the circle.";

// What the coordinate panel shows while an object is drawn or edited. A key the target
// does not set stays empty (absent), never false; all empty closes the panel. "n" is a
// fixed row count, or the word "auto" (as many rows as the edited object has points).
struct SpekGambar {
    std::optional<std::string> judul;
    std::optional<std::variant<int, std::string>> n;
    std::optional<std::vector<std::string>> label;
    std::optional<std::string> petunjuk;
    std::optional<bool> properti;
    bool operator==(const SpekGambar&) const = default;
    bool kosong() const { return !judul && !n && !label && !petunjuk && !properti; }
};

// The coordinate-panel description of a drawing target; draft is the step draft or null. An
// index part that is no decimal integer raises UserError, a missing one IndexError.
SpekGambar spek(std::string_view target, const Json* draft = nullptr);

// One editable object of the drawing: its target, the title of the status bar, the
// points the coordinate panel edits, the lines of near-line hits and the areas of
// inside hits (rings closed implicitly), and whether it is a closed polygon.
struct ObjekGambar {
    std::string target;
    std::string judul;
    engine::Polyline pts;
    std::vector<engine::Polyline> garis;
    std::vector<engine::Polyline> isi;
    bool tutup = false;
    bool operator==(const ObjekGambar&) const = default;
};

// Every editable object of the project (canonical units), in the fixed order hit
// testing relies on. A failing reinforcement row or surcharge is left out alone; any
// other malformed row fails the whole call.
std::vector<ObjekGambar> daftar_objek(const Json& p);

// A stored point [x, y, ...] as a point of doubles.
engine::Titik _ttk(const Json& q);

// The two points by which a reinforcement row of a kind ("anchors", "nails",
// "geotextiles"; anything else is a pile) is drawn: head and end of the free length,
// the two ends, or top and toe.
std::array<engine::Titik, 2> titik_elemen(const Json& p, std::string_view jenis, const Json& e);

// The three points that define the slip circle c: its two ground intersections and its
// lowest point, rounded to 4 decimals; three points of the circle at 200, 340 and 270
// degrees where the ground intersections cannot be found.
std::array<engine::Titik, 3> titik_lingkaran(const Json& p, const Json& c);

// The lower half of the circle c as n + 1 points from left to right.
engine::Polyline _busur(const Json& c, int n = 72);

// The view's mapping of a world point (metres) to screen pixels.
using KeLayar = std::function<engine::Titik(double x, double y)>;

// The drawing object under the cursor (px, py), screen pixels: the nearest line within
// tol pixels (the later object on a tie), else the topmost area of a rigid body,
// interface polygon or surcharge; null when none.
const ObjekGambar* cari(const std::vector<ObjekGambar>& objek, const KeLayar& ke_layar, double px, double py,
                        double tol = 8.0);

// The distance from (px, py) to the closed segment (ax, ay)-(bx, by).
double _jarak_segmen(double px, double py, double ax, double ay, double bx, double by);

// Even-odd containment of (x, y) in the implicitly closed polygon.
bool _di_dalam(double x, double y, const engine::Polyline& poli);

}  // namespace kavreno::project
