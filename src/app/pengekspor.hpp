// The exporters that need Qt, which this library does not link: the programs that carry Qt
// register them at start, as they register the window's view picture (`atur_gambar_view`).
#pragma once

#include "laporan/laporan_data.hpp"

#include <string>
#include <string_view>

namespace kavreno::app {

// Lays the report out as an A4 PDF file at `path` titled `title`; returns the page count.
using PenulisPdf = int (*)(const Laporan& report, const std::string& path, const std::string& title);
void atur_penulis_pdf(PenulisPdf f);
// The registered PDF writer; none in a program without Qt.
PenulisPdf penulis_pdf();

// Makes the application object that the PDF writer and the pictures of a report draw in,
// once per process. Nothing is made when none is registered.
using SiapkanAplikasi = void (*)();
void atur_aplikasi(SiapkanAplikasi f);
void siapkan_aplikasi();

// The refusal of a .pdf report in a program without a registered PDF writer.
inline constexpr std::string_view KALIMAT_TANPA_PDF =
    "A .pdf report is laid out by the Kavreno window, which this program does not include; export a .docx, "
    ".xlsx or .html report instead.";

}  // namespace kavreno::app
