// Shared fixtures of the results tests: the example slope and its result, a scratch
// folder, and scripted answers of the prompter.
#pragma once

#include "project/hitung/hitung.hpp"
#include "project/dokumen/json_berkas.hpp"
#include "project/dokumen/proyek.hpp"

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kavreno::test {

using project::Dok;

// The example slope with one analysis by the method given, and its result.
inline std::pair<Dok, Dok> contoh(const std::string& metode = "spencer") {
    Dok p = project::example_project("slope");
    p["analysis"]["method"] = metode;
    if (p.contains("analyses") && p["analyses"].is_array() && !p["analyses"].empty())
        p["analyses"][0]["method"] = metode;
    Dok h = project::run(p);
    return {p, h};
}

inline std::string baca_berkas(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace kavreno::test
