// Shared fixtures of the results tests: the example slope and its result, a scratch
// folder, and scripted answers of the prompter.
#pragma once

#include "project/hitung/hitung.hpp"
#include "project/core/json_berkas.hpp"
#include "project/core/proyek.hpp"

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kavreno::test {

using project::Json;

// The example slope with one analysis by the method given, and its result.
inline std::pair<Json, Json> contoh(const std::string& metode = "spencer") {
    Json p = project::example_project("slope");
    p["analysis"]["method"] = metode;
    if (p.contains("analyses") && p["analyses"].is_array() && !p["analyses"].empty())
        p["analyses"][0]["method"] = metode;
    Json h = project::run(p);
    return {p, h};
}

inline std::string baca_berkas(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace kavreno::test
