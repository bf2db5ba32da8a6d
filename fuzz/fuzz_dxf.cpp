// libFuzzer target of the DXF reader: any bytes are read into polylines (or refused as
// binary with a sentence), and the polylines read become the interfaces of a new project
// or are refused with a sentence. Every other exception, a sanitizer report or a hang is
// a fault of the reader, the joining of pieces or the import.
#include "geoio/geo_io.hpp"
#include "dasar/errors.hpp"
#include "project/core/proyek.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const kavreno::project::Json proyek = kavreno::project::new_project();
    const std::string_view isi(reinterpret_cast<const char*>(data), size);
    try {
        const auto garis = kavreno::app::baca_dxf_teks(isi);
        for (const auto& g : garis)
            if (g.size() < 2) __builtin_trap();  // the reader promises two points or more
        (void)kavreno::app::ke_interface(proyek, garis);
    } catch (const kavreno::UserError&) {
        // A refusal with its sentence is the answer to a drawing that cannot be used.
    }
    return 0;
}
