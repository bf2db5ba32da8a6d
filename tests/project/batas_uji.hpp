// Test helpers for the file-size limit: a project whose file holds exactly a given number of
// bytes on one line, and a drawing of many lines.
#pragma once

#include "project/core/berkas_proyek.hpp"
#include "project/core/json_terkecil.hpp"
#include "project/core/proyek.hpp"
#include "project/core/tahap.hpp"

#include <cstdint>
#include <string>

namespace kavreno::test {

// The file a save writes of the slope example (completed) with a top-level member "notes"
// long enough that the file holds `byte` bytes: written on one line without blanks, as a save
// writes a project too large for the indented layout. Opened and saved, it gives these bytes
// back. The members of `lain` are set in the project first.
inline std::string teks_di_batas(std::uint64_t byte = project::MAX_DATA_BYTES, const project::Json& lain = project::Json::object()) {
    project::Json p = project::load_project("p.kvrno", project::teks_proyek(project::example_project("slope")));
    for (auto it = lain.begin(); it != lain.end(); ++it) p[it.key()] = it.value();
    p["notes"] = "";
    const auto teks = [](project::Json d) {
        project::sinkron_tahap(d);
        project::OpsiTulis o;
        o.garis_bawah = project::KunciGarisBawah::Atas;
        return project::tulis_json_terkecil(d, o);
    };
    p["notes"] = std::string(byte - teks(p).size(), 'n');
    return teks(p);
}

// A DXF drawing of n separate lines.
inline std::string dxf_banyak_garis(int n) {
    std::string s = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < n; ++i) {
        const std::string x = std::to_string(i % 50);
        s += "0\nLINE\n8\n0\n10\n" + x + "\n20\n0\n11\n" + x + "\n21\n5\n";
    }
    return s + "0\nENDSEC\n0\nEOF\n";
}

}  // namespace kavreno::test
