// Writing points drawn or typed on the canvas into a step draft, by drawing target, and the
// small rules of graphical input that need no window: finishing counts, check topics, the cut's command.
#pragma once

#include "engine/model.hpp"
#include "project/core/json_berkas.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavreno::project {

// Writes the points pts (display units, in drawing order) into draft for the drawing target
// tujuan; baru is the new-row record of a Draw button, or null. A target without enough
// points, with an index outside its list or a malformed index writes nothing. A cut leaves
// "_pesan" for the status bar and, when it fails, the draft as it was.
void terapkan_gambar(Json& draft, std::string_view tujuan, const engine::Polyline& pts, const Json* baru = nullptr);

// Fills the geometry fields of a reinforcement row of kind jenis from the first and the last
// point; false, with row unchanged, when the two points make no element.
bool isi_elemen(std::string_view jenis, Json& row, const engine::Polyline& pts);

// After how many points a drawing from a step dialog ends by itself; none when only the
// user ends it. baru is the new-row record (its "type" decides a text annotation).
std::optional<std::size_t> jumlah_selesai(std::string_view tujuan, const Json* baru);

// Whether a drawing of the target closes on its first point (polygons).
bool tujuan_menutup(std::string_view tujuan);

// The input-check topic an edit of the target is refused by; "analysis" means no check.
std::string topik_tujuan(std::string_view tujuan);

// The ":"-separated parts of a drawing target ("elemen:anchors:0" gives three).
std::vector<std::string> bagian_tujuan(std::string_view tujuan);

// The command that repeats a cut along pts: cut "x,y;x,y" in the shared number form.
std::string perintah_potong(const engine::Polyline& pts);

}  // namespace kavreno::project
