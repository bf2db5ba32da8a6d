// The window's benchmarks run offscreen with their per-user files (recent files, history, log)
// in a folder of their own under the temporary folder, never in the real home folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Makes the folder `nama` and points HOME and the XDG folders at it. With `layar`, the
// offscreen screen is 1600 x 1000 pixels (the window maximised on it); a QT_QPA_PLATFORM
// already set is kept.
inline std::filesystem::path rumah_jendela(const std::string& nama, bool layar) {
    const std::filesystem::path rumah = std::filesystem::temp_directory_path() / nama;
    std::filesystem::create_directories(rumah);
    setenv("HOME", rumah.c_str(), 1);
    setenv("XDG_DATA_HOME", (rumah / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (rumah / "config").c_str(), 1);
    if (!layar) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return rumah;
    }
    const std::filesystem::path berkas_layar = rumah / "layar.json";
    std::ofstream(berkas_layar) << "{\"screens\": [{\"name\": \"layar\", \"x\": 0, \"y\": 0, \"width\": 1600, "
                                   "\"height\": 1000, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + berkas_layar.string()).c_str(), 0);
    return rumah;
}
